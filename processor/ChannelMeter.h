#pragma once

// Peak, RMS, held peak and decaying peak of one channel, stepped once per sample.
struct ChannelMeter
{
    static constexpr int holdSamples = 24000;

    float peakMax = 0.0f;    // largest |x| since the last successful publication
    float peakUnread = 0.0f; // largest |x| not yet handed to the reader's peak take
    float meanSquare = 0.0f; // one-pole mean of x^2
    float peakHold = 0.0f;
    int peakHoldCount = 0;   // samples left before the held peak starts to fall
    float decayPeak = 0.0f;  // the "TP" reading

    void reset() noexcept { *this = {}; }

    void processSample (float x, float rmsCoef, float holdReleaseCoef) noexcept
    {
        const float a = x < 0.0f ? -x : x;
        if (a > peakMax)
            peakMax = a;
        if (a > peakUnread)
            peakUnread = a;

        meanSquare += (x * x - meanSquare) * rmsCoef;

        if (a >= peakHold)
        {
            peakHold = a;
            peakHoldCount = holdSamples;
        }
        else if (peakHoldCount > 0)
        {
            --peakHoldCount;
        }
        else
        {
            peakHold *= holdReleaseCoef;
        }

        decayPeak = a > decayPeak ? a : decayPeak * 0.99998f;
    }
};
