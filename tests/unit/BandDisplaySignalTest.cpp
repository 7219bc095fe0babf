// The correlator and the panorama fed through processBlock with real signals.
#include "displays/MultibandCorrDisplay.h"
#include "displays/MultipanoramaDisplay.h"
#include "support/BandDisplayHarness.h"
#include "support/OffscreenRender.h"
#include "support/ProcessorDriver.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace BandDisplayHarness;

namespace
{
    // The rate given to prepareToPlay and used in the phase formula in feed, so the tone lands at
    // exactly 1000 Hz.
    constexpr double sampleRate = 48000.0;
    constexpr int toneBand = 17; // 1 kHz in the 31-band layout
    // 2π, so the phase 2π · 1000 · i / 48000 makes one cycle every 48 samples.
    constexpr double twoPi = 6.283185307179586;

    enum class Stereo { same, inverted, leftOnly, rightOnly, independentNoise };

    // Each test gets its own processor, prepared at 48 kHz with 512-sample blocks; the driver
    // pushes generated samples through that processor.
    struct SignalFixture : ::testing::Test
    {
        VornAudioProcessor processor;
        ProcessorDriver driver { processor };

        SignalFixture() { processor.prepareToPlay (sampleRate, 512); }

        // Runs seconds × 48000 samples (1 s gives 48000) through the processor, calling the lambda
        // once per sample index to fill left and right. The tone is a 0.5-amplitude sine; the
        // noise is uniform in [-0.5, 0.5).
        void feed (Stereo kind, double seconds = 1.0)
        {
            // Fixed, different seeds make the noise repeat on every call while the two channels
            // stay independent of each other.
            juce::Random left (1), right (2);
            driver.run ((long long) (seconds * sampleRate), [&] (long long i, float& l, float& r) {
                const float s = 0.5f * (float) std::sin (twoPi * 1000.0 * (double) i / sampleRate);
                switch (kind)
                {
                    case Stereo::same:      l = s; r = s; break;
                    case Stereo::inverted:  l = s; r = -s; break;
                    case Stereo::leftOnly:  l = s; r = 0.0f; break;
                    case Stereo::rightOnly: l = 0.0f; r = s; break;
                    case Stereo::independentNoise:
                        l = left.nextFloat() - 0.5f;
                        r = right.nextFloat() - 0.5f;
                        break;
                }
            });
        }
    };

    // A short release and 40 timer ticks let the displayed correlation settle on what the
    // processor last measured, before the value is read.
    float correlatorAfter (SignalFixture& f, MultibandCorrDisplay& display, int band)
    {
        display.setRelease (0.02f);
        for (int tick = 0; tick < 40; ++tick)
            display.timerCallback();
        (void) f;
        return display.getDisplayedCorrelation (band);
    }

    // X of 1 kHz on a log axis of three decades from 20 Hz: log10 (50) / 3 ≈ 0.566 of the width.
    // With plotX 18 and plotW 378 this is 232; with 16 and 360 it is 220.
    int toneX (float plotX, float plotW) { return (int) std::lround (plotX + plotW * std::log10 (1000.0 / 20.0) / 3.0); }
}

// Identical channels must read near +1, inverted ones near −1, and independent noise near 0. The
// pixel checks look at the tone's column near the top line (y 22) and the bottom line (y 288–290).
TEST_F (SignalFixture, CorrelatorShowsInPhaseOppositeAndIndependentChannels)
{
    MultibandCorrDisplay display (processor);
    display.setBounds (0, 0, 400, 300);

    feed (Stereo::same);
    EXPECT_GT (correlatorAfter (*this, display, toneBand), 0.95f);
    auto image = OffscreenRender::render (display);
    const int x = toneX (18.0f, 378.0f);
    EXPECT_GT (brightness (image.getPixelAt (x, 22)), 120) << "the bar reaches the +1 line";
    EXPECT_LT (brightness (image.getPixelAt (x, 290)), 120);

    feed (Stereo::inverted);
    EXPECT_LT (correlatorAfter (*this, display, toneBand), -0.95f);
    image = OffscreenRender::render (display);
    EXPECT_GT (brightness (image.getPixelAt (x, 288)), 120) << "the bar reaches the -1 line";
    EXPECT_LT (brightness (image.getPixelAt (x, 22)), 120);

    feed (Stereo::independentNoise, 2.0);
    // Band 0 is passed only to run the settling ticks; the returned value is not checked.
    correlatorAfter (*this, display, 0);
    double sum = 0.0;
    // Bands 4 to 29, 26 in all, which is the divisor of the mean below; the outermost bands are
    // left out.
    for (int band = 4; band < 30; ++band)
    {
        EXPECT_LT (std::abs (display.getDisplayedCorrelation (band)), 0.5f) << band;
        sum += std::abs (display.getDisplayedCorrelation (band));
    }
    EXPECT_LT (sum / 26.0, 0.2);
}

TEST_F (SignalFixture, PanoramaPlacesLeftRightAndCentredTones)
{
    MultipanoramaDisplay display (processor);
    display.setBounds (0, 0, 400, 300); // plot 16..376 x 18..294, centre line 156
    const int x = toneX (16.0f, 360.0f);

    struct Case { Stereo kind; float y; juce::Colour colour; };
    // Expected centre rows: left only at 156 − 0.46 × 276 ≈ 29.0, right only at ≈ 283.0, identical
    // channels on the centre line. One-sided tones use heatColour (1.0) and centred ones
    // heatColour (0.0).
    for (const auto c : { Case { Stereo::leftOnly, 156.0f - 0.46f * 276.0f, MultipanoramaDisplay::heatColour (1.0f) },
                          Case { Stereo::rightOnly, 156.0f + 0.46f * 276.0f, MultipanoramaDisplay::heatColour (1.0f) },
                          Case { Stereo::same, 156.0f, MultipanoramaDisplay::heatColour (0.0f) } })
    {
        feed (c.kind);
        display.setSize (400, 301); // a fresh, empty trail
        display.setSize (400, 300);
        // One tick paints the fed signal into the emptied trail.
        display.timerCallback();
        const auto image = OffscreenRender::render (display);

        // Scans the tone's column for the first and last row brighter than 100, and keeps the
        // brightest pixel's colour.
        int first = -1, last = -1, brightest = -1;
        juce::Colour peak;
        for (int y = 0; y < 300; ++y)
        {
            const auto pixel = image.getPixelAt (x, y);
            if (brightness (pixel) <= 100)
                continue;
            first = first < 0 ? y : first;
            last = y;
            if (brightness (pixel) > brightest)
            {
                brightest = brightness (pixel);
                peak = pixel;
            }
        }
        ASSERT_GE (first, 0) << (int) c.kind;
        // Centre of the lit run: first 27 and last 31 give (27 + 31 + 1) / 2 = 29.5, which must
        // lie within 2 px of the expected row.
        EXPECT_NEAR ((first + last + 1) * 0.5, c.y, 2.0) << (int) c.kind;
        // Scaling the reference colour by the brightness ratio compares hue only, so a dimmer
        // trail still matches.
        const float scale = (float) brightest / (float) brightness (c.colour);
        EXPECT_NEAR (peak.getRed(), c.colour.getRed() * scale, 15) << (int) c.kind;
        EXPECT_NEAR (peak.getGreen(), c.colour.getGreen() * scale, 15) << (int) c.kind;
    }
}

TEST_F (SignalFixture, PanoramaDrawsNothingForMidSilentMaterialAndStreaksForWideMaterial)
{
    MultipanoramaDisplay display (processor);
    display.setBounds (0, 0, 400, 300);
    // Counts lit rows inside the plot's rows 18 to 293 at one column, rendering afresh on each
    // call.
    const auto litRows = [&] (int x, int threshold) {
        const auto image = OffscreenRender::render (display);
        int rows = 0;
        for (int y = 18; y < 294; ++y)
            rows += brightness (image.getPixelAt (x, y)) > threshold ? 1 : 0;
        return rows;
    };

    // Inverted channels sum to zero in mid, so after three ticks every third column across the
    // plot must stay dark.
    feed (Stereo::inverted);
    for (int tick = 0; tick < 3; ++tick)
        display.timerCallback();
    for (int x = 16; x < 376; x += 3)
        EXPECT_EQ (litRows (x, 100), 0) << x;

    // Uncorrelated noise must light more than 30 rows at the 1 kHz column after a single tick.
    feed (Stereo::independentNoise);
    display.timerCallback();
    EXPECT_GT (litRows (toneX (16.0f, 360.0f), 40), 30) << "decorrelated bands carry a width streak";
}
