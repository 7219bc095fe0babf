#pragma once

// Band layouts of the filter bank: 15, 31 or 62 bands; every per-band array holds maxBands.
namespace BandLayout
{
    constexpr int maxBands = 62;

    extern const float bandCentres15[15];
    extern const float bandCentres31[31];
    extern const float bandCentres62[62];

    // 62 and 15 are kept, any other count means 31.
    constexpr int validBandCount (int n) noexcept { return n == 62 ? 62 : (n == 15 ? 15 : 31); }

    // The centre table (Hz) for a band count; any count but 15 and 62 gives the 31-band table.
    const float* centresFor (int numBands) noexcept;

    // Analysis filter Q for a band count.
    float analysisQ (int numBands) noexcept;

    // Samples per envelope step of the band envelopes: 4 for 62 bands, 2 for 31, 1 for 15.
    constexpr int ticksPerStep (int numBands) noexcept { return numBands >= 62 ? 4 : (numBands >= 31 ? 2 : 1); }
}

// Bits of the processor's analysis mode.
namespace AnalysisModeFlags
{
    constexpr int midFlag = 1;
    constexpr int sideFlag = 2;
}
