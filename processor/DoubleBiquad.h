#pragma once

// One IIR section in direct form I, a0 = 1, with coefficients and state in double
// precision: for poles so close to z = 1 that single precision would move them.
struct DoubleBiquad
{
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
    double b0 = 0.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;

    double processSample (double x) noexcept
    {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

    void clearState() noexcept { x1 = x2 = y1 = y2 = 0.0; }
};
