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
