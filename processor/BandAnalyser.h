#pragma once

#include "BandExchange.h"
#include "BandLayout.h"

#include <cstdint>

// The band-pass filter banks: bank A on the analysed signal (mid, or side in side mode),
// bank B on the side signal (mid + side mode only), banks L and R on the two channels for
// the per-band correlation and balance.
//
// Every bank is designed at the full sample rate and stepped at every sample, so each band
// sits at its own centre for every band count. To keep that cheap the banks are stored
// band by band in parallel arrays (one array per quantity, all bands side by side), so one
// loop steps every band of every bank and the compiler turns it into vector code.
//
// The low bands at high sample rates have their poles within a few ten-thousandths of z = 1,
// where single-precision feedback coefficients near -2 and 1 cannot place them: the bands
// would drift off their centres. So the coefficients are designed in double precision, and
// the feedback is kept in a form that single precision holds accurately (see
// BandCoefficients): the step adds a small correction to the previous output.
class BandAnalyser
{
public:
    // Array length of the per-band state: maxBands rounded up to a whole number of vectors.
    static constexpr int paddedBands = 64;

    // Designs every bank for the band count at the sample rate and clears all state.
    void designBandFilters (int numBands, double sampleRate) noexcept;

    // Clears the filter states, envelopes and smoothed powers, keeping the design.
    void clearStates() noexcept;

    // One sample of the left and right inputs (finite). Bank A analyses the side signal
    // when analysisMode is exactly sideFlag, the mid signal otherwise; bank B steps on the
    // side signal only when analysisMode is exactly midFlag + sideFlag.
    void processSample (float l, float r, int analysisMode) noexcept;

    // Publishes levels, side levels, correlations and balances into the exchange; false
    // when the exchange drops them because it restarted after `restartCount` was read.
    bool publish (BandExchange& exchange, int analysisMode, std::uint32_t restartCount) noexcept;

    int getNumBands() const noexcept { return numBands; }

    // Power to dB for the published levels: -120 for silence, at most +6.
    static float powerToDecibels (float power) noexcept;

private:
    // One bank's state: the last two outputs of every band, kept in two arrays that take
    // turns holding the newer one (so a step writes one output per band instead of two),
    // the band power envelopes, and the input history, which all bands share.
    struct FilterBank
    {
        alignas (16) float outputEven[paddedBands];
        alignas (16) float outputOdd[paddedBands];
        alignas (16) float env[paddedBands];
        float x1, x2;

        void clear() noexcept;
    };

    // The band-pass coefficients, shared by the four banks: b1 is 0 and b2 is -b0. The
    // feedback -a1 y1 - a2 y2 is computed as y1 + slopeCarry (y1 - y2) - dcFeedback y2,
    // with slopeCarry = -1 - a1 and dcFeedback = 1 + a1 + a2: the pole angle then rests on
    // dcFeedback, a small number that single precision holds to its last digits, where
    // a1 itself would lose it next to -2.
    struct BandCoefficients
    {
        alignas (16) float b0[paddedBands];
        alignas (16) float slopeCarry[paddedBands];
        alignas (16) float dcFeedback[paddedBands];

        // Band-pass with 0 dB peak gain at the centre, kept between 10 Hz and 0.45 * rate.
        void setBandPass (int band, double centre, double rate, double q) noexcept;
    };

    template <int bands, bool withSide, bool newerInOdd>
    void stepBands (float a, float s, float l, float r) noexcept;

    template <int bands>
    void stepAllBanks (bool withSide, float a, float s, float l, float r) noexcept;

    bool statesAreFinite() const noexcept;

    BandCoefficients bandCoefficients {};
    FilterBank bandFiltersA {}, bandFiltersB {}, bandFiltersL {}, bandFiltersR {};
    alignas (16) float bandPowerL[paddedBands] {};
    alignas (16) float bandPowerR[paddedBands] {};
    alignas (16) float bandCrossLR[paddedBands] {};
    float bandSmoothingCoef = 0.0f;
    float envelopeDecay = 0.999f;
    bool newestOutputIsOdd = false;
    int numBands = 31;

    // The bands centred below half the sample rate. The bands above them can carry nothing:
    // they are left undesigned (silent) and publish rest, -120 dB, correlation 0, balance 0.
    int activeBands = 31;
};
