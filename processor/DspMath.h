#pragma once

#include <cmath>

namespace DspMath
{
    // lo when v is below lo, hi when v is above hi, else v (bounds may cross, unlike std::clamp).
    template <typename T>
    constexpr T clampTo (T v, T lo, T hi) noexcept { return v < lo ? lo : (v > hi ? hi : v); }

    // A non-finite input sample counts as silence in every measurement.
    inline float finiteOrZero (float x) noexcept { return std::isfinite (x) ? x : 0.0f; }

    // What the analysis sees of an input sample: silence for NaN and infinity, and no more
    // than +120 dBFS in magnitude, so that squares and filter states stay finite and no
    // reading sticks after absurd samples have passed.
    inline float measurableSample (float x) noexcept
    {
        constexpr float limit = 1.0e6f;
        return std::isfinite (x) ? clampTo (x, -limit, limit) : 0.0f;
    }

    inline float gainToDecibels (float x) noexcept { return x < 1.0e-10f ? -120.0f : 20.0f * std::log10 (x); }
}
