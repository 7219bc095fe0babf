#include "processor/VornAudioProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

// One thread plays the host's audio thread, the test thread plays the message thread and the
// host's other threads, calling everything they may call while audio runs. Built under
// ThreadSanitizer (and ASan/UBSan) this must report nothing.
TEST (ThreadStress, AudioAndMessageThreadsShareTheProcessor)
{
    VornAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);

    std::atomic<bool> running { true };
    enum { playing, pauseRequested, paused };
    std::atomic<int> audioState { playing };

    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 700);
        juce::MidiBuffer midi;
        juce::Random random (11);
        int blocks = 0;
        while (running.load())
        {
            // A host never processes while it prepares; it pauses its audio thread for that.
            if (audioState.load() != playing)
            {
                int expected = pauseRequested;
                audioState.compare_exchange_strong (expected, paused);
                std::this_thread::yield();
                continue;
            }

            const int n = 1 + random.nextInt (700);
            buffer.setSize (2, n, false, false, true);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < n; ++i)
                    buffer.setSample (ch, i, random.nextFloat() - 0.5f);
            processor.processBlock (buffer, midi);
            ++blocks;
        }
        EXPECT_GT (blocks, 100);
    });

    std::vector<float> left (2048), right (2048), history (256), bands (62);
    MidSidePoint points[512];
    LevelReadings levels;
    LoudnessReadings loudness;
    juce::MemoryBlock state;
    juce::Random random (5);

    const auto end = juce::Time::getMillisecondCounter() + 2500;
    for (int round = 0; juce::Time::getMillisecondCounter() < end; ++round)
    {
        int count = 0;
        processor.getScopeSamples (left.data(), right.data(), 1 + random.nextInt (2048));
        processor.getMidSidePoints (points, count);
        processor.getPeakHistory (history.data());
        processor.getLevelReadings (levels);
        processor.getLoudnessReadings (loudness);
        processor.getBandLevels (bands.data(), 62);
        processor.getSideBandLevels (bands.data(), 62);
        processor.getBandCorrelations (bands.data(), 62);
        processor.getBandBalances (bands.data(), 62);
        processor.auditionBand = random.nextInt (70) - 5;
        processor.transientListen = random.nextBool();
        juce::ignoreUnused (processor.getBandCentres()[0], processor.currentSampleRate.load());

        if (round % 50 == 0)
        {
            processor.setNumBands (round % 150 == 0 ? 15 : (round % 100 == 0 ? 62 : 31));
            processor.setAnalysisMode (random.nextInt (4));
            processor.resetLoudness();
            processor.getStateInformation (state);
            processor.setStateInformation (state.getData(), (int) state.getSize());
            processor.editorW = 600 + random.nextInt (1000);
            processor.slots[(size_t) random.nextInt (6)] = random.nextInt (9);
        }

        if (round % 400 == 0)
        {
            // prepareToPlay with the audio thread paused, while this thread's reads go on.
            audioState.store (pauseRequested);
            while (audioState.load() != paused)
                std::this_thread::yield();
            processor.prepareToPlay (round % 800 == 0 ? 44100.0 : 96000.0, 512);
            audioState.store (playing);
        }
    }

    running = false;
    audio.join();
}
