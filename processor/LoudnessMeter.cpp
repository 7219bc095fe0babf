/*
 * Computes loudness in the manner of BS.1770. prepare() designs the two K-weighting stages once in
 * double precision, keeps a float-rounded copy of them, sizes the power windows and hops, and then
 * reset() clears all running state. processSample in the header squares the weighted samples and,
 * every 128 samples, calls closeBlock(), which turns the block's mean power into momentary and
 * short-term readings. On a hop with a full window, the reading goes into its histogram, and the
 * integrated loudness or the loudness range is recomputed from all 750 bins rather than from
 * stored blocks.
 */
#include "LoudnessMeter.h"

#include "DspMath.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr float silence = -120.0f;
    constexpr float absoluteGate = -70.0f;
    constexpr float relativeGateIntegrated = 10.0f;
    constexpr float relativeGateRange = 20.0f;

    // Up to this rate the K-weighting runs in single precision, within 0.2 dB of the
    // reference down to 25 Hz, and the readings there stay what they have always been. Above
    // it the poles sit so close to z = 1 that float coefficients bend the low end by tenths
    // of a dB and more (a 25 Hz tone reads 1.6 dB low at 705.6 kHz), so there the same
    // design runs in double precision.
    constexpr double highestSinglePrecisionRate = 384000.0;

    // Stage 1 of the K-weighting: the high shelf modelling the head.
    DoubleBiquad designShelf (double fs) noexcept
    {
        const double gainDb = 3.999843853973347;
        const double q = 0.7071752369554196;
        const double k = std::tan (5284.078578647628 / fs);
        const double vh = std::pow (10.0, gainDb / 20.0);
        const double vb = std::pow (vh, 0.4996667741545416);
        const double a0 = 1.0 + k / q + k * k;

        DoubleBiquad b;
        b.b0 = (vh + vb * k / q + k * k) / a0;
        b.b1 = 2.0 * (k * k - vh) / a0;
        b.b2 = (vh - vb * k / q + k * k) / a0;
        b.a1 = 2.0 * (k * k - 1.0) / a0;
        b.a2 = (1.0 - k / q + k * k) / a0;
        return b;
    }

    // Stage 2 of the K-weighting: the low-frequency high-pass.
    DoubleBiquad designHighPass (double fs) noexcept
    {
        const double q = 0.5003270373238773;
        const double k = std::tan (119.8061151453059 / fs);
        const double a0 = 1.0 + k / q + k * k;

        DoubleBiquad b;
        b.b0 = 1.0;
        b.b1 = -2.0;
        b.b2 = 1.0;
        b.a1 = 2.0 * (k * k - 1.0) / a0;
        b.a2 = (1.0 - k / q + k * k) / a0;
        return b;
    }

    // The same section with its coefficients rounded to single precision, state cleared.
    Biquad singlePrecision (const DoubleBiquad& section) noexcept
    {
        Biquad b;
        b.b0 = (float) section.b0;
        b.b1 = (float) section.b1;
        b.b2 = (float) section.b2;
        b.a1 = (float) section.a1;
        b.a2 = (float) section.a2;
        return b;
    }

    // Window length in blocks: seconds / block duration, rounded in single precision.
    int windowBlocks (float seconds, float fs) noexcept
    {
        // At 48 kHz a block lasts 128/48000 s, so 0.4 s gives 150 blocks and 3 s gives 1125.
        const float blocks = seconds / ((float) LoudnessMeter::loudnessBlockSize / fs);
        // The negated test also catches NaN; a rate of 0 makes the block duration infinite, the
        // quotient 0, and the window one block.
        if (! (blocks >= 1.0f))
            return 1;
        return (int) std::lround (blocks);
    }

    // Hop in samples, rounded in double precision, at least one sample.
    int hopSamples (double seconds, double fs) noexcept
    {
        const double samples = seconds * fs;
        if (! (samples >= 1.0))
            return 1;
        // The cap keeps the value inside int; 0.1 s at 48 kHz gives 4800 samples.
        return (int) std::llround (samples < 1.0e9 ? samples : 1.0e9);
    }

    double binPower (int bin) noexcept
    {
        // Turns a bin's centre loudness back into mean power, the inverse of meanToLoudness, so
        // gated means average powers rather than decibels.
        return std::pow (10.0, ((double) LoudnessMeter::binCentre (bin) + 0.691) / 10.0);
    }
}

//==============================================================================
LoudnessMeter::LoudnessMeter() { prepare (44100.0); }

void LoudnessMeter::prepare (double sampleRate)
{
    const float fs = (float) sampleRate;

    const DoubleBiquad shelf = designShelf ((double) fs);
    const DoubleBiquad highPass = designHighPass ((double) fs);
    kShelfL = kShelfR = singlePrecision (shelf);
    kHighPassL = kHighPassR = singlePrecision (highPass);
    kShelfDoubleL = kShelfDoubleR = shelf;
    kHighPassDoubleL = kHighPassDoubleR = highPass;
    kWeightingInDouble = sampleRate > highestSinglePrecisionRate;

    momentaryWindow.resize (windowBlocks (0.4f, fs));
    shortTermWindow.resize (windowBlocks (3.0f, fs));
    momentaryHop = hopSamples (0.1, sampleRate);
    shortTermHop = hopSamples (1.0, sampleRate);

    loudnessBlockCounter = 0;
    reset();
}

void LoudnessMeter::reset() noexcept
{
    integratedLufs = silence;
    loudnessRangeLu = 0.0f;
    momentary = shortTerm = silence;

    momentaryWindow.clear();
    shortTermWindow.clear();

    momentaryHistogram.fill (0.0f);
    shortTermHistogram.fill (0.0f);
    momentaryHopCount = shortTermHopCount = 0;

    kShelfL.clearState();
    kShelfR.clearState();
    kHighPassL.clearState();
    kHighPassR.clearState();
    kShelfDoubleL.clearState();
    kShelfDoubleR.clearState();
    kHighPassDoubleL.clearState();
    kHighPassDoubleR.clearState();
    kSumL = kSumR = 0.0f;
}

//==============================================================================
float LoudnessMeter::meanToLoudness (double meanPower) noexcept
{
    // Powers at or below 1e-12 read -120 rather than about -120.7, or minus infinity for zero.
    return meanPower > 1.0e-12 ? (float) (10.0 * std::log10 (meanPower) - 0.691) : silence;
}

void LoudnessMeter::closeBlock() noexcept
{
    // Multiplying by 0.0078125, which is 1/128, turns each channel's sum of squares into its mean
    // over the block; the two channel means add.
    const float power = kSumR * 0.0078125f + kSumL * 0.0078125f;
    kSumL = kSumR = 0.0f;

    momentary = meanToLoudness (momentaryWindow.push (power));
    shortTerm = meanToLoudness (shortTermWindow.push (power));

    // Hop counters advance in whole blocks and restart at zero, which drops any overshoot: a
    // 4800-sample hop fires after 38 blocks (4864 samples), not 37.5.
    momentaryHopCount += loudnessBlockSize;
    if (momentaryHopCount >= momentaryHop)
    {
        momentaryHopCount = 0;
        if (momentaryWindow.isFull())
        {
            addToHistogram (momentaryHistogram, momentary);
            computeIntegrated();
        }
    }

    shortTermHopCount += loudnessBlockSize;
    if (shortTermHopCount >= shortTermHop)
    {
        shortTermHopCount = 0;
        if (shortTermWindow.isFull())
        {
            addToHistogram (shortTermHistogram, shortTerm);
            computeLoudnessRange();
        }
    }
}

void LoudnessMeter::computeIntegrated() noexcept
{
    const float ungated = gatedLoudness (momentaryHistogram, absoluteGate);
    // Every non-empty bin lies at or above -70, so this is reached only for an empty histogram,
    // where gatedLoudness gives -120.
    if (ungated <= -119.0f)
    {
        integratedLufs = silence;
        return;
    }

    // The relative gate sits 10 LU below the ungated loudness but never under -70: an ungated -20
    // gives -30, and an ungated -65 gives -70.
    const float gate = std::max (ungated - relativeGateIntegrated, absoluteGate);
    integratedLufs = gatedLoudness (momentaryHistogram, gate);
}

void LoudnessMeter::computeLoudnessRange() noexcept
{
    loudnessRangeLu = loudnessRangeOf (shortTermHistogram);
}

float LoudnessMeter::loudnessRangeOf (const Histogram& histogram) noexcept
{
    const float ungated = gatedLoudness (histogram, absoluteGate);
    if (ungated <= -119.0f)
        return 0.0f;

    const float gate = std::max (ungated - relativeGateRange, absoluteGate);
    const float range = histogramPercentile (histogram, gate, 0.95) - histogramPercentile (histogram, gate, 0.10);
    return range > 0.0f ? range : 0.0f;
}

//==============================================================================
void LoudnessMeter::addToHistogram (Histogram& histogram, float value) noexcept
{
    // The negated test drops NaN along with values below the absolute gate.
    if (! (value >= absoluteGate))
        return;

    // Each bin spans 0.1 LU from -70: -23.04 gives position 469.6, bin 469, centre -23.05.
    const float position = (value + 70.0f) / 0.1f;
    const int bin = position < (float) histogramBins ? (int) position : histogramBins - 1;
    histogram[(size_t) DspMath::clampTo (bin, 0, histogramBins - 1)] += 1.0f;
}

float LoudnessMeter::gatedLoudness (const Histogram& histogram, float gate) noexcept
{
    double weighted = 0.0, count = 0.0;

    for (int i = 0; i < histogramBins; ++i)
    {
        const float n = histogram[(size_t) i];
        // The gate is tested against bin centres, not the original values, so it resolves to 0.1
        // LU.
        if (n > 0.0f && binCentre (i) >= gate)
        {
            weighted += (double) n * binPower (i);
            count += (double) n;
        }
    }

    if (count <= 0.0)
        return silence;

    // The count-weighted mean power goes back to LUFS with the same -0.691 offset as
    // meanToLoudness.
    return (float) (10.0 * std::log10 (weighted / count) - 0.691);
}

float LoudnessMeter::histogramPercentile (const Histogram& histogram, float gate, double fraction) noexcept
{
    double total = 0.0;
    for (int i = 0; i < histogramBins; ++i)
        if (binCentre (i) >= gate)
            total += (double) histogram[(size_t) i];

    if (total > 0.0)
    {
        double running = 0.0;
        for (int i = 0; i < histogramBins; ++i)
        {
            // Both passes skip the same bins, so the running count reaches the total, and any
            // fraction up to 1 finds a bin.
            if (binCentre (i) < gate)
                continue;

            running += (double) histogram[(size_t) i];
            // With 10 counts and a fraction of 0.1, the first bin that brings the running count to
            // 1 is returned.
            if (running / total >= fraction)
                return binCentre (i);
        }
    }

    return absoluteGate;
}
