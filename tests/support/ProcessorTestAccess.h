#pragma once

#include "processor/VornAudioProcessor.h"

// The exchange flags as a reader on the message thread would hold them.
struct ProcessorTestAccess
{
    static ExchangeFlag& scopeLock (VornAudioProcessor& p) { return p.scopeLock; }
    static ExchangeFlag& midSideLock (VornAudioProcessor& p) { return p.midSideLock; }
    static ExchangeFlag& peakHistoryLock (VornAudioProcessor& p) { return p.peakHistoryLock; }
    static ExchangeFlag& meterLock (VornAudioProcessor& p) { return p.meterLock; }
};
