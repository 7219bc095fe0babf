#include "displays/SpectrumDisplayVorn.h"
#include "editor/Palette.h"
#include "processor/VornAudioProcessor.h"
#include "support/OffscreenRender.h"
#include "support/SyntheticMouse.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace
{
    constexpr int plotWidth838 = 800;   // 838 wide: plotX 34, plotW 800
    constexpr int plotHeight256 = 200;  // 256 high: plotH 200

    struct SpectrumFixture : public ::testing::Test
    {
        VornAudioProcessor processor;
        SpectrumDisplayVorn display { processor };

        void layout (int w, int h)
        {
            display.setSize (w, h);
            display.resized();
        }

        void SetUp() override { layout (838, 256); }

        // Writes one level into the published arrays for every band (side levels alike).
        void publishAll (float level, float sideLevel = -120.0f)
        {
            std::vector<float> mid (62, level), side (62, sideLevel);
            processor.getBandExchange().publishLevels (mid.data(), side.data(), 62);
        }

        void publishBand (int band, float level, float sideLevel = -120.0f)
        {
            std::vector<float> mid (62, -120.0f), side (62, -120.0f);
            mid[(size_t) band] = level;
            side[(size_t) band] = sideLevel;
            processor.getBandExchange().publishLevels (mid.data(), side.data(), 62);
        }

        void tick (int n = 1)
        {
            for (int i = 0; i < n; ++i)
                display.timerCallback();
        }

        int centreX (int band) const { return (int) (display.bands[band].x + display.bands[band].width / 2.0f); }
    };

    juce::uint32 argbAt (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y).getARGB(); }

    bool near (juce::Colour c, int r, int g, int b, int tolerance)
    {
        return std::abs (c.getRed() - r) <= tolerance && std::abs (c.getGreen() - g) <= tolerance
            && std::abs (c.getBlue() - b) <= tolerance;
    }
}

//==============================================================================
TEST_F (SpectrumFixture, FallCoefficientsFollowTheReleaseTime)
{
    struct Case { float seconds, stored, release, peakFall; };
    const Case cases[] = {
        { 0.001f,  0.01f, 0.811124f, 0.016529f },
        { 0.4f,    0.4f,  0.040811f, 0.016529f },
        { 1.0f,    1.0f,  0.016529f, 0.008299f },
        { 5.0f,    5.0f,  0.0033278f, 0.0016653f },
    };

    // A new display runs at 1 s.
    EXPECT_FLOAT_EQ (display.releaseSeconds, 1.0f);
    EXPECT_NEAR (display.releaseCoef, 0.016529f, 1e-6f);
    EXPECT_NEAR (display.peakFallCoef, 0.008299f, 1e-6f);
    EXPECT_NEAR (display.attackCoef, 0.964326f, 1e-6f);

    for (const auto& c : cases)
    {
        display.setReleaseTime (c.seconds);
        EXPECT_FLOAT_EQ (display.releaseSeconds, c.stored) << c.seconds;
        EXPECT_NEAR (display.releaseCoef, c.release, 2e-6f) << c.seconds;
        EXPECT_NEAR (display.peakFallCoef, c.peakFall, 2e-6f) << c.seconds;
        EXPECT_NEAR (display.attackCoef, 0.964326f, 1e-6f) << c.seconds;
    }
}

TEST_F (SpectrumFixture, BarRisesAndFallsWithTheBallistics)
{
    display.setReleaseTime (0.4f);
    publishBand (3, -6.0f);

    // Attack: a 5 ms time constant at 60 ticks a second.
    const double attack = 1.0 - std::exp (-10.0 / 3.0);
    double expected = -120.0;
    for (int n = 1; n <= 5; ++n)
    {
        tick();
        expected += attack * (-6.0 - expected);
        EXPECT_NEAR (display.levels[3], expected, 1e-3) << "tick " << n;
        EXPECT_FLOAT_EQ (display.rawLevels[3], -6.0f);
    }
    EXPECT_NEAR (display.levels[3], -6.0f, 1e-4f);
    EXPECT_FLOAT_EQ (display.levels[4], -120.0f);

    // Release: 0.4 s.
    publishBand (3, -120.0f);
    const double release = 1.0 - std::exp (-1.0 / 24.0);
    expected = display.levels[3];
    for (int n = 1; n <= 3; ++n)
    {
        tick();
        expected += release * (-120.0 - expected);
        EXPECT_NEAR (display.levels[3], expected, 1e-3) << "release tick " << n;
    }

    // Raw levels beyond the display's scale are clamped to +6 and -120.
    publishBand (3, 12.0f);
    tick (40);
    EXPECT_NEAR (display.levels[3], 6.0f, 1e-4f);
    display.setReleaseTime (0.01f);
    publishBand (3, -200.0f);
    tick (200);
    EXPECT_GE (display.levels[3], -120.0f);
    EXPECT_NEAR (display.levels[3], -120.0f, 1e-3f);
}

TEST_F (SpectrumFixture, PeakHoldKeepsThePeakForItsHoldTimeThenFalls)
{
    struct Case { float holdSeconds; int heldTicks; };
    // The timer counts down in single-precision steps of 1/60 s: 0.5 s reaches zero after 30
    // steps, 2 s only after 121.
    const Case cases[] = { { 0.5f, 30 }, { 2.0f, 121 }, { 99999.0f, -1 } };

    for (const auto& c : cases)
    {
        display.resetDisplay();
        display.peakHoldSeconds = c.holdSeconds;
        publishBand (7, -6.0f);
        tick (30);
        const float peak = display.peakLevels[7];
        EXPECT_NEAR (peak, -6.0f, 1e-3f);

        publishBand (7, -120.0f);
        int ticksHeld = 0;
        while (ticksHeld < 600)
        {
            tick();
            if (display.peakLevels[7] != peak)
                break;
            ++ticksHeld;
        }

        if (c.heldTicks < 0)
        {
            // "inf": held for ever, and it only rises with the level until a reset.
            EXPECT_EQ (ticksHeld, 600);
            publishBand (7, -3.0f);
            tick (30);
            EXPECT_NEAR (display.peakLevels[7], -3.0f, 1e-3f);
            display.resetPeakHold();
            EXPECT_FLOAT_EQ (display.peakLevels[7], -120.0f);
            EXPECT_FLOAT_EQ (display.peakTimers[7], 0.0f);
        }
        else
        {
            // The tick after the last held one falls by peakFallCoef of the distance to -120.
            const float fell = peak + (-120.0f - peak) * display.peakFallCoef;
            EXPECT_EQ (ticksHeld, c.heldTicks) << c.holdSeconds;
            EXPECT_NEAR (display.peakLevels[7], fell, 1e-4f) << c.holdSeconds;
        }
    }
}

TEST_F (SpectrumFixture, PeakHoldOffAndModeChangesClearThePeaks)
{
    publishBand (2, -10.0f);
    tick (20);
    EXPECT_GT (display.peakLevels[2], -11.0f);

    display.setAnalysisMode (3);
    EXPECT_EQ (display.analysisMode, 3);
    EXPECT_FLOAT_EQ (display.peakLevels[2], -120.0f);
    EXPECT_GT (display.levels[2], -11.0f); // levels kept

    display.peakHoldEnabled = false;
    tick (5);
    EXPECT_FLOAT_EQ (display.peakLevels[2], -120.0f);
}

TEST_F (SpectrumFixture, SideLevelsAreReadOnlyInMidPlusSideMode)
{
    publishBand (5, -30.0f, -10.0f);
    tick (20);
    EXPECT_FLOAT_EQ (display.rawSideLevels[5], -120.0f);
    EXPECT_FLOAT_EQ (display.sideLevels[5], -120.0f);

    display.setAnalysisMode (3);
    tick (20);
    EXPECT_FLOAT_EQ (display.rawSideLevels[5], -10.0f);
    EXPECT_NEAR (display.sideLevels[5], -10.0f, 1e-3f);
    EXPECT_NEAR (display.sidePeakLevels[5], -10.0f, 1e-3f);
}

TEST_F (SpectrumFixture, OverIndicatorLightsAboveMinusPointThreeAndHoldsFor55Ticks)
{
    // A smoothed level exactly at the threshold stays put and does not light.
    display.levels[4] = -0.3f;
    publishBand (4, -0.3f);
    tick();
    EXPECT_FALSE (display.overLeds[4]);
    EXPECT_FALSE (display.anyOverLed);

    display.levels[4] = -0.29f;
    publishBand (4, -0.29f);
    tick();
    EXPECT_TRUE (display.overLeds[4]);
    EXPECT_EQ (display.overLedTicks[4], 55);
    EXPECT_TRUE (display.anyOverLed);

    publishBand (4, -120.0f);
    for (int n = 1; n <= 55; ++n)
    {
        tick();
        ASSERT_TRUE (display.overLeds[4]) << "tick " << n;
        ASSERT_TRUE (display.anyOverLed);
    }
    tick();
    EXPECT_FALSE (display.overLeds[4]);
    EXPECT_FALSE (display.anyOverLed);

    // Indicators beyond the current bands do not count.
    display.overLeds[40] = true;
    display.overLedTicks[40] = 55;
    tick();
    EXPECT_FALSE (display.anyOverLed);
}

TEST_F (SpectrumFixture, OperationsClearWhatTheyShould)
{
    publishBand (4, 0.0f);
    tick (10);
    ASSERT_TRUE (display.overLeds[4]);
    ASSERT_GT (display.peakLevels[4], -1.0f);

    // A band-count change clears bars and peaks, keeps the indicators and rebuilds at once.
    display.setNumBands (62);
    EXPECT_EQ (display.numBands, 62);
    EXPECT_FLOAT_EQ (display.levels[4], -120.0f);
    EXPECT_FLOAT_EQ (display.rawLevels[4], -120.0f);
    EXPECT_FLOAT_EQ (display.shownLevels[4], -120.0f);
    EXPECT_FLOAT_EQ (display.peakLevels[4], -120.0f);
    EXPECT_TRUE (display.overLeds[4]);
    EXPECT_TRUE (display.backgroundValid);
    EXPECT_NEAR (display.bands[60].x + display.bands[60].width, 34.0f + 800.0f - 0.5f, 1e-3f);

    // A range change leaves the rendering to the next tick.
    display.rangeDb = 30.0f;
    display.resetPeakHold();
    display.invalidateBackground();
    EXPECT_FALSE (display.backgroundValid);
    EXPECT_FALSE (display.backgroundReady);
    tick();
    EXPECT_TRUE (display.backgroundValid);
    EXPECT_TRUE (display.backgroundReady);

    // RESET clears the indicators too.
    display.resetDisplay();
    EXPECT_FALSE (display.overLeds[4]);
    EXPECT_EQ (display.overLedTicks[4], 0);
    EXPECT_FALSE (display.anyOverLed);
    EXPECT_FLOAT_EQ (display.levels[4], -120.0f);
}

TEST_F (SpectrumFixture, RepaintReferenceMovesOnlyPastPointTwoDecibels)
{
    publishAll (-20.0f);
    tick (40);
    EXPECT_NEAR (display.shownLevels[9], -20.0f, 0.2f);
    const float shown = display.shownLevels[9];

    publishAll (-20.15f);
    tick (200);
    EXPECT_FLOAT_EQ (display.shownLevels[9], shown);

    publishAll (-20.5f);
    tick (200);
    EXPECT_NE (display.shownLevels[9], shown);
    EXPECT_NEAR (display.shownLevels[9], -20.5f, 0.2f);
}

//==============================================================================
TEST_F (SpectrumFixture, GeometryAtTypicalSizes)
{
    struct Case { int w, h, bands; float plotX, plotW, plotH, labelFontSize; };
    const Case cases[] = {
        { 1100, 620, 31, 34.0f, 1062.0f, 564.0f, 14.0f },
        { 961, 243, 62, 34.0f, 923.0f, 187.0f, 923.0f / 130.0f },
        { 210, 210, 31, 22.0f, 184.0f, 154.0f, 6.0f },
        { 210, 210, 62, 22.0f, 184.0f, 154.0f, 6.0f },
        { 430, 210, 15, 22.0f, 404.0f, 154.0f, 7.7f },
    };

    for (const auto& c : cases)
    {
        processor.setNumBands (c.bands);
        display.setNumBands (c.bands);
        layout (c.w, c.h);
        SCOPED_TRACE (juce::String (c.w) + "x" + juce::String (c.h) + " " + juce::String (c.bands));

        EXPECT_FLOAT_EQ (display.plotX, c.plotX);
        EXPECT_FLOAT_EQ (display.plotW, c.plotW);
        EXPECT_FLOAT_EQ (display.plotH, c.plotH);
        EXPECT_NEAR (display.labelFontSize, c.labelFontSize, 1e-4f);
        EXPECT_EQ (display.backgroundImage.getWidth(), c.w);
        EXPECT_EQ (display.backgroundImage.getHeight(), c.h);
        EXPECT_EQ (display.barStripMid.getHeight(), (int) c.plotH);

        // The first bar starts half a pixel into the plot, the last ends half a pixel short of
        // its right edge, and neighbours leave a one-pixel gap.
        // With 62 bands the top band (22.4 kHz) lies past the 20 kHz end of the axis: its
        // one-pixel bar sits just right of the plot, a pixel clear of the 20 kHz band.
        EXPECT_NEAR (display.bands[0].x, c.plotX + 0.5f, 1e-4f);
        const int lastInPlot = c.bands == 62 ? 60 : c.bands - 1;
        const auto& last = display.bands[lastInPlot];
        if (last.width > 1.0f) // else held at the one-pixel minimum
            EXPECT_NEAR (last.x + last.width, c.plotX + c.plotW - 0.5f, 1e-3f);
        if (c.bands == 62)
        {
            EXPECT_NEAR (display.bands[61].x, c.plotX + c.plotW + 0.5f, 1e-3f);
            EXPECT_FLOAT_EQ (display.bands[61].width, 1.0f);
        }
        for (int i = 0; i + 1 < c.bands; ++i)
            if (display.bands[i].width > 1.0f)
                EXPECT_NEAR (display.bands[i + 1].x - (display.bands[i].x + display.bands[i].width), 1.0f, 1e-3f) << i;

        // Label rows: baselines 1 + size and 1 + 2.1 x size below the plot.
        const float bottom = 22.0f + c.plotH;
        EXPECT_TRUE (display.bands[0].labelVisible);
        EXPECT_NEAR (display.bands[0].labelY + display.labelFontSize, bottom + 1.0f + display.labelFontSize, 1e-3f);
        EXPECT_TRUE (display.bands[1].labelVisible);
        EXPECT_NEAR (display.bands[1].labelY + display.labelFontSize, bottom + 1.0f + 2.1f * display.labelFontSize, 1e-3f);
    }
}

TEST_F (SpectrumFixture, LabelsInARowKeepTwoPixelsApart)
{
    for (int count : { 15, 31, 62 })
    {
        display.setNumBands (count);
        for (int size : { 210, 838 })
        {
            layout (size, 256);
            for (int row = 0; row < 2; ++row)
            {
                float lastRight = -1000.0f;
                for (int i = row; i < count; i += 2)
                {
                    const auto& b = display.bands[i];
                    if (! b.labelVisible)
                        continue;
                    EXPECT_GT (b.labelX, lastRight + 2.0f) << count << " " << size << " " << i;
                    // Centred under the bar.
                    const float centre = b.x + b.width / 2.0f;
                    lastRight = centre + (centre - b.labelX);
                }
            }
        }
    }
}

TEST_F (SpectrumFixture, DisplayBandCountPicksTheCentreTable)
{
    // A state restored with 15 bands while the display still shows 31: the display's own
    // table gives the geometry, exactly as if the processor ran 31 bands too.
    SpectrumDisplayVorn reference (processor);
    reference.setSize (838, 256);
    reference.resized();

    processor.setNumBands (15);
    display.invalidateBackground();
    display.renderBackground();

    ASSERT_EQ (display.numBands, 31);
    for (int i = 0; i < 31; ++i)
    {
        EXPECT_FLOAT_EQ (display.bands[i].x, reference.bands[i].x) << i;
        EXPECT_FLOAT_EQ (display.bands[i].width, reference.bands[i].width) << i;
    }

    // The read-out of band 30 names its own centre.
    display.mouseMove (SyntheticMouse::eventAt (display, centreX (30), 100, {}));
    ASSERT_EQ (display.hoverBand, 30);
    OffscreenRender::render (display);
    EXPECT_TRUE (display.tooltipText.startsWith ("20 kHz  |  ")) << display.tooltipText;
}

TEST_F (SpectrumFixture, DecibelRowsForEveryRange)
{
    const int x = 34 + plotWidth838 / 2; // between the 500 Hz and 1 kHz grid lines
    publishBand (11, 3.0f);                // a full-height bar carries every tick
    tick (20);
    for (int range : { 30, 40, 50, 60, 70 })
    {
        display.rangeDb = (float) range;
        display.invalidateBackground();
        const auto image = OffscreenRender::render (display);
        const auto& bg = display.backgroundImage;

        int lines = 0;
        for (int d = -range; d <= 0; d += 10, ++lines)
        {
            const int row = (int) std::floor (22.0 + plotHeight256 * (double) -d / range + 0.5);
            const auto expected = d == 0 ? Palette::gridMajor : Palette::gridMinor;
            EXPECT_EQ (bg.getPixelAt (x, row).getARGB(), expected.getARGB()) << range << " " << d;
            EXPECT_EQ (bg.getPixelAt (x, row + 4).getARGB(), displayBackground.getARGB()) << range << " " << d;
            if (d != 0)
                EXPECT_EQ (argbAt (image, x, row), Palette::gridMinor.getARGB()) << range << " " << d;
        }
        EXPECT_EQ (lines, range / 10 + 1);

        // The ticks reach down to -range: the 10 dB tick there spans the frame's bottom edge
        // and half of the bottom grid line's row, which a band without a bar leaves plain.
        const auto bottomTick = image.getPixelAt (centreX (11), 22 + plotHeight256);
        EXPECT_GT (bottomTick.getRed(), 60) << range << " " << bottomTick.toString();
        EXPECT_EQ (argbAt (image, centreX (12), 22 + plotHeight256), Palette::gridMinor.getARGB());
        const auto aboveTick = image.getPixelAt (centreX (11), 22 + plotHeight256 - 3);
        EXPECT_LT (aboveTick.getRed(), 60) << range << " " << aboveTick.toString();

        // The scale label of the bottom line is drawn in the margin left of the plot.
        const int bottomRow = 22 + plotHeight256;
        bool labelInk = false;
        for (int yy = bottomRow - 7; yy < bottomRow + 7; ++yy)
            for (int xx = 0; xx < 30; ++xx)
                labelInk = labelInk || bg.getPixelAt (xx, yy).getARGB() != displayBackground.getARGB();
        EXPECT_TRUE (labelInk) << range;
    }
}

TEST_F (SpectrumFixture, FrequencyGridLinesOnTheBackground)
{
    const auto& bg = display.backgroundImage;
    for (float f : { 50.0f, 100.0f, 1000.0f, 10000.0f })
    {
        const int column = (int) std::floor (34.0 + 800.0 * std::log10 (f / 20.0) / 3.0 + 0.5);
        EXPECT_EQ (bg.getPixelAt (column, 150).getARGB(), Palette::gridMinor.getARGB()) << f;
        EXPECT_EQ (bg.getPixelAt (column + 3, 150).getARGB(), displayBackground.getARGB()) << f;
    }
}

TEST_F (SpectrumFixture, BarsCapsTicksAndPeakMarkersInTheRender)
{
    display.setReleaseTime (0.4f);
    std::vector<float> mid (62, -120.0f), side (62, -120.0f);
    mid[11] = -5.0f;   // bar top at 22 + 200 * 5 / 50 = 42
    mid[14] = 3.0f;    // above 0 dB: drawn to the plot top
    mid[21] = -60.0f;  // below the range: nothing
    mid[23] = -10.0f;  // becomes a held peak below
    processor.getBandExchange().publishLevels (mid.data(), side.data(), 62);
    tick (40);
    mid[23] = -120.0f;
    processor.getBandExchange().publishLevels (mid.data(), side.data(), 62);
    tick (5);

    const auto image = OffscreenRender::render (display);

    // Band 11: cap in the level colour of -5 dB, the strip's orange below it, a 10 dB tick at
    // -10 (row 61), nothing above the bar but its peak marker.
    const int x11 = centreX (11);
    EXPECT_TRUE (near (image.getPixelAt (x11, 42), 255, 102, 0, 3)) << image.getPixelAt (x11, 42).toString();
    EXPECT_TRUE (near (image.getPixelAt (x11, 50), 235, 106, 1, 14)) << image.getPixelAt (x11, 50).toString();
    EXPECT_TRUE (near (image.getPixelAt (x11, 61), 255, 210, 0, 40)) << image.getPixelAt (x11, 61).toString();
    EXPECT_EQ (argbAt (image, x11, 34), displayBackground.getARGB());
    // Lower in the bar the strip turns green towards the accent.
    const auto low = image.getPixelAt (x11, 200);
    EXPECT_GT (low.getGreen(), low.getRed());

    // Band 14 above 0 dB: bar up to the plot top with a red cap.
    const auto top = image.getPixelAt (centreX (14), 23);
    EXPECT_TRUE (near (top, 255, 21, 0, 25)) << top.toString();

    // Band 21 below the range: background down to the bottom line.
    EXPECT_EQ (argbAt (image, centreX (21), 215), displayBackground.getARGB());

    // Band 23: its peak held at -10 dB, marker row 61 in the -12 dB colour, over a bar that
    // has fallen far below it.
    EXPECT_EQ (argbAt (image, centreX (23), 61), 0xFFFFD200u);
    EXPECT_LT (display.levels[23], -25.0f);

    // Over indicators: band 14 (+3 dB) lit, the others unlit.
    EXPECT_EQ (argbAt (image, centreX (14), 10), 0xFFFF1010u);
    EXPECT_EQ (argbAt (image, x11, 10), 0xFF0A1A1Au);
    EXPECT_EQ (display.litLedRects.getNumRectangles(), 1);

    // The plot frame.
    EXPECT_EQ (argbAt (image, 34, 150), Palette::outline.getARGB());
}

TEST_F (SpectrumFixture, AuditionDimsOtherBandsAndDropsTicks)
{
    publishBand (11, -5.0f);
    tick (40);
    const auto before = OffscreenRender::render (display);

    display.mouseDown (SyntheticMouse::eventAt (display, centreX (11), 100, SyntheticMouse::leftButton()));
    const auto during = OffscreenRender::render (display);

    // The auditioned bar keeps its body but loses its ticks.
    EXPECT_EQ (argbAt (during, centreX (11), 50), argbAt (before, centreX (11), 50));
    EXPECT_NE (argbAt (during, centreX (11), 61), argbAt (before, centreX (11), 61));
    // Every other column is darkened.
    const auto dimmed = during.getPixelAt (centreX (12), 150);
    EXPECT_LT (dimmed.getGreen(), before.getPixelAt (centreX (12), 150).getGreen());
    // Its indicator above the plot is not.
    EXPECT_EQ (argbAt (during, centreX (12), 10), argbAt (before, centreX (12), 10));
}

TEST_F (SpectrumFixture, ModeLabelsAndSideOverlay)
{
    const juce::Rectangle<int> labelArea (36, 24, 66, 12);
    const auto ink = [&labelArea] (const juce::Image& image)
    {
        int count = 0, greenish = 0, purplish = 0;
        for (int y = labelArea.getY(); y < labelArea.getBottom(); ++y)
            for (int x = labelArea.getX(); x < labelArea.getRight(); ++x)
            {
                const auto c = image.getPixelAt (x, y);
                if (c.getARGB() == displayBackground.getARGB())
                    continue;
                ++count;
                // The background has equal green and blue; the mid colour adds more green,
                // the side colour more blue.
                greenish += c.getGreen() > c.getBlue() ? 1 : 0;
                purplish += c.getBlue() > c.getGreen() ? 1 : 0;
            }
        return std::array<int, 3> { count, greenish, purplish };
    };

    EXPECT_EQ (ink (OffscreenRender::render (display))[0], 0);

    display.setAnalysisMode (1);
    auto mid = ink (OffscreenRender::render (display));
    EXPECT_GT (mid[1], 0);
    EXPECT_EQ (mid[2], 0);

    display.setAnalysisMode (2);
    auto side = ink (OffscreenRender::render (display));
    EXPECT_EQ (side[1], 0);
    EXPECT_GT (side[2], 0);

    processor.setAnalysisMode (3);
    display.setAnalysisMode (3);
    auto both = ink (OffscreenRender::render (display));
    EXPECT_GT (both[1], 0);
    EXPECT_GT (both[2], 0);

    // Side overlay: cap line at -20 dB (row 102) over the mid bar.
    display.peakHoldEnabled = false;
    publishBand (11, -5.0f, -20.0f);
    tick (40);
    const auto image = OffscreenRender::render (display);
    EXPECT_EQ (argbAt (image, centreX (11), 102), 0xFFFF77F0u);
    // The side strip lies over the mid strip below its cap: more blue than the mid bar alone.
    EXPECT_GT (image.getPixelAt (centreX (11), 110).getBlue(), 60);
}

//==============================================================================
TEST_F (SpectrumFixture, BandAtXFindsBarsGapsAndEdges)
{
    for (int count : { 15, 31, 62 })
    {
        display.setNumBands (count);
        SCOPED_TRACE (count);
        for (int i = 0; i < count; ++i)
        {
            const auto& b = display.bands[i];
            EXPECT_EQ (display.bandAtX (b.x), i);
            EXPECT_EQ (display.bandAtX (b.x + b.width), i); // right edge included
            if (i + 1 < count)
            {
                // In the gap: the band whose bar centre is nearer.
                const auto& n = display.bands[i + 1];
                const float gap = (b.x + b.width + n.x) / 2.0f;
                if (gap > b.x + b.width && gap < n.x)
                {
                    const float toLower = gap - (b.x + b.width / 2.0f);
                    const float toUpper = (n.x + n.width / 2.0f) - gap;
                    EXPECT_EQ (display.bandAtX (gap), toUpper < toLower ? i + 1 : i);
                }
            }
        }
        EXPECT_EQ (display.bandAtX (34.0f), 0);           // the plot's left edge
        EXPECT_EQ (display.bandAtX (834.0f), count - 1);  // its right edge, 22.4 kHz with 62 bands
        EXPECT_EQ (display.bandAtX (-50.0f), 0);
        EXPECT_EQ (display.bandAtX (2000.0f), count - 1);
    }

    // A tie between two bar centres goes to the lower band.
    display.bands[0].x = 10.0f;  display.bands[0].width = 10.0f;
    display.bands[1].x = 22.0f;  display.bands[1].width = 10.0f;
    display.bands[2].x = 100.0f; display.bands[2].width = 10.0f;
    display.numBands = 3;
    EXPECT_EQ (display.bandAtX (21.0f), 0);
    EXPECT_EQ (display.bandAtX (21.5f), 1);
    display.numBands = 31;
}

TEST_F (SpectrumFixture, PressReleaseAndLeaveDriveTheProcessorAudition)
{
    processor.setNumBands (31);
    const int x = centreX (11);

    // Right presses belong to the editor's slot menu.
    display.mouseDown (SyntheticMouse::eventAt (display, x, 100, SyntheticMouse::rightButton()));
    EXPECT_EQ (processor.auditionBand.load(), -1);
    EXPECT_EQ (display.getAuditionBand(), -1);

    // Presses outside the plot: label strip, indicator strip, dB scale.
    for (auto p : { juce::Point<int> (x, 230), juce::Point<int> (x, 10), juce::Point<int> (10, 100) })
    {
        display.mouseDown (SyntheticMouse::eventAt (display, p.x, p.y, SyntheticMouse::leftButton()));
        EXPECT_EQ (processor.auditionBand.load(), -1) << p.toString();
    }

    // Press and release.
    publishAll (-20.0f);
    display.mouseDown (SyntheticMouse::eventAt (display, x, 100, SyntheticMouse::leftButton()));
    EXPECT_EQ (display.getAuditionBand(), 11);
    EXPECT_EQ (processor.auditionBand.load(), 11);
    display.mouseUp (SyntheticMouse::eventAt (display, x, 100, SyntheticMouse::rightButton()));
    EXPECT_EQ (processor.auditionBand.load(), 11); // a right release does not end it
    display.mouseUp (SyntheticMouse::eventAt (display, x, 100, SyntheticMouse::leftButton()));
    EXPECT_EQ (display.getAuditionBand(), -1);
    EXPECT_EQ (processor.auditionBand.load(), -1);

    float levels[62];
    processor.getBandLevels (levels, 31);
    EXPECT_FLOAT_EQ (levels[11], -20.0f); // a release leaves the band analysis alone

    // The middle button auditions too; leaving the display ends it and resets the analysis
    // with the processor's own band count.
    processor.setNumBands (62);
    publishAll (-20.0f);
    display.mouseDown (SyntheticMouse::eventAt (display, centreX (3), 100, juce::ModifierKeys (juce::ModifierKeys::middleButtonModifier)));
    EXPECT_EQ (processor.auditionBand.load(), 3);
    display.mouseExit (SyntheticMouse::eventAt (display, 900, 100, {}));
    EXPECT_EQ (display.getAuditionBand(), -1);
    EXPECT_EQ (processor.auditionBand.load(), -1);
    EXPECT_EQ (processor.getNumBands(), 62);
    processor.getBandLevels (levels, 62);
    EXPECT_FLOAT_EQ (levels[3], -120.0f);

    // Leaving without an audition leaves the analysis alone.
    publishAll (-20.0f);
    display.mouseExit (SyntheticMouse::eventAt (display, 900, 100, {}));
    processor.getBandLevels (levels, 62);
    EXPECT_FLOAT_EQ (levels[3], -20.0f);
}

TEST_F (SpectrumFixture, HoverFollowsThePlotOnly)
{
    display.mouseMove (SyntheticMouse::eventAt (display, centreX (5), 100, {}));
    EXPECT_EQ (display.hoverBand, 5);
    EXPECT_FLOAT_EQ (display.hoverX, (float) centreX (5));

    display.mouseMove (SyntheticMouse::eventAt (display, centreX (5), 230, {}));
    EXPECT_EQ (display.hoverBand, -1);
    display.mouseMove (SyntheticMouse::eventAt (display, 834, 222, {})); // both edges inclusive
    EXPECT_EQ (display.hoverBand, 30);
    display.mouseMove (SyntheticMouse::eventAt (display, 835, 222, {}));
    EXPECT_EQ (display.hoverBand, -1);

    display.mouseMove (SyntheticMouse::eventAt (display, centreX (5), 100, {}));
    display.mouseExit (SyntheticMouse::eventAt (display, 900, 100, {}));
    EXPECT_EQ (display.hoverBand, -1);
}

//==============================================================================
TEST (SpectrumReadout, FrequencyAndLevelTexts)
{
    struct Case { float hz; const char* text; };
    const Case cases[] = {
        { 1000.0f, "1 kHz" }, { 1250.0f, "1.25 kHz" }, { 12500.0f, "12.50 kHz" }, { 22400.0f, "22.40 kHz" },
        { 20000.0f, "20 kHz" }, { 63.0f, "63 Hz" }, { 31.5f, "31 Hz" }, { 22.4f, "22 Hz" }, { 20.0f, "20 Hz" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (SpectrumDisplayVorn::frequencyText (c.hz), juce::String (c.text)) << c.hz;

    EXPECT_EQ (SpectrumDisplayVorn::readoutText (1250.0f, 0, -12.3f, 0.0f), juce::String ("1.25 kHz  |  -12.3 dB"));
    EXPECT_EQ (SpectrumDisplayVorn::readoutText (1250.0f, 2, -12.3f, 0.0f), juce::String ("1.25 kHz  |  -12.3 dB"));
    EXPECT_EQ (SpectrumDisplayVorn::readoutText (1000.0f, 3, -12.3f, -20.1f), juce::String ("1 kHz  M:-12.3  S:-20.1 dB"));
}

TEST_F (SpectrumFixture, HoverReadoutShowsTheBandUnderThePointer)
{
    publishBand (18, -12.3f);
    tick (60);
    display.mouseMove (SyntheticMouse::eventAt (display, centreX (18), 100, {}));
    OffscreenRender::render (display);
    EXPECT_EQ (display.tooltipText, juce::String ("1.25 kHz  |  -12.3 dB"));
    EXPECT_EQ (display.tooltipBand, 18);
    EXPECT_GT (display.tooltipWidth, 14.0f);

    // Mode 3 form.
    processor.setAnalysisMode (3);
    display.setAnalysisMode (3);
    publishBand (17, -12.3f, -20.1f);
    tick (60);
    display.mouseMove (SyntheticMouse::eventAt (display, centreX (17), 100, {}));
    OffscreenRender::render (display);
    EXPECT_EQ (display.tooltipText, juce::String ("1 kHz  M:-12.3  S:-20.1 dB"));

    // 62 bands: the 22,400 Hz band is labelled "22k" but reads 22.40 kHz; 31.5 Hz reads 31 Hz.
    processor.setNumBands (62);
    display.setNumBands (62);
    display.setAnalysisMode (0);
    EXPECT_STREQ (SpectrumDisplayVorn::bandLabelsFor (62)[61], "22k");
    display.mouseMove (SyntheticMouse::eventAt (display, 834, 100, {})); // the plot's right edge
    EXPECT_EQ (display.hoverBand, 61);
    OffscreenRender::render (display);
    EXPECT_TRUE (display.tooltipText.startsWith ("22.40 kHz")) << display.tooltipText;
    display.mouseMove (SyntheticMouse::eventAt (display, centreX (4), 100, {}));
    OffscreenRender::render (display);
    EXPECT_TRUE (display.tooltipText.startsWith ("31 Hz")) << display.tooltipText;
}

TEST_F (SpectrumFixture, ReadoutRefreshesEveryThirtyTicksWhileHovering)
{
    display.mouseMove (SyntheticMouse::eventAt (display, centreX (8), 100, {}));
    OffscreenRender::render (display);
    EXPECT_EQ (display.tooltipText, juce::String ("125 Hz  |  -120.0 dB"));

    publishBand (8, -40.0f);
    tick (29);
    EXPECT_FALSE (display.tooltipRefresh);
    OffscreenRender::render (display);
    EXPECT_EQ (display.tooltipText, juce::String ("125 Hz  |  -120.0 dB")); // cached
    tick();
    EXPECT_TRUE (display.tooltipRefresh);
    EXPECT_EQ (display.hoverTicks, 0);
    OffscreenRender::render (display);
    EXPECT_FALSE (display.tooltipRefresh);
    EXPECT_EQ (display.tooltipText, juce::String ("125 Hz  |  -40.0 dB"));

    // Moving to another band rebuilds at once.
    display.mouseMove (SyntheticMouse::eventAt (display, centreX (9), 100, {}));
    EXPECT_EQ (display.hoverTicks, 0);
    OffscreenRender::render (display);
    EXPECT_TRUE (display.tooltipText.startsWith ("160 Hz")) << display.tooltipText;
}

TEST_F (SpectrumFixture, ReadoutBoxFlipsLeftNearTheRightEdge)
{
    const int x = centreX (29);
    display.mouseMove (SyntheticMouse::eventAt (display, x, 100, {}));
    auto image = OffscreenRender::render (display);
    ASSERT_GT (x + 10 + display.tooltipWidth, 838 - 4);
    const int insideLeftBox = x - 13; // just inside the box's right end, past its text
    EXPECT_EQ (argbAt (image, insideLeftBox, 31), readoutBoxFill.getARGB());
    // The cursor line.
    EXPECT_NE (argbAt (image, x, 150), displayBackground.getARGB());

    const int xl = centreX (3);
    display.mouseMove (SyntheticMouse::eventAt (display, xl, 100, {}));
    image = OffscreenRender::render (display);
    const int insideRightBox = xl + 10 + (int) display.tooltipWidth - 3;
    EXPECT_EQ (argbAt (image, insideRightBox, 31), readoutBoxFill.getARGB());
}

TEST_F (SpectrumFixture, HoverBandBeyondANewBandCountShowsNoReadout)
{
    processor.setNumBands (62);
    display.setNumBands (62);
    const int x = centreX (50);
    display.mouseMove (SyntheticMouse::eventAt (display, x, 100, {}));
    ASSERT_EQ (display.hoverBand, 50);

    processor.setNumBands (31);
    display.setNumBands (31);
    const auto image = OffscreenRender::render (display);
    EXPECT_EQ (display.tooltipBand, -1);
    tick (40);
    EXPECT_FALSE (display.tooltipRefresh);
    EXPECT_EQ (display.hoverTicks, 0);
    // No cursor either: the column shows the plain plot.
    EXPECT_EQ (argbAt (image, x, 150), displayBackground.getARGB());
}

//==============================================================================
TEST_F (SpectrumFixture, TinySizesPaintNothingOrStaySafe)
{
    const juce::Point<int> sizes[] = { { 0, 0 }, { 5, 5 }, { 9, 9 }, { 10, 10 }, { 9, 300 }, { 300, 9 },
                                       { 10, 300 }, { 300, 10 }, { 40, 40 }, { 60, 70 } };
    processor.setAnalysisMode (3);
    display.setAnalysisMode (3);
    publishAll (-1.0f, -3.0f);

    for (int count : { 15, 31, 62 })
    {
        processor.setNumBands (count);
        display.setNumBands (count);
        publishAll (0.0f, -3.0f);
        for (auto s : sizes)
        {
            SCOPED_TRACE (s.toString() + " " + juce::String (count));
            layout (s.x, s.y);
            tick (3);
            display.mouseMove (SyntheticMouse::eventAt (display, s.x / 2, s.y / 2, {}));
            display.mouseDown (SyntheticMouse::eventAt (display, s.x / 2, s.y / 2, SyntheticMouse::leftButton()));
            const auto image = OffscreenRender::render (display);
            display.mouseExit (SyntheticMouse::eventAt (display, s.x + 5, s.y / 2, {}));

            const bool tooSmall = s.x < 10 || s.y < 10;
            if (tooSmall)
            {
                EXPECT_FALSE (display.backgroundReady);
                EXPECT_EQ (argbAt (image, 0, 0), 0u);
            }
            else
            {
                EXPECT_TRUE (display.backgroundReady);
                EXPECT_NE (argbAt (image, 0, 0), 0u);
            }
            display.invalidateBackground();
        }
    }
}
