#pragma once

// One IIR section in direct form I, a0 = 1, with coefficients and state in the sample type.
// Double precision serves where single precision would move poles that lie very close to
// z = 1 (the K-weighting's high-pass at the highest sample rates).
template <typename Sample>
struct BiquadSection
{
    Sample x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    Sample b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0;

    Sample processSample (Sample x) noexcept
    {
        const Sample y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

    void clearState() noexcept { x1 = x2 = y1 = y2 = 0; }
};

using Biquad = BiquadSection<float>;
using DoubleBiquad = BiquadSection<double>;
