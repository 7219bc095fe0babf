#pragma once

#include "processor/VornAudioProcessor.h"

// The exchange flags, held as the other thread would hold them, and exact meter readings
// published as the audio thread would publish them.
struct ProcessorTestAccess
{
    static ExchangeFlag& scopeLock (VornAudioProcessor& p) { return p.scopeLock; }
    static ExchangeFlag& midSideLock (VornAudioProcessor& p) { return p.midSideLock; }
    static ExchangeFlag& peakHistoryLock (VornAudioProcessor& p) { return p.peakHistoryLock; }
    static ExchangeFlag& meterLock (VornAudioProcessor& p) { return p.meterLock; }

    // How many times setNumBands and setAnalysisMode have run on the processor.
    static std::uint32_t bandSetterCalls (VornAudioProcessor& p)
    {
        return p.bandLayoutRequests.load() + p.bandModeRequests.load();
    }

    static void publishReadings (VornAudioProcessor& p, const LevelReadings& level, const LoudnessReadings& loudness)
    {
        p.meterLock.takeWaiting();
        p.levelResults = level;
        p.loudnessResults = loudness;
        p.meterLock.release();
    }
};
