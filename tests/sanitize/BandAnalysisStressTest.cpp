#include "processor/VornAudioProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

// The message thread changes the band count and mode and reads the band arrays while the
// audio thread processes: no data race, and every value read stays in its range.
TEST (BandAnalysisStress, SettersAndReadersRunAgainstTheAudioThread)
{
    VornAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    std::atomic<bool> audioDone { false };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        for (int block = 0; block < 300; ++block)
        {
            for (int i = 0; i < 256; ++i)
            {
                const auto x = 0.5f * std::sin (0.07f * (float) (block * 256 + i));
                buffer.setSample (0, i, x);
                buffer.setSample (1, i, block % 2 == 0 ? x : -0.3f * x);
            }
            processor.processBlock (buffer, midi);
        }
        audioDone = true;
    });

    const int counts[] = { 15, 31, 62 };
    float levels[62], sideLevels[62], correlations[62], balances[62];
    for (int round = 0; ! audioDone; ++round)
    {
        if (round % 8 == 0)
            processor.setNumBands (counts[(round / 8) % 3]);
        if (round % 8 == 4)
            processor.setAnalysisMode ((round / 8) % 4);

        const int bands = processor.getNumBands();
        EXPECT_GT (processor.getBandCentres()[bands - 1], 0.0f);
        processor.getBandLevels (levels, 62);
        processor.getSideBandLevels (sideLevels, 62);
        processor.getBandCorrelations (correlations, 62);
        processor.getBandBalances (balances, 62);

        for (int i = 0; i < bands; ++i)
        {
            EXPECT_TRUE (levels[i] >= -120.0f && levels[i] <= 6.0f);
            EXPECT_TRUE (sideLevels[i] >= -120.0f && sideLevels[i] <= 6.0f);
            EXPECT_TRUE (correlations[i] >= -1.0f && correlations[i] <= 1.0f);
            EXPECT_TRUE (balances[i] >= -1.0f && balances[i] <= 1.0f);
        }
        std::this_thread::yield();
    }

    audio.join();
}

// Band count and mode changes land at any point of the audio thread's publications: once a
// setter has returned, every publication the reader sees is of the new layout, so a 1 kHz
// tone's loudest band is the 1 kHz band (before the first one every level reads -120). The
// banks restart from silence, and while the narrow filters build up the band next to it may
// lead; the old layout read with the new one puts the loudest band far off.
TEST (BandAnalysisStress, PublicationsAfterAChangeUseTheNewLayout)
{
    VornAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    std::atomic<bool> running { true };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        for (long long start = 0; running.load(); start += 256)
        {
            for (int i = 0; i < 256; ++i)
            {
                const auto x = 0.5f * (float) std::sin (2.0 * 3.141592653589793 * 1000.0 * (double) (start + i) / 48000.0);
                buffer.setSample (0, i, x);
                buffer.setSample (1, i, x);
            }
            processor.processBlock (buffer, midi);
        }
    });

    const int counts[] = { 15, 31, 62, 15, 62, 31 };
    const int modes[] = { 0, 1, 3, 7 };
    int publicationsSeen = 0, misplaced = 0;
    const auto end = juce::Time::getMillisecondCounter() + 2000;
    for (int change = 0; juce::Time::getMillisecondCounter() < end && misplaced == 0; ++change)
    {
        if (change % 2 == 0)
            processor.setNumBands (counts[(change / 2) % 6]);
        else
            processor.setAnalysisMode (modes[(change / 2) % 4]);

        const int bands = processor.getNumBands();
        const float* centres = processor.getBandCentres();
        const int k = (int) (std::find (centres, centres + bands, 1000.0f) - centres);
        for (int poll = 0; poll < 20; ++poll)
        {
            float levels[62];
            processor.getBandLevels (levels, 62);
            const int loudest = (int) (std::max_element (levels, levels + bands) - levels);
            if (levels[loudest] > -120.0f)
            {
                ++publicationsSeen;
                if (std::abs (loudest - k) > 1)
                {
                    ++misplaced;
                    ADD_FAILURE() << "loudest band " << centres[loudest] << " Hz with " << bands << " bands, mode "
                                  << processor.getAnalysisMode();
                }
            }
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
    }

    running = false;
    audio.join();
    EXPECT_GT (publicationsSeen, 100);
}
