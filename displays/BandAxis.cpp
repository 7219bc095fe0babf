/*
 * Maps frequencies onto a 20 Hz to 20 kHz logarithmic x axis and finds the band whose centre maps
 * nearest to a given x; bandsFor caps the count so that nearestBand never reads past the centre
 * table.
 */
#include "BandAxis.h"

#include "processor/BandLayout.h"
#include "processor/DspMath.h"

#include <cmath>

namespace BandAxis
{
    namespace
    {
        // Any count other than 62 or 15 selects the 31-entry table, so a count of 40 gives a
        // length of 31.
        constexpr int tableLength (int numBands) noexcept { return numBands == 62 ? 62 : (numBands == 15 ? 15 : 31); }
    }

    Bands bandsFor (int numBands) noexcept
    {
        const int capped = DspMath::clampTo (numBands, 0, BandLayout::maxBands);
        const int length = tableLength (capped);
        return { capped < length ? capped : length, BandLayout::centresFor (capped) };
    }

    float frequencyToX (float hz, float plotX, float plotW) noexcept
    {
        const float lo = std::log10 (20.0f);
        const float hi = std::log10 (20000.0f);
        // Clamping before the log keeps log10 away from zero and pins out-of-range frequencies to
        // the plot's edges.
        return plotX + plotW * (std::log10 (DspMath::clampTo (hz, 20.0f, 20000.0f)) - lo) / (hi - lo);
    }

    int nearestBand (const Bands& bands, float x, float plotX, float plotW) noexcept
    {
        if (bands.count <= 0)
            return 0;

        float best = 1.0e9f;
        int result = 0;
        for (int i = 0; i < bands.count; ++i)
        {
            const float d = std::abs (frequencyToX (bands.centres[i], plotX, plotW) - x);
            if (d < best)
            {
                best = d;
                result = i;
            }
        }
        return result;
    }
}
