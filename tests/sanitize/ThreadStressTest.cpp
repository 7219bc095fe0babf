/*
 * Runs a processor's audio path on one thread while the test thread calls every accessor and
 * setter a message thread or host may call, so the sanitizers can see any race. The first test
 * randomises block lengths, band counts, modes and state round trips, pausing the audio thread
 * through a three-state handshake whenever it prepares again. The second prepares again at several
 * rates between short runs of blocks while pollEveryAccessor checks every value a display could
 * read.
 */
#include "processor/VornAudioProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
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
    // Handshake: the test thread stores pauseRequested, the audio thread moves it to paused and
    // idles until the test thread stores playing again.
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
                // A compare-exchange, not a store, so a playing already restored by the test
                // thread is never overwritten with paused.
                audioState.compare_exchange_strong (expected, paused);
                std::this_thread::yield();
                continue;
            }

            // Lengths of 1 to 700 within the buffer allocated for 700; the last setSize argument
            // keeps that allocation.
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

    // Bounded by wall-clock time, 2.5 seconds, not by a round count.
    const auto end = juce::Time::getMillisecondCounter() + 2500;
    for (int round = 0; juce::Time::getMillisecondCounter() < end; ++round)
    {
        int count = 0;
        // A request of 1 to 2048 samples, never more than the 2048 the vectors hold.
        processor.getScopeSamples (left.data(), right.data(), 1 + random.nextInt (2048));
        processor.getMidSidePoints (points, count);
        processor.getPeakHistory (history.data());
        processor.getLevelReadings (levels);
        processor.getLoudnessReadings (loudness);
        processor.getBandLevels (bands.data(), 62);
        processor.getSideBandLevels (bands.data(), 62);
        processor.getBandCorrelations (bands.data(), 62);
        processor.getBandBalances (bands.data(), 62);
        // Band indices from -5 to 64, some outside any layout.
        processor.auditionBand = random.nextInt (70) - 5;
        processor.transientListen = random.nextBool();
        juce::ignoreUnused (processor.getBandCentres()[0], processor.currentSampleRate.load());

        if (round % 50 == 0)
        {
            // The 150 test comes first: round 300 gives 15 bands, 200 gives 62, 50 gives 31.
            processor.setNumBands (round % 150 == 0 ? 15 : (round % 100 == 0 ? 62 : 31));
            processor.setAnalysisMode (random.nextInt (4));
            processor.resetLoudness();
            processor.getStateInformation (state);
            // Saves and reloads the same state while audio runs.
            processor.setStateInformation (state.getData(), (int) state.getSize());
            processor.editorW = 600 + random.nextInt (1000);
            processor.slots[(size_t) random.nextInt (6)] = random.nextInt (9);
        }

        if (round % 400 == 0)
        {
            // prepareToPlay with the audio thread paused, while this thread's reads go on.
            audioState.store (pauseRequested);
            // Spins until the audio thread confirms it is paused, so prepareToPlay never overlaps
            // processBlock.
            while (audioState.load() != paused)
                std::this_thread::yield();
            // Round 0 gives 44100, 400 gives 96000, 800 gives 44100.
            processor.prepareToPlay (round % 800 == 0 ? 44100.0 : 96000.0, 512);
            audioState.store (playing);
        }
    }

    running = false;
    audio.join();
}

namespace
{
    // Every rate the tests prepare at; pollEveryAccessor rejects any other reading of
    // currentSampleRate.
    const double preparedRates[] = { 44100.0, 96000.0, 48000.0, 192000.0 };

    // One tick of every display timer: each accessor once, and every value read within what
    // a 0.5-amplitude signal can give.
    void pollEveryAccessor (VornAudioProcessor& processor)
    {
        std::vector<float> left (2048), right (2048), history (256), bands (62);
        MidSidePoint points[512];
        int count = 0;
        processor.getScopeSamples (left.data(), right.data(), 2048);
        processor.getMidSidePoints (points, count);
        processor.getPeakHistory (history.data());
        for (int i = 0; i < 2048; ++i)
            ASSERT_TRUE (std::abs (left[(size_t) i]) <= 0.5f && std::abs (right[(size_t) i]) <= 0.5f);
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE (std::abs (points[i].mid) <= 0.5f && std::abs (points[i].side) <= 0.5f);
        for (float v : history)
            ASSERT_TRUE (v >= -120.0f && v <= 0.0f);

        LevelReadings levels;
        LoudnessReadings loudness;
        if (processor.getLevelReadings (levels))
            ASSERT_TRUE (levels.peakL <= 0.0f && levels.holdR <= 0.0f && levels.rmsL <= 0.0f);
        if (processor.getLoudnessReadings (loudness))
            ASSERT_TRUE (loudness.momentary <= 0.0f && loudness.truePeakL <= 0.0f && loudness.loudnessRange >= 0.0f);

        // Only the first numBands entries are checked, since a smaller layout may leave the rest
        // of the 62 unwritten.
        const int numBands = processor.getNumBands();
        for (auto read : { &VornAudioProcessor::getBandLevels, &VornAudioProcessor::getSideBandLevels })
        {
            (processor.*read) (bands.data(), 62);
            for (int i = 0; i < numBands; ++i)
                ASSERT_TRUE (bands[(size_t) i] >= -120.0f && bands[(size_t) i] <= 6.0f);
        }
        for (auto read : { &VornAudioProcessor::getBandCorrelations, &VornAudioProcessor::getBandBalances })
        {
            (processor.*read) (bands.data(), 62);
            for (int i = 0; i < numBands; ++i)
                ASSERT_TRUE (bands[(size_t) i] >= -1.0f && bands[(size_t) i] <= 1.0f);
        }

        const double rate = processor.currentSampleRate.load();
        ASSERT_TRUE (std::find (std::begin (preparedRates), std::end (preparedRates), rate) != std::end (preparedRates)) << rate;
    }
}

// The host prepares again at other rates, with a few blocks in between, while the editor's
// timers poll every accessor on another thread: the clearing in prepareToPlay is no data
// race, and every value read is one a reader may see.
TEST (ThreadStress, PrepareAtAnotherRateWhileTheEditorPolls)
{
    VornAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    std::atomic<bool> running { true };

    std::thread host ([&] {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        for (int round = 0; round < 300; ++round)
        {
            // Four rates in turn, 75 times each, with three 512-sample blocks of a 0.5-amplitude
            // sine after each.
            processor.prepareToPlay (preparedRates[round % 4], 512);
            for (int block = 0; block < 3; ++block)
            {
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < 512; ++i)
                        buffer.setSample (ch, i, 0.5f * std::sin (0.05f * (float) (block * 512 + i) + (float) ch));
                processor.processBlock (buffer, midi);
            }
        }
        running = false;
    });

    int polls = 0;
    // A failed ASSERT in pollEveryAccessor only returns from it, so the loop checks for failure
    // itself and stops.
    while (running.load() && ! ::testing::Test::HasFailure())
    {
        pollEveryAccessor (processor);
        ++polls;
    }

    host.join();
    EXPECT_GT (polls, 100);
}
