/*
 * Designs a band-pass with unity gain at its centre, holds f between 10 Hz and 0.45 × rate, and
 * clears the state.
 */
#include "Biquad.h"

#include <algorithm>
#include <cmath>

void Biquad::setBandPass (float f, float rate, float q) noexcept
{
    f = f < 10.0f ? 10.0f : std::min (f, 0.45f * rate);
    const float w0 = f * 6.2831855f / rate;
    const float alpha = std::sin (w0) / (2.0f * q);
    const float n = 1.0f / (1.0f + alpha);
    b0 = alpha * n;
    b1 = 0.0f;
    b2 = -alpha * n;
    a1 = -2.0f * std::cos (w0) * n;
    a2 = (1.0f - alpha) * n;
    clearState();
}
