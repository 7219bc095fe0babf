#pragma once

// The logarithmic frequency axis and the band table shared by the band displays.
namespace BandAxis
{
    // A band count together with the centre table it indexes. The count never exceeds
    // the table's length, whatever count it was made from.
    struct Bands
    {
        int count = 0;
        const float* centres = nullptr;
    };

    // The bands for a count as the processor reports it: capped at the 62 entries of every
    // per-band array and at the length of the table that the same capped count selects.
    Bands bandsFor (int numBands) noexcept;

    // x of a frequency on a 20 Hz to 20 kHz log axis spanning plotX to plotX + plotW.
    float frequencyToX (float hz, float plotX, float plotW) noexcept;

    // The band whose centre lies nearest to x on that axis; the lower band wins a tie,
    // and 0 is returned when there are no bands.
    int nearestBand (const Bands& bands, float x, float plotX, float plotW) noexcept;
}
