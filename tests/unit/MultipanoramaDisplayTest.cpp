/*
 * Tests a panorama display that draws one dot per band. The dot's height follows the band's
 * balance, and its colour is `heatColour` of the balance's magnitude. Decorrelated bands get a
 * vertical width streak, old dots fade as trails by exp(-0.05 / release) per tick, and repainting
 * freezes after a run of silent ticks. The tests publish levels, correlations and balances to the
 * processor and tick the display by hand. They then inspect rendered pixels, or the text and image
 * recorded from one paint.
 */
#include "displays/MultipanoramaDisplay.h"
#include "editor/Palette.h"
#include "support/BandDisplayHarness.h"
#include "support/OffscreenRender.h"
#include "support/RepaintCounter.h"
#include "support/TextRecorder.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace BandDisplayHarness;

namespace
{
    // 400 x 300: plot from x 16 to 376, y 18 to 294, centre line at 156; dots 12.8 px wide.
    constexpr float plotH = 276.0f;
    // 18 + 276 / 2 = 156. The plot runs 360 px from x 16, which is why `bandCentreX` gets 16 and
    // 360.
    constexpr float centreY = 156.0f;

    struct PanoramaFixture : ::testing::Test, DisplayOnProcessor<MultipanoramaDisplay>
    {
        int centreX (int band) const { return (int) std::lround (bandCentreX (processor, band, 16.0, 360.0)); }

        // Mean y of the clearly lit pixels (any channel above 100) in a column, and their span.
        struct Column { double meanY = -1.0; int first = -1, last = -1; juce::Colour brightest; };

        // The mean uses pixel centres (y + 0.5). The brightest lit pixel is kept for the hue
        // check.
        static Column litColumn (const juce::Image& image, int x)
        {
            Column c;
            double sum = 0.0;
            int n = 0, best = -1;
            for (int y = 0; y < image.getHeight(); ++y)
            {
                const auto pixel = image.getPixelAt (x, y);
                const int b = brightness (pixel);
                if (b <= 100)
                    continue;
                sum += y + 0.5;
                ++n;
                if (c.first < 0)
                    c.first = y;
                c.last = y;
                if (b > best)
                {
                    best = b;
                    c.brightest = pixel;
                }
            }
            // With nothing lit, meanY and first both stay -1.
            if (n > 0)
                c.meanY = sum / n;
            return c;
        }

        static bool sameHue (juce::Colour painted, juce::Colour expected)
        {
            // A lit pixel is the colour at partial alpha over the near-black background, so
            // its channels keep the expected colour's proportions.
            const float scale = (float) brightness (painted) / (float) brightness (expected);
            // A tolerance of 12 per channel absorbs rounding from blending at partial alpha.
            return std::abs (painted.getRed() - expected.getRed() * scale) < 12
                && std::abs (painted.getGreen() - expected.getGreen() * scale) < 12
                && std::abs (painted.getBlue() - expected.getBlue() * scale) < 12;
        }
    };
}

// Values at or below 0 give the first colour and values at or above 1 give the last. The stops lie
// at steps of 0.25.
TEST (PanoramaColours, HeatColourRunsFromAccentToRed)
{
    struct Case { float v; juce::uint32 argb; };
    for (const auto c : { Case { -1.0f, 0xFF00FFB2 }, Case { 0.0f, 0xFF00FFB2 }, Case { 0.25f, 0xFF30FF40 },
                          Case { 0.5f, 0xFFFFE030 }, Case { 0.75f, 0xFFFF8800 }, Case { 1.0f, 0xFFFF2020 },
                          Case { 3.0f, 0xFFFF2020 } })
        EXPECT_EQ (MultipanoramaDisplay::heatColour (c.v).getARGB(), c.argb) << c.v;

    // 0.625 lies halfway between the 0.5 and 0.75 stops, so the colour is interpolated linearly
    // between them.
    EXPECT_EQ (MultipanoramaDisplay::heatColour (0.625f).getARGB(),
               juce::Colour (0xFFFFE030).interpolatedWith (juce::Colour (0xFFFF8800), 0.5f).getARGB());
}

TEST (PanoramaRelease, FadeFactorFollowsTheRelease)
{
    VornAudioProcessor processor;
    MultipanoramaDisplay display (processor);
    EXPECT_FLOAT_EQ (display.getReleaseSeconds(), 0.4f);
    // Before any setRelease the coefficient is checked as exactly 0.88. After setRelease it is
    // exp(-0.05 / stored release).
    EXPECT_FLOAT_EQ (display.getFadeCoef(), 0.88f);

    struct Case { float release, stored; double fade; };
    // A release of 0 is stored as 0.02 s, giving exp(-0.05 / 0.02) = exp(-2.5).
    for (const auto c : { Case { 0.0f, 0.02f, std::exp (-2.5) }, Case { 0.1f, 0.1f, std::exp (-0.5) },
                          Case { 0.4f, 0.4f, std::exp (-0.125) }, Case { 5.0f, 5.0f, std::exp (-0.01) } })
    {
        display.setRelease (c.release);
        EXPECT_FLOAT_EQ (display.getReleaseSeconds(), c.stored);
        EXPECT_NEAR (display.getFadeCoef(), c.fade, 1.0e-6);
    }
}

TEST_F (PanoramaFixture, BalancePlacesTheDotAndColoursIt)
{
    // All correlations are 1 in the publish below, so each band draws a dot without a streak.
    auto levels = filled (-120.0f), balances = filled (0.0f);
    levels[5] = -10.0f;  balances[5] = -1.0f;  // left only
    levels[15] = -10.0f; balances[15] = 0.0f;  // centred
    levels[25] = -10.0f; balances[25] = 1.0f;  // right only
    levels[20] = -10.0f; balances[20] = 0.5f;
    publish (processor, levels, filled (1.0f), balances);
    display.timerCallback();
    const auto image = OffscreenRender::render (display);

    struct Case { int band; float balance; };
    for (const auto c : { Case { 5, -1.0f }, Case { 15, 0.0f }, Case { 25, 1.0f }, Case { 20, 0.5f } })
    {
        const auto column = litColumn (image, centreX (c.band));
        // The dot height is 156 + 126.96 × balance. Right (+1) lies below the centre line, and
        // balance 0.5 gives y 219.5.
        EXPECT_NEAR (column.meanY, centreY + 0.46f * plotH * c.balance, 1.0) << c.band;
        // Dots are 12.8 px wide, so a span under 14 rows means a dot with no streak.
        EXPECT_LT (column.last - column.first, 14) << "a correlated band draws a dot only";
        EXPECT_TRUE (sameHue (column.brightest, MultipanoramaDisplay::heatColour (std::abs (c.balance))))
            << c.band << ": " << column.brightest.toDisplayString (true);
    }
    // Silent bands draw nothing.
    EXPECT_LT (litColumn (image, centreX (10)).first, 0);
}

TEST_F (PanoramaFixture, DecorrelationDrawsAWidthStreak)
{
    auto levels = filled (-120.0f), correlations = filled (1.0f), balances = filled (0.0f);
    levels[8] = -5.0f;  correlations[8] = 0.0f;   // width 0.5: streak 0.4 plot heights
    levels[18] = -5.0f; correlations[18] = -1.0f; // width 1: 0.8 plot heights
    levels[26] = -5.0f; correlations[26] = -1.0f; balances[26] = 1.0f; // panned fully: no streak
    levels[12] = -5.0f; correlations[12] = 0.8f;  // width 0.1: under the streak threshold
    publish (processor, levels, correlations, balances);
    display.timerCallback();
    const auto image = OffscreenRender::render (display);

    // Counts the rows from the first lit pixel to the last, both ends included.
    const auto streak = [&] (int band) { const auto c = litColumn (image, centreX (band)); return c.last - c.first + 1; };
    // Width is (1 - correlation) / 2 and the streak is 0.8 plot heights per unit of width: 0.5 ×
    // 0.8 × 276 = 110.4 px.
    EXPECT_NEAR (streak (8), 0.4f * plotH, 3.0f);
    EXPECT_NEAR (streak (18), 0.8f * plotH, 3.0f);
    EXPECT_LT (streak (26), 14);
    EXPECT_LT (streak (12), 14);
}

TEST_F (PanoramaFixture, SilenceFreezesAfterFourSeconds)
{
    auto& counter = RepaintCounter::attachTo (display);
    auto levels = filled (-120.0f);
    // -54 still draws a dot but counts as silence; -53.9 below counts as sound.
    levels[3] = -54.0f; // drawn, but not sound
    publish (processor, levels, filled (1.0f), filled (0.0f));

    for (int tick = 1; tick <= 79; ++tick)
        display.timerCallback();
    // Each silent tick repaints until the 80th, which is 4 s at 50 ms per tick.
    EXPECT_EQ (counter.count, 79);
    EXPECT_EQ (display.getSilentTicks(), 79);

    const auto before = OffscreenRender::render (display);
    for (int tick = 0; tick < 40; ++tick)
        display.timerCallback();
    EXPECT_EQ (counter.count, 79);
    // The silent-tick count stops at 80, and no further repaint is requested.
    EXPECT_EQ (display.getSilentTicks(), 80);
    const auto after = OffscreenRender::render (display);
    EXPECT_EQ (before.getPixelAt (centreX (3), (int) centreY).getARGB(), after.getPixelAt (centreX (3), (int) centreY).getARGB());

    levels[3] = -53.9f;
    publish (processor, levels, filled (1.0f), filled (0.0f));
    display.timerCallback();
    EXPECT_EQ (counter.count, 80);
    // Sound resets the count and brings back repainting at once.
    EXPECT_EQ (display.getSilentTicks(), 0);
}

TEST_F (PanoramaFixture, TrailsFadeWithTheReleaseAndResizeClearsThem)
{
    const int x = centreX (15);
    // The sample point is 3 px below the centre line, inside band 15's dot.
    const int y = (int) centreY + 3;
    // The green of the background here is the baseline for working out the dot's alpha.
    const int under = OffscreenRender::render (display).getPixelAt (x, y).getGreen();
    // The alpha of the accent-green dot over what lies beneath it.
    const auto dotAlpha = [&] { return (OffscreenRender::render (display).getPixelAt (x, y).getGreen() - under) / (255.0 - under); };

    auto levels = filled (-120.0f);
    levels[15] = 0.0f; // brightness 0.9
    publish (processor, levels, filled (1.0f), filled (0.0f));
    display.setRelease (0.4f);
    display.timerCallback();
    const double lit = dotAlpha();
    EXPECT_NEAR (lit, 0.9, 0.01);

    publish (processor, filled (-120.0f), filled (1.0f), filled (0.0f));
    // 8 ticks at exp(-0.125) each give exp(-1) in total.
    for (int tick = 0; tick < 8; ++tick) // 0.4 s: the trail's alpha falls by a factor e
        display.timerCallback();
    EXPECT_NEAR (dotAlpha() / lit, 1.0 / std::exp (1.0), 0.02);

    publish (processor, levels, filled (1.0f), filled (0.0f));
    display.timerCallback();
    EXPECT_GT (dotAlpha(), 0.85);
    // A one-pixel resize has to drop the trails, so after a silent tick the dot's alpha is back
    // near 0.
    display.setSize (401, 300);
    publish (processor, filled (-120.0f), filled (1.0f), filled (0.0f));
    display.timerCallback();
    EXPECT_NEAR (dotAlpha(), 0.0, 0.01);
}

TEST_F (PanoramaFixture, LowComponentsClampTheStreakWithCrossedBounds)
{
    // Every band is loud and fully decorrelated, so each one would draw a full streak.
    auto levels = filled (-10.0f), correlations = filled (-1.0f);
    publish (processor, levels, correlations, filled (0.0f));
    for (const int h : { 10, 16, 23, 24 })
    {
        // These very short heights leave the streak little or no room; each render must still
        // finish at the requested height.
        display.setSize (200, h);
        display.timerCallback();
        const auto image = OffscreenRender::render (display);
        EXPECT_EQ (image.getHeight(), h);
    }
}

// The lowest band's dot on the plot's left edge and the highest band's on its right edge, at
// either extreme of balance or in the centre, leave the side and percentage labels beside
// them untouched: every pixel of the label's ink, and the pixel ring around it, is as it is
// with no dot drawn.
TEST (PanoramaLabels, EdgeBandDotsLeaveTheLabelsClear)
{
    struct Case { bool topBand; float balance; const char* label; };
    const Case cases[] = { { false, -1.0f, "L" }, { false, 0.0f, "C" }, { false, 1.0f, "R" },
                           { true, -1.0f, "100" }, { true, 0.0f, "0" }, { true, 1.0f, "100" } };

    for (const auto& [w, h] : { std::pair { 430, 210 }, std::pair { 78, 122 }, std::pair { 1144, 300 }, std::pair { 2240, 928 } })
    {
        for (const auto& c : cases)
        {
            // `plain` never receives a publish, so it paints the same frame with no dots.
            DisplayOnProcessor<MultipanoramaDisplay> lit, plain;
            lit.display.setBounds (0, 0, w, h);
            plain.display.setBounds (0, 0, w, h);

            // Band 0 sits at the plot's left edge and the top band at its right edge.
            const int band = c.topBand ? lit.processor.getNumBands() - 1 : 0;
            auto levels = filled (-120.0f), balances = filled (0.0f);
            levels[(size_t) band] = -3.0f;
            balances[(size_t) band] = c.balance;
            publish (lit.processor, levels, filled (1.0f), balances);
            for (int tick = 0; tick < 3; ++tick)
                lit.display.timerCallback();

            const auto recording = TextRecorder::record (lit.display);
            const auto withoutDots = OffscreenRender::render (plain.display);
            SCOPED_TRACE ((juce::String (w) + " x " + juce::String (h) + ", " + c.label + "\n" + recording.describe()).toStdString());

            // Of two labels with the same text, the one nearer the dot.
            const TextRecorder::DrawnText* label = nullptr;
            // "100" is drawn twice. For a positive balance the lower label is kept; otherwise the
            // upper one is.
            for (auto& t : recording.texts)
                if (t.text == c.label && (label == nullptr || (c.balance > 0) == (t.ink.getY() > label->ink.getY())))
                    label = &t;
            ASSERT_NE (label, nullptr);

            // Expanding by one pixel adds the ring around the ink to the compared area.
            const auto ink = label->ink.getSmallestIntegerContainer().expanded (1);
            int changed = 0;
            for (int y = ink.getY(); y < ink.getBottom(); ++y)
                for (int x = ink.getX(); x < ink.getRight(); ++x)
                    changed += recording.image.getPixelAt (x, y) != withoutDots.getPixelAt (x, y) ? 1 : 0;
            // No pixel in the label's box may differ from the dotless picture.
            EXPECT_EQ (changed, 0);
        }
    }
}
