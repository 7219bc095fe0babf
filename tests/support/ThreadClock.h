#pragma once

#include <juce_core/juce_core.h>

#include <ctime>

// The two clocks for how busy a thread is, in seconds: the CPU time the calling thread has
// used, and the wall-clock time.
struct ThreadClock
{
    static double cpuSeconds()
    {
        timespec ts {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &ts);
        return (double) ts.tv_sec + 1.0e-9 * (double) ts.tv_nsec;
    }

    static double wallSeconds() { return juce::Time::getMillisecondCounterHiRes() * 0.001; }
};
