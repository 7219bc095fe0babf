#include "displays/MultibandCorrDisplay.h"
#include "editor/Palette.h"
#include "support/BandDisplayHarness.h"
#include "support/OffscreenRender.h"
#include "support/RepaintCounter.h"
#include "support/SyntheticMouse.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace BandDisplayHarness;

namespace
{
    // 400 x 300: plot from x 18 to 396, y 18 to 292, centre line at 155, half height 137.
    constexpr float centreY = 155.0f;
    constexpr float halfHeight = 137.0f;

    struct CorrelatorFixture : ::testing::Test, DisplayOnProcessor<MultibandCorrDisplay>
    {
        void publishCorrelations (const BandValues& correlations)
        {
            publish (processor, filled (-20.0f), correlations, filled (0.0f));
        }

        void settle (int ticks = 200)
        {
            display.setRelease (0.02f);
            for (int i = 0; i < ticks; ++i)
                display.timerCallback();
        }

        // x in the middle of a band's bar.
        int barCentreX (int band) const { return (int) std::lround (bandCentreX (processor, band, 18.0, 378.0)); }

        // The rows of a column lit by a bar (any channel above 120), as a [first, last] span.
        static std::pair<int, int> litSpan (const juce::Image& image, int x)
        {
            int first = -1, last = -1;
            for (int y = 16; y < 296; ++y)
                if (brightness (image.getPixelAt (x, y)) > 120)
                {
                    if (first < 0)
                        first = y;
                    last = y;
                }
            return { first, last };
        }
    };
}

TEST_F (CorrelatorFixture, ReleaseSetsTheApproachPerTick)
{
    struct Case { float release; float stored; };
    for (const auto c : { Case { 0.0f, 0.02f }, Case { 0.01f, 0.02f }, Case { 0.02f, 0.02f }, Case { 0.4f, 0.4f },
                          Case { 1.0f, 1.0f }, Case { 5.0f, 5.0f } })
    {
        MultibandCorrDisplay fresh (processor);
        fresh.setRelease (c.release);
        EXPECT_FLOAT_EQ (fresh.getReleaseSeconds(), c.stored);

        auto target = filled (0.0f);
        target[12] = 1.0f;
        target[20] = -0.5f;
        publishCorrelations (target);

        const double coefficient = 1.0 - std::exp (-0.05 / c.stored);
        for (int tick = 1; tick <= 10; ++tick)
        {
            fresh.timerCallback();
            const double approach = 1.0 - std::pow (1.0 - coefficient, tick);
            EXPECT_NEAR (fresh.getDisplayedCorrelation (12), approach, 1.0e-5) << c.release << " s, tick " << tick;
            EXPECT_NEAR (fresh.getDisplayedCorrelation (20), -0.5 * approach, 1.0e-5);
            EXPECT_EQ (fresh.getDisplayedCorrelation (0), 0.0f);
        }
    }
    // The documented figures: 0.1175 per tick at 0.4 s, 0.918 at the 0.02 s floor.
    EXPECT_NEAR (1.0 - std::exp (-0.05 / 0.4), 0.1175, 1.0e-4);
    EXPECT_NEAR (1.0 - std::exp (-0.05 / 0.02), 0.918, 1.0e-3);
}

TEST_F (CorrelatorFixture, RepaintsOnlyWhenABarMovesMoreThanTheThreshold)
{
    auto& counter = RepaintCounter::attachTo (display);
    auto target = filled (0.0f);
    target[4] = 0.03f; // 0.4 s: a step of 0.0035, under the threshold
    publishCorrelations (target);
    display.timerCallback();
    EXPECT_EQ (counter.count, 0);

    target[4] = 0.05f; // a step of about 0.0055
    publishCorrelations (target);
    display.timerCallback();
    EXPECT_EQ (counter.count, 1);
}

TEST_F (CorrelatorFixture, OnlyBandsBelowTheCountAreSmoothed)
{
    processor.setNumBands (15);
    publishCorrelations (filled (1.0f));
    display.timerCallback();
    EXPECT_GT (display.getDisplayedCorrelation (14), 0.1f);
    EXPECT_EQ (display.getDisplayedCorrelation (15), 0.0f);
    EXPECT_EQ (display.getDisplayedCorrelation (61), 0.0f);
}

TEST_F (CorrelatorFixture, FullCorrelationFillsUpToTheTopLineInLightenedAccent)
{
    auto target = filled (0.0f);
    target[17] = 1.0f;
    publishCorrelations (target);
    settle();

    const auto image = OffscreenRender::render (display);
    const int x = barCentreX (17);
    const auto span = litSpan (image, x);
    EXPECT_NEAR (span.first, centreY - halfHeight, 1.5);
    EXPECT_NEAR (span.second, centreY, 1.5);

    // Accent moved 35 % towards white, at alpha 199 over the background.
    const auto expected = displayBackground.overlaidWith (withAlphaByte (Palette::accent.interpolatedWith (Palette::white, 0.35f), 199));
    const auto pixel = image.getPixelAt (x, (int) (centreY - 40.0f));
    EXPECT_NEAR (pixel.getRed(), expected.getRed(), 3);
    EXPECT_NEAR (pixel.getGreen(), expected.getGreen(), 3);
    EXPECT_NEAR (pixel.getBlue(), expected.getBlue(), 3);

    // Neighbouring bands at 0 draw no bar.
    EXPECT_EQ (litSpan (image, barCentreX (15)).first, -1);
}

TEST_F (CorrelatorFixture, OppositePhaseFillsDownToTheBottomLineInOrange)
{
    auto target = filled (0.0f);
    target[8] = -1.0f;
    publishCorrelations (target);
    settle();

    const auto image = OffscreenRender::render (display);
    const int x = barCentreX (8);
    const auto span = litSpan (image, x);
    EXPECT_NEAR (span.first, centreY, 1.5);
    EXPECT_NEAR (span.second, centreY + halfHeight, 1.5);

    const auto expected = displayBackground.overlaidWith (
        withAlphaByte (juce::Colour (0xFFFF2200).interpolatedWith (juce::Colour (0xFFFF7700), 0.5f), 199));
    const auto pixel = image.getPixelAt (x, (int) (centreY + 40.0f));
    EXPECT_NEAR (pixel.getRed(), expected.getRed(), 3);
    EXPECT_NEAR (pixel.getGreen(), expected.getGreen(), 3);
    EXPECT_NEAR (pixel.getBlue(), expected.getBlue(), 3);
}

TEST_F (CorrelatorFixture, BarLengthFollowsTheSmoothedValueAndTinyValuesDrawNothing)
{
    auto target = filled (0.0f);
    target[10] = 0.5f;
    target[22] = 0.3f / halfHeight; // under half a pixel
    publishCorrelations (target);
    settle();

    const auto image = OffscreenRender::render (display);
    const auto span = litSpan (image, barCentreX (10));
    EXPECT_NEAR (span.first, centreY - 0.5f * halfHeight, 1.5);
    EXPECT_EQ (litSpan (image, barCentreX (22)).first, -1);
}

TEST_F (CorrelatorFixture, AuditionMarksThePressedBand)
{
    const int x = barCentreX (12);
    const auto before = OffscreenRender::render (display).getPixelAt (x, 60);
    display.mouseDown (SyntheticMouse::eventAt (display, (float) x, 100.0f, SyntheticMouse::leftButton()));
    const auto during = OffscreenRender::render (display).getPixelAt (x, 60);
    EXPECT_GT (during.getGreen(), before.getGreen()); // the accent column
    display.mouseUp (SyntheticMouse::eventAt (display, (float) x, 100.0f, SyntheticMouse::leftButton()));
    EXPECT_EQ (OffscreenRender::render (display).getPixelAt (x, 60).getARGB(), before.getARGB());
}
