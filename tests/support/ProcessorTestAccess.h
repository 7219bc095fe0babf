#pragma once

#include "processor/VornAudioProcessor.h"

#include <algorithm>
#include <functional>

// The exchange flags, held as the other thread would hold them, exact meter readings
// published as the audio thread would publish them, and a block processed in steps.
struct ProcessorTestAccess
{
    static ExchangeFlag& scopeLock (VornAudioProcessor& p) { return p.scopeLock; }
    static ExchangeFlag& midSideLock (VornAudioProcessor& p) { return p.midSideLock; }
    static ExchangeFlag& peakHistoryLock (VornAudioProcessor& p) { return p.peakHistoryLock; }
    static ExchangeFlag& meterLock (VornAudioProcessor& p) { return p.meterLock; }

    // How many times setNumBands and setAnalysisMode have run on the processor.
    static std::uint32_t bandSetterCalls (VornAudioProcessor& p)
    {
        return p.bandExchange.getRestartCount(); // each of them restarts the band exchange once
    }

    static void publishReadings (VornAudioProcessor& p, const LevelReadings& level, const LoudnessReadings& loudness)
    {
        p.meterLock.takeWaiting();
        p.levelResults = level;
        p.loudnessResults = loudness;
        p.hasPeaksSinceTake = false; // the next take reads these peaks
        p.meterLock.release();
    }

    // Does what processBlock does with the buffer, but stops after every `step` samples and
    // calls `inside` with the number of samples analysed so far: whatever it does happens
    // while the block is inside processBlock, as another thread's call would.
    static void processBlockInSteps (VornAudioProcessor& p, juce::AudioBuffer<float>& buffer, int step,
                                     const std::function<void (int samplesDone)>& inside)
    {
        juce::ScopedNoDenormals noDenormals;

        VornAudioProcessor::BlockChannels channels;
        if (! p.startBlock (buffer, channels))
            return;

        for (int done = 0; done < channels.numSamples;)
        {
            const int next = std::min (done + step, channels.numSamples);
            p.analyseSamples (channels, done, next);
            done = next;
            inside (done);
        }

        p.finishBlock (buffer, channels);
    }
};
