/*
 * Checks that BandAnalyser places a sine in the right band for 15, 31 and 62 bands at rates from
 * 44.1 kHz to 192 kHz. For each band centre up to 0.45 of the rate, a sine is analysed for 1.5 s,
 * publishing to a BandExchange every 64 samples. The highest level read per band over the last
 * half second is kept. The band at the centre must be the loudest and within 1.5 dB of the sine's
 * peak level, and every band two or more places away must be at least 10 dB lower.
 */
#include "processor/BandAnalyser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
    struct PlacementCase
    {
        int bands;
        double sampleRate;
    };

    // Levels are published once every 64 samples, so only every 64th sample reaches the exchange.
    constexpr int publishInterval = 64;
    constexpr float amplitude = 0.5f;

    // Highest published level of every band over the last half second of a 1.5 s sine at
    // `frequency` on both channels (mode 0, so bank A sees the sine itself).
    void highestLevelsForSine (int bands, double sampleRate, double frequency, float (&highest)[BandLayout::maxBands])
    {
        BandAnalyser analyser;
        analyser.designBandFilters (bands, sampleRate);
        BandExchange exchange;

        // At 48 kHz this runs 72000 samples and measures the 375 publications made after sample
        // 48000.
        const auto total = (long long) (1.5 * sampleRate);
        const auto measureFrom = (long long) (1.0 * sampleRate);
        const double step = 2.0 * 3.141592653589793 * frequency / sampleRate;
        // -200 lies below any level the exchange can report, so the first reading replaces it.
        std::fill (std::begin (highest), std::end (highest), -200.0f);

        for (long long n = 0; n < total; ++n)
        {
            const auto x = (float) (amplitude * std::sin (step * (double) n));
            analyser.processSample (x, x, 0);

            // (n + 1) makes the first publication follow sample 63, after a full 64 samples.
            if ((n + 1) % publishInterval != 0)
                continue;

            analyser.publish (exchange, 0, exchange.getRestartCount());
            if (n < measureFrom)
                continue;

            float levels[BandLayout::maxBands];
            // Reads only the first `bands` entries; entries above the band count are not looked
            // at.
            exchange.readLevels (levels, bands, bands);
            for (int i = 0; i < bands; ++i)
                highest[i] = std::max (highest[i], levels[i]);
        }
    }

    class BandAnalysisPlacement : public ::testing::TestWithParam<PlacementCase>
    {
    };
}

// A sine at any band centre up to 0.45 fs lights its own band at the sine's peak level, and
// every band two or more places away stays at least 10 dB below it.
TEST_P (BandAnalysisPlacement, SineAtEachCentreLightsItsOwnBand)
{
    const auto [bands, sampleRate] = GetParam();
    const float* centres = BandLayout::centresFor (bands);
    // Amplitude 0.5 gives a peak level of about -6.02 dB.
    const float sinePeakDb = 20.0f * std::log10 (amplitude);

    // Stops at the first centre above 0.45 of the rate; at 44.1 kHz that limit is 19845 Hz.
    for (int k = 0; k < bands && centres[k] <= 0.45 * sampleRate; ++k)
    {
        SCOPED_TRACE (::testing::Message() << bands << " bands at " << sampleRate << " Hz, sine at " << centres[k] << " Hz");

        float highest[BandLayout::maxBands];
        highestLevelsForSine (bands, sampleRate, centres[k], highest);

        // max_element returns the first of equal levels, so a tie with a lower band fails the
        // check.
        const auto loudest = std::max_element (highest, highest + bands) - highest;
        EXPECT_EQ (loudest, k);
        EXPECT_NEAR (highest[k], sinePeakDb, 1.5f);

        for (int i = 0; i < bands; ++i)
            if (std::abs (i - k) >= 2)
                EXPECT_LE (highest[i], highest[k] - 10.0f) << "band " << i << " at " << centres[i] << " Hz";
    }
}

// Covers all 18 pairs of the three band counts and six rates. Each case is named from its
// parameters, as "31Bands48000Hz".
INSTANTIATE_TEST_SUITE_P (BandCountsAndRates, BandAnalysisPlacement,
                          ::testing::Values (PlacementCase { 15, 44100.0 }, PlacementCase { 15, 48000.0 },
                                             PlacementCase { 15, 96000.0 }, PlacementCase { 31, 44100.0 },
                                             PlacementCase { 31, 48000.0 }, PlacementCase { 31, 96000.0 },
                                             PlacementCase { 62, 44100.0 }, PlacementCase { 62, 48000.0 },
                                             PlacementCase { 62, 96000.0 }, PlacementCase { 15, 88200.0 },
                                             PlacementCase { 15, 176400.0 }, PlacementCase { 15, 192000.0 },
                                             PlacementCase { 31, 88200.0 }, PlacementCase { 31, 176400.0 },
                                             PlacementCase { 31, 192000.0 }, PlacementCase { 62, 88200.0 },
                                             PlacementCase { 62, 176400.0 }, PlacementCase { 62, 192000.0 }),
                          [] (const auto& info)
                          {
                              return std::to_string (info.param.bands) + "Bands"
                                     + std::to_string ((int) info.param.sampleRate) + "Hz";
                          });
