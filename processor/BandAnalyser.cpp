#include "BandAnalyser.h"

#include "DspMath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace
{
    std::int32_t bitsOf (float x) noexcept
    {
        std::int32_t bits;
        std::memcpy (&bits, &x, sizeof (bits));
        return bits;
    }

    float floatFromBits (std::int32_t bits) noexcept
    {
        float x;
        std::memcpy (&x, &bits, sizeof (x));
        return x;
    }

    // The envelope takes a rising y² at once and otherwise falls by `decay`. Written
    // without a floating-point comparison or branch so that gcc vectorises the band loop
    // under its default trapping-math: both values are never negative, and non-negative
    // floats order like their bit patterns read as integers.
    inline float followEnvelope (float env, float power, float decay) noexcept
    {
        const float decayed = env * decay;
        const std::int32_t rising = -(std::int32_t) (bitsOf (power) > bitsOf (env));
        return floatFromBits ((bitsOf (power) & rising) | (bitsOf (decayed) & ~rising));
    }

    // One band-pass step y = b0 (x - x2) - a1 y1 - a2 y2, written as y1 plus a correction
    // that is small next to it when the band lies far below the sample rate.
    inline float bandPassStep (float b0, float slopeCarry, float dcFeedback, float inputDifference,
                               float y1, float y2) noexcept
    {
        return y1 + ((slopeCarry * (y1 - y2) + b0 * inputDifference) - dcFeedback * y2);
    }

    template <size_t n>
    void fillZero (float (&values)[n]) noexcept
    {
        std::fill (std::begin (values), std::end (values), 0.0f);
    }

    // The centre tables rise, so the bands below half the rate are the first ones.
    int bandsBelowHalfTheRate (const float* centres, int numBands, float sampleRate) noexcept
    {
        int count = 0;
        while (count < numBands && centres[count] < 0.5f * sampleRate)
            ++count;
        return count;
    }
}

void BandAnalyser::FilterBank::clear() noexcept
{
    fillZero (outputEven);
    fillZero (outputOdd);
    fillZero (env);
    x1 = x2 = 0.0f;
}

// The band-pass of 0 dB peak gain: b0 = alpha / (1 + alpha), a1 = -2 cos w0 / (1 + alpha),
// a2 = (1 - alpha) / (1 + alpha), with alpha = sin w0 / 2Q. The feedback terms are formed
// from 1 - cos w0 = 2 sin^2 (w0 / 2), which loses nothing for small w0.
void BandAnalyser::BandCoefficients::setBandPass (int band, double centre, double rate, double q) noexcept
{
    const double f = centre < 10.0 ? 10.0 : std::min (centre, 0.45 * rate);
    const double w0 = 2.0 * 3.141592653589793 * f / rate;
    const double alpha = std::sin (w0) / (2.0 * q);
    const double halfAngleSine = std::sin (0.5 * w0);
    const double oneMinusCos = 2.0 * halfAngleSine * halfAngleSine;
    const double n = 1.0 / (1.0 + alpha);

    b0[band] = (float) (alpha * n);
    slopeCarry[band] = (float) ((1.0 - alpha - 2.0 * oneMinusCos) * n);
    dcFeedback[band] = (float) (2.0 * oneMinusCos * n);
}

//==============================================================================
void BandAnalyser::designBandFilters (int bands, double sampleRate) noexcept
{
    numBands = BandLayout::validBandCount (bands);

    const auto fs = (float) sampleRate;
    const float* centres = BandLayout::centresFor (numBands);
    const float q = BandLayout::analysisQ (numBands);
    activeBands = bandsBelowHalfTheRate (centres, numBands, fs);

    bandCoefficients = {};
    for (int i = 0; i < activeBands; ++i)
        bandCoefficients.setBandPass (i, centres[i], sampleRate, q);

    // The envelope falls by 0.999 per R samples and the powers follow a 150 ms one-pole,
    // both stepped at the full rate.
    envelopeDecay = std::pow (0.999f, 1.0f / (float) BandLayout::ticksPerStep (numBands));
    bandSmoothingCoef = 1.0f - std::exp (-1.0f / (std::max (fs, 1.0f) * 0.15f));

    clearStates();
}

void BandAnalyser::clearStates() noexcept
{
    bandFiltersA.clear();
    bandFiltersB.clear();
    bandFiltersL.clear();
    bandFiltersR.clear();
    fillZero (bandPowerL);
    fillZero (bandPowerR);
    fillZero (bandCrossLR);
    newestOutputIsOdd = false;
}

//==============================================================================
// One step of every band in banks A, L, R (and B): a band-pass tick, where x - x2 is the
// same for all bands of a bank. The newest output overwrites the older one of the two
// output arrays.
template <int bands, bool withSide, bool y1InOdd>
void BandAnalyser::stepBands (float a, float s, float l, float r) noexcept
{
    auto inputDifference = [] (FilterBank& bank, float x) noexcept
    {
        const float d = x - bank.x2;
        bank.x2 = bank.x1;
        bank.x1 = x;
        return d;
    };

    const float dA = inputDifference (bandFiltersA, a);
    const float dL = inputDifference (bandFiltersL, l);
    const float dR = inputDifference (bandFiltersR, r);
    const float dB = withSide ? inputDifference (bandFiltersB, s) : 0.0f;

    const float c = bandSmoothingCoef;
    const float keep = 1.0f - c;
    const float decay = envelopeDecay;

    const float* b0 = bandCoefficients.b0;
    const float* carry = bandCoefficients.slopeCarry;
    const float* dc = bandCoefficients.dcFeedback;

    const float* y1A = y1InOdd ? bandFiltersA.outputOdd : bandFiltersA.outputEven;
    float* yA = y1InOdd ? bandFiltersA.outputEven : bandFiltersA.outputOdd;
    const float* y1B = y1InOdd ? bandFiltersB.outputOdd : bandFiltersB.outputEven;
    float* yB = y1InOdd ? bandFiltersB.outputEven : bandFiltersB.outputOdd;
    const float* y1L = y1InOdd ? bandFiltersL.outputOdd : bandFiltersL.outputEven;
    float* yL = y1InOdd ? bandFiltersL.outputEven : bandFiltersL.outputOdd;
    const float* y1R = y1InOdd ? bandFiltersR.outputOdd : bandFiltersR.outputEven;
    float* yR = y1InOdd ? bandFiltersR.outputEven : bandFiltersR.outputOdd;

    for (int i = 0; i < bands; ++i)
    {
        // yX[i] holds y2 on entry and y on exit.
        const float outA = bandPassStep (b0[i], carry[i], dc[i], dA, y1A[i], yA[i]);
        yA[i] = outA;
        bandFiltersA.env[i] = followEnvelope (bandFiltersA.env[i], outA * outA, decay);

        if constexpr (withSide)
        {
            const float outB = bandPassStep (b0[i], carry[i], dc[i], dB, y1B[i], yB[i]);
            yB[i] = outB;
            bandFiltersB.env[i] = followEnvelope (bandFiltersB.env[i], outB * outB, decay);
        }

        const float outL = bandPassStep (b0[i], carry[i], dc[i], dL, y1L[i], yL[i]);
        const float outR = bandPassStep (b0[i], carry[i], dc[i], dR, y1R[i], yR[i]);
        yL[i] = outL;
        yR[i] = outR;

        bandPowerL[i] = keep * bandPowerL[i] + c * (outL * outL);
        bandCrossLR[i] = keep * bandCrossLR[i] + c * (outL * outR);
        bandPowerR[i] = keep * bandPowerR[i] + c * (outR * outR);
    }
}

template <int bands>
void BandAnalyser::stepAllBanks (bool withSide, float a, float s, float l, float r) noexcept
{
    if (withSide)
        newestOutputIsOdd ? stepBands<bands, true, true> (a, s, l, r) : stepBands<bands, true, false> (a, s, l, r);
    else
        newestOutputIsOdd ? stepBands<bands, false, true> (a, s, l, r) : stepBands<bands, false, false> (a, s, l, r);

    newestOutputIsOdd = ! newestOutputIsOdd;
}

void BandAnalyser::processSample (float l, float r, int analysisMode) noexcept
{
    constexpr int both = AnalysisModeFlags::midFlag | AnalysisModeFlags::sideFlag;
    const float s = (l - r) * 0.5f;
    const float a = analysisMode == AnalysisModeFlags::sideFlag ? s : (l + r) * 0.5f;
    const bool withSide = analysisMode == both;

    // The loops run over whole vectors; bands above numBands have zero coefficients and
    // stay silent.
    switch (numBands)
    {
        case 15: stepAllBanks<16> (withSide, a, s, l, r); break;
        case 62: stepAllBanks<64> (withSide, a, s, l, r); break;
        default: stepAllBanks<32> (withSide, a, s, l, r); break;
    }
}

//==============================================================================
float BandAnalyser::powerToDecibels (float power) noexcept
{
    if (power < 1.0e-20f)
        return -120.0f;

    const float v = 10.0f * std::log10 (power);
    return v < -120.0f ? -120.0f : std::min (v, 6.0f);
}

// Only an absurdly loud input (beyond about 1e19) overflows the squared outputs; the
// infinities would then stay in the envelopes and powers for good, so they are cleared.
// Any non-finite filter output shows up in these squares too.
bool BandAnalyser::statesAreFinite() const noexcept
{
    float sum = 0.0f;
    for (int i = 0; i < paddedBands; ++i)
        sum += bandFiltersA.env[i] + bandFiltersB.env[i] + bandPowerL[i] + bandPowerR[i] + bandCrossLR[i];
    return std::isfinite (sum);
}

bool BandAnalyser::publish (BandExchange& exchange, int analysisMode, std::uint32_t restartCount) noexcept
{
    if (! statesAreFinite())
        clearStates();

    constexpr int both = AnalysisModeFlags::midFlag | AnalysisModeFlags::sideFlag;
    BandPublication publication;
    publication.count = numBands;

    for (int i = 0; i < activeBands; ++i)
    {
        publication.levels[i] = powerToDecibels (bandFiltersA.env[i]);
        publication.sideLevels[i] = analysisMode == both ? powerToDecibels (bandFiltersB.env[i]) : -120.0f;
    }

    for (int i = activeBands; i < numBands; ++i)
        publication.levels[i] = publication.sideLevels[i] = -120.0f;

    for (int i = 0; i < activeBands; ++i)
    {
        const float pL = bandPowerL[i];
        const float pR = bandPowerR[i];
        publication.correlations[i] = DspMath::clampTo (bandCrossLR[i] / std::sqrt (std::max (pL * pR, 1.0e-30f)), -1.0f, 1.0f);
        publication.balances[i] = pR + pL > 1.0e-30f ? (pR - pL) / (pR + pL) : 0.0f;
    }

    for (int i = activeBands; i < BandLayout::maxBands; ++i)
        publication.correlations[i] = publication.balances[i] = 0.0f;

    return exchange.publish (publication, restartCount);
}
