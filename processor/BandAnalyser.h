#pragma once

#include "BandExchange.h"
#include "BandLayout.h"
#include "Biquad.h"

// The band-pass filter banks: bank A on the analysed signal (mid, or side in side mode),
// bank B on the side signal (mid + side mode only), banks L and R on the two channels for
// the per-band correlation and balance.
class BandAnalyser
{
public:
    // Designs every bank for the band count at the sample rate and clears all state.
    void design (int numBands, double sampleRate) noexcept;

    // Clears the filter states, envelopes and smoothed powers, keeping the design.
    void clearStates() noexcept;

    void processSample (float l, float r, int analysisMode) noexcept;

    // Writes levels, side levels, correlations and balances into the exchange's back
    // buffers and flips them.
    void publish (BandExchange& exchange, int analysisMode) const noexcept;

    int getNumBands() const noexcept { return numBands; }

private:
    int numBands = 31;
};
