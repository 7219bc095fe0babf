// Behaviour the multiband correlator and the panorama share: the band under the mouse,
// audition by press and release, the hover read-out and painting at any size.
#include "displays/BandAxis.h"
#include "displays/BandReadout.h"
#include "displays/MultibandCorrDisplay.h"
#include "displays/MultipanoramaDisplay.h"
#include "editor/Palette.h"
#include "processor/DspMath.h"
#include "support/BandDisplayHarness.h"
#include "support/OffscreenRender.h"
#include "support/RepaintCounter.h"
#include "support/SyntheticMouse.h"
#include "support/TextRecorder.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

using namespace BandDisplayHarness;

namespace
{
    // Plot geometry the tests assume for MultibandCorrDisplay. centreX uses it to find where each
    // band sits, so it must change whenever the display's own layout does. Otherwise the
    // band-selection tests aim at the wrong x.
    struct CorrelatorLayout
    {
        using Display = MultibandCorrDisplay;
        // The left margin scales with width within 18 to 32 px. At 300 px wide, 0.042 × 300 = 12.6
        // is raised to 18. At 1000 px, 42 is cut to 32.
        static float plotX (float w) { return DspMath::clampTo (0.042f * w, 18.0f, 32.0f); }
        // Leaves 4 px on the right. For example, 300 − 18 − 4 = 278 px of plot.
        static float plotW (float w) { return w - plotX (w) - 4.0f; }
        static float plotH (float h) { return h - 26.0f; }
    };

    // Plot geometry the tests assume for MultipanoramaDisplay, used the same way as the
    // correlator's.
    struct PanoramaLayout
    {
        using Display = MultipanoramaDisplay;
        // At 300 px, 0.038 × 300 = 11.4 is raised to 16. At 1000 px, 38 is cut to 28.
        static float plotX (float w) { return DspMath::clampTo (0.038f * w, 16.0f, 28.0f); }
        // Leaves 24 px on the right. For example, 1000 − 28 − 24 = 948 px of plot.
        static float plotW (float w) { return w - plotX (w) - 24.0f; }
        static float plotH (float h) { return h - 24.0f; }
    };

    // Joins a gtest fixture with the harness that supplies this->display and this->processor. Each
    // typed test then runs once against each layout's display.
    template <typename Layout>
    struct BandDisplayTest : ::testing::Test, DisplayOnProcessor<typename Layout::Display>
    {
        // Reads the display's current width on every call, so it follows any setSize or setBounds
        // a test makes first.
        float centreX (int band) const
        {
            const float w = (float) this->display.getWidth();
            return (float) bandCentreX (this->processor, band, Layout::plotX (w), Layout::plotW (w));
        }

        // Presses and releases are sent at y = 100, inside the plot, so the band is picked by x
        // alone.
        void press (float x, juce::ModifierKeys mods) { this->display.mouseDown (SyntheticMouse::eventAt (this->display, x, 100.0f, mods)); }
        void release (float x, juce::ModifierKeys mods) { this->display.mouseUp (SyntheticMouse::eventAt (this->display, x, 100.0f, mods)); }
    };

    using Layouts = ::testing::Types<CorrelatorLayout, PanoramaLayout>;
    TYPED_TEST_SUITE (BandDisplayTest, Layouts);
}

// Non-positive counts give zero bands but still point at the 31-band table, so the centres pointer
// is never left dangling. Counts from 32 to 61 fall back to 31 bands, and counts of 62 and above
// are capped at 62.
TEST (BandAxis, NoBandCountIndexesPastItsTable)
{
    struct Case { int numBands; int count; const float* table; };
    const Case cases[] = {
        { INT_MIN, 0, BandLayout::bandCentres31 }, { -5, 0, BandLayout::bandCentres31 }, { 0, 0, BandLayout::bandCentres31 },
        { 1, 1, BandLayout::bandCentres31 }, { 15, 15, BandLayout::bandCentres15 }, { 31, 31, BandLayout::bandCentres31 },
        { 40, 31, BandLayout::bandCentres31 }, { 61, 31, BandLayout::bandCentres31 }, { 62, 62, BandLayout::bandCentres62 },
        { 63, 62, BandLayout::bandCentres62 }, { 1000, 62, BandLayout::bandCentres62 }, { INT_MAX, 62, BandLayout::bandCentres62 },
    };
    for (const auto& c : cases)
    {
        const auto bands = BandAxis::bandsFor (c.numBands);
        EXPECT_EQ (bands.count, c.count) << c.numBands;
        EXPECT_EQ (bands.centres, c.table) << c.numBands;
    }
}

TEST (BandReadout, FrequencyTexts)
{
    struct Case { float hz; const char* text; };
    // The cases show the pattern. From 1 kHz up, whole kilohertz print bare and others get two
    // decimals. Below 1 kHz the hertz are truncated, so 31.5 gives "31 Hz".
    const Case cases[] = { { 1000.0f, "1 kHz" },     { 1120.0f, "1.12 kHz" }, { 1250.0f, "1.25 kHz" }, { 1600.0f, "1.60 kHz" },
                           { 2000.0f, "2 kHz" },     { 2500.0f, "2.50 kHz" }, { 12500.0f, "12.50 kHz" }, { 16000.0f, "16 kHz" },
                           { 22400.0f, "22.40 kHz" }, { 999.0f, "999 Hz" },   { 31.5f, "31 Hz" },      { 22.4f, "22 Hz" } };
    for (const auto& c : cases)
        EXPECT_EQ (BandReadout::frequencyText (c.hz), juce::String (c.text)) << c.hz;
}

// Runs every count at a narrow and a wide width, so both clamped ends of each margin are used.
TYPED_TEST (BandDisplayTest, EachBandCentreSelectsItsBandAtEveryCount)
{
    for (const int count : { 15, 31, 62 })
    {
        this->processor.setNumBands (count);
        for (const int width : { 300, 1000 })
        {
            this->display.setSize (width, 300);
            for (int band = 0; band < count; ++band)
            {
                const int expected = band == 61 ? 60 : band; // 22.4 kHz sits on the 20 kHz band's x
                EXPECT_EQ (this->display.bandAtX (this->centreX (band)), expected) << count << " bands, band " << band;
            }
            // Points left of the plot clamp to band 0. Points right of it clamp to the last
            // selectable band, which for 62 bands is 60, not 61.
            EXPECT_EQ (this->display.bandAtX (-100.0f), 0);
            EXPECT_EQ (this->display.bandAtX ((float) width + 100.0f), count == 62 ? 60 : count - 1);
        }
    }
}

TYPED_TEST (BandDisplayTest, TheHighestBandOf62IsNeverSelected)
{
    this->processor.setNumBands (62);
    // Sweeps in quarter-pixel steps, including points outside the plot, so no rounding at any x
    // can land on band 61.
    for (float x = -20.0f; x < 420.0f; x += 0.25f)
        ASSERT_NE (this->display.bandAtX (x), 61) << x;
}

// The band is chosen on press. Both the display and the processor report it, and −1 stands for no
// audition.
TYPED_TEST (BandDisplayTest, PressAuditionsTheNearestBandUntilRelease)
{
    auto& p = this->processor;
    this->press (this->centreX (17), SyntheticMouse::leftButton());
    EXPECT_EQ (this->display.getAuditionBand(), 17);
    EXPECT_EQ (p.auditionBand.load(), 17);

    // Dragging keeps the band chosen at the press.
    this->display.mouseDrag (SyntheticMouse::eventAt (this->display, this->centreX (3), 100.0f, SyntheticMouse::leftButton()));
    EXPECT_EQ (p.auditionBand.load(), 17);

    // Releasing the right button does not end it; releasing the pressed button does.
    this->release (this->centreX (17), SyntheticMouse::rightButton());
    EXPECT_EQ (p.auditionBand.load(), 17);
    this->release (this->centreX (17), SyntheticMouse::leftButton());
    EXPECT_EQ (this->display.getAuditionBand(), -1);
    EXPECT_EQ (p.auditionBand.load(), -1);

    // A press in the left margin or the title strip auditions band 0.
    this->display.mouseDown (SyntheticMouse::eventAt (this->display, 2.0f, 5.0f, SyntheticMouse::leftButton()));
    // An x of 2 px lies left of both layouts' smallest margins (16 and 18 px), so the nearest band
    // is 0 in either display.
    EXPECT_EQ (p.auditionBand.load(), 0);
}

TYPED_TEST (BandDisplayTest, RightPressStartsNoAudition)
{
    this->press (this->centreX (10), SyntheticMouse::rightButton());
    EXPECT_EQ (this->display.getAuditionBand(), -1);
    EXPECT_EQ (this->processor.auditionBand.load(), -1);
}

// The exit event still carries the left button. Leaving must end the audition without a release
// and clear the hover band as well.
TYPED_TEST (BandDisplayTest, LeavingEndsTheAuditionAndTheHover)
{
    this->display.mouseMove (SyntheticMouse::eventAt (this->display, this->centreX (5), 100.0f, {}));
    EXPECT_EQ (this->display.getHoverBand(), 5);
    this->press (this->centreX (5), SyntheticMouse::leftButton());
    this->display.mouseExit (SyntheticMouse::eventAt (this->display, 500.0f, 100.0f, SyntheticMouse::leftButton()));
    EXPECT_EQ (this->display.getAuditionBand(), -1);
    EXPECT_EQ (this->processor.auditionBand.load(), -1);
    EXPECT_EQ (this->display.getHoverBand(), -1);
}

// The second move stays within band 5 but changes y. It must not add repaints, so movement inside
// a band costs nothing.
TYPED_TEST (BandDisplayTest, RepaintsOnlyWhenTheHoverBandChanges)
{
    auto& counter = RepaintCounter::attachTo (this->display);
    this->display.mouseMove (SyntheticMouse::eventAt (this->display, this->centreX (5), 100.0f, {}));
    const int afterFirst = counter.count;
    EXPECT_GT (afterFirst, 0);
    this->display.mouseMove (SyntheticMouse::eventAt (this->display, this->centreX (5) + 1.0f, 150.0f, {}));
    EXPECT_EQ (counter.count, afterFirst);
    this->display.mouseMove (SyntheticMouse::eventAt (this->display, this->centreX (6), 150.0f, {}));
    EXPECT_GT (counter.count, afterFirst);
}

TYPED_TEST (BandDisplayTest, ReadoutBoxFollowsTheMouseAndFlipsAtTheRightEdge)
{
    const auto boxFill = readoutBoxFill.getARGB();
    // Samples row 26 for the read-out box's fill colour.
    const auto boxPixel = [&] (const juce::Image& image, int x) { return image.getPixelAt (x, 26).getARGB() == boxFill; };

    const int nearX = (int) this->centreX (10);
    this->display.mouseMove (SyntheticMouse::eventAt (this->display, (float) nearX, 100.0f, {}));
    auto image = OffscreenRender::render (this->display);
    // Away from the edge, the box is drawn to the right of the pointer, so 11 px right is inside
    // it and 11 px left is not.
    EXPECT_TRUE (boxPixel (image, nearX + 11));
    EXPECT_FALSE (boxPixel (image, nearX - 11));

    const int edgeX = this->display.getWidth() - 10;
    this->display.mouseMove (SyntheticMouse::eventAt (this->display, (float) edgeX, 100.0f, {}));
    image = OffscreenRender::render (this->display);
    // Ten pixels from the right edge, the box flips to the pointer's left.
    EXPECT_TRUE (boxPixel (image, edgeX - 11));
    EXPECT_FALSE (boxPixel (image, edgeX + 5));

    this->display.mouseExit (SyntheticMouse::eventAt (this->display, 500.0f, 100.0f, {}));
    image = OffscreenRender::render (this->display);
    // Once the mouse has left, no box remains anywhere.
    EXPECT_FALSE (boxPixel (image, edgeX - 11));
}

// In the narrow slots (78 to 130 px) a read-out that would stand left of the pointer reaches
// past the display's left edge wherever the pointer is less than the box's width from it: the
// box stays inside, with its frequency whole, at every band the pointer can reach.
TYPED_TEST (BandDisplayTest, ReadoutStaysWholeInsideNarrowDisplays)
{
    for (const int count : { 15, 31, 62 })
    {
        this->processor.setNumBands (count);
        for (const auto size : { juce::Point<int> (78, 122), juce::Point<int> (88, 140), juce::Point<int> (99, 243),
                                 juce::Point<int> (110, 210), juce::Point<int> (120, 928), juce::Point<int> (130, 300) })
        {
            this->display.setBounds (0, 0, size.x, size.y);
            // Steps 3 px at a time over the whole width, so every reachable band is hovered at
            // each count and size.
            for (int x = 0; x < size.x; x += 3)
            {
                this->display.mouseMove (SyntheticMouse::eventAt (this->display, (float) x, 100.0f, {}));
                // The expected text comes from the hover band's own centre, so the search below
                // finds the read-out rather than some other label.
                const auto hz = BandAxis::bandsFor (count).centres[this->display.getHoverBand()];
                const auto frequency = BandReadout::frequencyText (hz);
                const auto recording = TextRecorder::record (this->display);
                const auto* readout = recording.find (frequency);
                ASSERT_NE (readout, nullptr) << count << " bands, " << size.x << " x " << size.y << ", pointer at " << x << "\n"
                                             << recording.describe();
                // The glyph ink must sit at least 1 px inside the display. This catches a box that
                // is clipped or shifted off the edge.
                EXPECT_TRUE (this->display.getLocalBounds().toFloat().reduced (1.0f).contains (readout->ink))
                    << count << " bands, " << size.x << " x " << size.y << ", pointer at " << x << ": "
                    << TextRecorder::Recording::describe (*readout);
            }
        }
    }
}

TYPED_TEST (BandDisplayTest, AnySizePaintsSafelyAndBelowTenPaintsNothing)
{
    // Band 3 and band 4 take opposite extreme balances, and band 5 has zero correlation. Drawing
    // therefore reaches its extreme positions.
    auto levels = filled (-6.0f), correlations = filled (-1.0f), balances = filled (0.0f);
    balances[3] = -1.0f;
    balances[4] = 1.0f;
    correlations[5] = 0.0f;
    publish (this->processor, levels, correlations, balances);

    for (const int count : { 15, 62 })
    {
        this->processor.setNumBands (count);
        // The widths and heights straddle 10 px and the margins both layouts subtract from height.
        // The plot height can be zero or negative there.
        for (const int w : { 0, 1, 9, 10, 12, 30 })
            for (const int h : { 0, 1, 9, 10, 12, 16, 23, 24, 26, 30 })
            {
                this->display.setBounds (0, 0, w, h);
                // The hover and the press use y = 0 and mid-width, so both work even when the
                // display has no size.
                this->display.mouseMove (SyntheticMouse::eventAt (this->display, (float) w * 0.5f, 0.0f, {}));
                this->press ((float) w * 0.5f, SyntheticMouse::leftButton());
                // Three timer ticks let the published values reach the painted state before
                // rendering.
                for (int tick = 0; tick < 3; ++tick)
                    this->display.timerCallback();

                // Renders into a fixed 40 × 40 image, so any stray ink outside a tiny display
                // would still be caught.
                const auto image = OffscreenRender::render (this->display, 40, 40);
                bool anyPainted = false;
                for (int y = 0; y < 40; ++y)
                    for (int x = 0; x < 40; ++x)
                        anyPainted = anyPainted || image.getPixelAt (x, y).getAlpha() != 0;
                EXPECT_EQ (anyPainted, w >= 10 && h >= 10) << w << " x " << h;
                // Releasing ends the audition, so the next size starts with a fresh press.
                this->release ((float) w * 0.5f, SyntheticMouse::leftButton());
            }
    }
}

// Band 50 exists only at 62 bands. After shrinking to 15, the hover and audition indices still
// point at 50 and must paint no read-out box.
TYPED_TEST (BandDisplayTest, StaleBandIndicesDrawNothingAfterTheCountShrinks)
{
    this->processor.setNumBands (62);
    const float x = this->centreX (50);
    this->press (x, SyntheticMouse::leftButton());
    this->display.mouseMove (SyntheticMouse::eventAt (this->display, x, 100.0f, {}));
    EXPECT_EQ (OffscreenRender::render (this->display).getPixelAt ((int) x + 11, 26).getARGB(), readoutBoxFill.getARGB());

    this->processor.setNumBands (15);
    EXPECT_NE (OffscreenRender::render (this->display).getPixelAt ((int) x + 11, 26).getARGB(), readoutBoxFill.getARGB());
}
