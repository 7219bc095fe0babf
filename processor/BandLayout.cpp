/*
 * Defines the three band-centre tables in Hz and maps a band count to its table and analysis Q,
 * taking any count but 15 or 62 as 31.
 */
#include "BandLayout.h"

namespace BandLayout
{
    const float bandCentres15[15] = { 25, 40, 63, 100, 160, 250, 400, 630, 1000, 1600, 2500, 4000, 6300, 10000, 16000 };

    const float bandCentres31[31] = { 20, 25, 31.5f, 40, 50, 63, 80, 100, 125, 160, 200, 250, 315, 400, 500, 630,
                                      800, 1000, 1250, 1600, 2000, 2500, 3150, 4000, 5000, 6300, 8000, 10000,
                                      12500, 16000, 20000 };

    const float bandCentres62[62] = { 20, 22.4f, 25, 28, 31.5f, 35.5f, 40, 45, 50, 56, 63, 71, 80, 90, 100, 112,
                                      125, 140, 160, 180, 200, 224, 250, 280, 315, 355, 400, 450, 500, 560, 630,
                                      710, 800, 900, 1000, 1120, 1250, 1400, 1600, 1800, 2000, 2240, 2500, 2800,
                                      3150, 3550, 4000, 4500, 5000, 5600, 6300, 7100, 8000, 9000, 10000, 11200,
                                      12500, 14000, 16000, 18000, 20000, 22400 };

    const float* centresFor (int numBands) noexcept
    {
        // Same fallback as validBandCount, so a count of 40 or 0 gets the 31-entry table.
        return numBands == 62 ? bandCentres62 : (numBands == 15 ? bandCentres15 : bandCentres31);
    }

    float analysisQ (int numBands) noexcept
    {
        // Q grows with the band count, so denser layouts get narrower analysis bands.
        return numBands == 62 ? 8.65f : (numBands == 15 ? 2.87f : 4.32f);
    }
}
