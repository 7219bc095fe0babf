#include "OutputStage.h"

#include "BandLayout.h"
#include "DspMath.h"

#include <cmath>

namespace
{
    float envelopeCoefficient (float milliseconds, float sampleRate) noexcept
    {
        return std::exp (-1.0f / (milliseconds * 0.001f * sampleRate));
    }

    // Audition Q: wider bands for the coarser layouts.
    float auditionQ (int numBands) noexcept { return numBands == 62 ? 6.0f : (numBands == 15 ? 2.0f : 3.0f); }

    // The same limits as the analysis band-pass: a centre at or above half the rate would give
    // a negative or infinite tan() and an unstable filter.
    float usableCentre (float f, float sampleRate) noexcept
    {
        return f < 10.0f ? 10.0f : std::fmin (f, 0.45f * sampleRate);
    }
}

void OutputStage::prepare (double rate) noexcept
{
    sampleRate = (float) rate;

    fastAttackCoef = envelopeCoefficient (0.5f, sampleRate);
    fastReleaseCoef = envelopeCoefficient (25.0f, sampleRate);
    slowAttackCoef = envelopeCoefficient (8.0f, sampleRate);
    slowReleaseCoef = envelopeCoefficient (180.0f, sampleRate);

    listenL = {};
    listenR = {};
    auditionCurrentBand = -1;
    auditionL = {};
    auditionR = {};
}

void OutputStage::process (float* left, float* right, int numSamples, int band, bool listen, int numBands) noexcept
{
    if (left == nullptr || numSamples <= 0)
        return;

    // The centre tables only know the three layouts, so the band is checked against the
    // layout actually used for the lookup.
    const int bands = BandLayout::validBandCount (numBands);

    if (band >= 0 && band < numBands && band < bands)
    {
        if (band != auditionCurrentBand)
            tuneAudition (band, bands);

        runAudition (left, right, numSamples);
        return;
    }

    auditionCurrentBand = -1;

    if (listen)
        runListen (left, right, numSamples);
}

// Trapezoidal state-variable band-pass; every new tuning starts from cleared integrators.
void OutputStage::tuneAudition (int band, int numBands) noexcept
{
    const float f = usableCentre (BandLayout::centresFor (numBands)[band], sampleRate);
    const float g = std::tan (f * 3.1415927f / sampleRate);
    const float k = 1.0f / auditionQ (numBands);

    auditionG = g;
    auditionCurrentBand = band;
    auditionL = {};
    auditionR = {};
    auditionK = k;
    auditionA1 = 1.0f / ((k + g) * g + 1.0f);
    auditionA2 = auditionA1 * g;
    auditionA3 = auditionA2 * g;
}

// k * band-pass: unity gain at the centre.
float OutputStage::auditionSample (float x, Integrators& state) const noexcept
{
    const float d = x - state.ic2;
    const float bp = auditionA1 * state.ic1 + auditionA2 * d;
    const float lp = state.ic2 + auditionA2 * state.ic1 + auditionA3 * d;
    state.ic1 = 2.0f * bp - state.ic1;
    state.ic2 = 2.0f * lp - state.ic2;
    return auditionK * bp;
}

float OutputStage::listenSample (float x, ListenState& state) const noexcept
{
    const float a = std::fabs (x);
    state.fastEnv = (state.fastEnv - a) * (a > state.fastEnv ? fastAttackCoef : fastReleaseCoef) + a;
    state.slowEnv = (state.slowEnv - a) * (a > state.slowEnv ? slowAttackCoef : slowReleaseCoef) + a;

    const float target = DspMath::clampTo ((state.fastEnv - state.slowEnv) * 9.0f, 0.0f, 1.0f);
    state.gain += (target - state.gain) * (target > state.gain ? 0.6f : 0.05f);
    return state.gain * x;
}

// A non-finite input sample enters the filter and the envelopes as silence, so one bad
// sample cannot leave the state poisoned for the rest of the audition or listen.
void OutputStage::runAudition (float* left, float* right, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        left[i] = auditionSample (DspMath::finiteOrZero (left[i]), auditionL);
        if (right != nullptr)
            right[i] = auditionSample (DspMath::finiteOrZero (right[i]), auditionR);
    }
}

void OutputStage::runListen (float* left, float* right, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        left[i] = listenSample (DspMath::finiteOrZero (left[i]), listenL);
        if (right != nullptr)
            right[i] = listenSample (DspMath::finiteOrZero (right[i]), listenR);
    }
}
