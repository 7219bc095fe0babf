#include "processor/VornAudioProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

// The meter results and RESET while audio runs: the audio thread publishes every 128
// samples, the message thread polls both readings and presses RESET now and then.
TEST (MeterExchangeStress, ReadingsAndResetWhileAudioRuns)
{
    VornAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    std::atomic<bool> running { true };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        for (int block = 0; block < 1500; ++block)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 256; ++i)
                    buffer.setSample (ch, i, 0.3f * std::sin (0.02f * (float) (block * 256 + i) + (float) ch));
            processor.processBlock (buffer, midi);
        }
        running = false;
    });

    int polls = 0;
    while (running)
    {
        LevelReadings level;
        LoudnessReadings loud;
        if (processor.getLevelReadings (level))
            EXPECT_LE (level.peakL, 0.0f);
        if (processor.getLoudnessReadings (loud))
        {
            EXPECT_LE (loud.momentary, 0.0f);
            EXPECT_GE (loud.loudnessRange, 0.0f);
        }
        if (++polls % 50 == 0)
            processor.resetLoudness();
        std::this_thread::yield();
    }
    audio.join();
    EXPECT_GT (polls, 0);
}

// The peak hand-over while audio runs in blocks of any length: the audio thread collects the
// peaks at every publication and at the end of every block, the message thread takes and
// clears them. Afterwards a burst in the last sample of a block is there for the next take.
TEST (MeterExchangeStress, PeakTakesWhileAudioRunsInBlocksOfAnyLength)
{
    VornAudioProcessor processor;
    processor.prepareToPlay (48000.0, 700);
    juce::AudioBuffer<float> buffer (2, 700);
    juce::MidiBuffer midi;
    juce::Random random (3);
    std::atomic<bool> running { true };

    const auto playBlock = [&] (int n, int burstChannel)
    {
        buffer.setSize (2, n, false, false, true);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
                buffer.setSample (ch, i, 0.03f * (random.nextFloat() - 0.5f));
        if (burstChannel >= 0)
            buffer.setSample (burstChannel, n - 1, 1.0f);
        processor.processBlock (buffer, midi);
    };

    std::thread audio ([&]
    {
        for (int block = 0; block < 3000; ++block)
            playBlock (1 + random.nextInt (700), block % 50 == 49 ? block % 2 : -1);
        running = false;
    });

    int takes = 0;
    while (running)
    {
        LevelReadings level;
        if (processor.takeLevelReadings (level))
        {
            ++takes;
            EXPECT_LE (level.peakL, 0.0f);
            EXPECT_LE (level.peakR, 0.0f);
        }
        juce::ignoreUnused (processor.getLoudnessRestartCount());
        std::this_thread::yield();
    }
    audio.join();
    EXPECT_GT (takes, 0);

    LevelReadings level;
    ASSERT_TRUE (processor.takeLevelReadings (level));
    playBlock (301, 1);
    ASSERT_TRUE (processor.takeLevelReadings (level));
    EXPECT_EQ (level.peakR, 0.0f);
    EXPECT_LT (level.peakL, -20.0f);
}
