#pragma once

#include "Biquad.h"

// Loudness after ITU-R BS.1770: K-weighting, momentary (400 ms) and short-term (3 s)
// loudness on 128-sample blocks, gated integrated loudness and loudness range.
class LoudnessMeter
{
public:
    static constexpr int loudnessBlockSize = 128;

    // Designs the K-weighting for the rate, sets window and hop lengths, then reset().
    void prepare (double sampleRate) noexcept;

    // Clears windows, histograms, K-weighting states and results; keeps the design.
    void reset() noexcept;

    // Returns true when this sample closed a 128-sample block (new readings available).
    bool processSample (float l, float r) noexcept;

    float getMomentary() const noexcept { return momentary; }
    float getShortTerm() const noexcept { return shortTerm; }
    float getIntegrated() const noexcept { return integratedLufs; }
    float getLoudnessRange() const noexcept { return loudnessRangeLu; }

private:
    int loudnessBlockCounter = 0;
    float momentary = -120.0f, shortTerm = -120.0f;
    float integratedLufs = -120.0f, loudnessRangeLu = 0.0f;
};
