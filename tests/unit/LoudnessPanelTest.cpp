/*
 * Tests the loudness panel's static colour and text helpers, how update() smooths the processor's
 * published loudness readings into the panel's displayed fields, and how painting lays out and
 * colours the integrated block, the five readout rows and the two dividers. PanelBench pairs a
 * processor with a panel, and each tick publishes readings through test access before calling
 * update(). RowGeometry works out the expected row boxes from the width and height alone. The
 * paint tests render the panel offscreen, or record where its text lands, and check the ink
 * against those boxes.
 */
#include "displays/LoudnessPanel.h"
#include "editor/Palette.h"
#include "processor/DspMath.h"
#include "processor/VornAudioProcessor.h"
#include "support/MeterDisplayTestKit.h"
#include "support/ProcessorDriver.h"

#include "support/OffscreenRender.h"
#include "support/ProcessorTestAccess.h"
#include "support/RepaintCounter.h"
#include "support/TextRecorder.h"

#include <gtest/gtest.h>

namespace
{
    using namespace MeterDisplayTestKit;

    const juce::Colour hot { 0xFFFF1500 };
    const juce::Colour warm { 0xFFFFD200 };

    // Builds one set of readings, defaulting the true peaks to the -120 floor and the range to 0
    // so callers can set only what they test.
    LoudnessReadings loudnessOf (float momentary, float shortTerm, float integrated,
                                 float truePeakL = -120.0f, float truePeakR = -120.0f, float range = 0.0f)
    {
        LoudnessReadings r;
        r.momentary = momentary;
        r.shortTerm = shortTerm;
        r.integrated = integrated;
        r.truePeakL = truePeakL;
        r.truePeakR = truePeakR;
        r.loudnessRange = range;
        return r;
    }

    struct PanelBench
    {
        VornAudioProcessor processor;
        LoudnessPanel panel { processor };

        // Publishing has to come first, because update() reads whatever the processor last
        // published.
        void tick (const LoudnessReadings& readings)
        {
            ProcessorTestAccess::publishReadings (processor, {}, readings);
            panel.update();
        }
    };

    // The row boxes, worked out independently from the component.
    struct RowGeometry
    {
        float bigH, rowH, captionW;
        float rowTops[5];
        float dividers[2];

        // Worked at 110 x 210: bigH = clamp ((210 - 19) * 0.36 = 68.76, 28, 52) = 52; rowH = max
        // ((210 - 73 - 4) / 5, 10) = 26.6; captionW = clamp (38.5, 22, 36) = 36; the first row
        // starts at 52 + 21 = 73.
        RowGeometry (int width, int height)
        {
            bigH = DspMath::clampTo ((height - 19.0f) * 0.36f, 28.0f, 52.0f);
            rowH = std::max ((height - (bigH + 21.0f) - 4.0f) / 5.0f, 10.0f);
            captionW = DspMath::clampTo (width * 0.35f, 22.0f, 36.0f);

            float y = bigH + 21.0f;
            int row = 0, divider = 0;
            // Two rows, a divider, one row, a divider, two rows, giving the groups M and S, LRA,
            // then TP L and TP R. Each row advances y by rowH + 1 and each divider by 3, so at 110
            // x 210 the dividers fall at 128.2 and 158.8.
            for (const char step : { 'r', 'r', 'd', 'r', 'd', 'r', 'r' })
            {
                if (step == 'r') { rowTops[row++] = y; y += rowH + 1.0f; }
                else             { dividers[divider++] = y; y += 3.0f; }
            }
        }

        // Starts where the caption column ends and stops 3 px short of the right edge, truncating
        // to whole pixels; at 110 x 210, row 0 is (36, 73, 71, 26).
        juce::Rectangle<int> valueBox (int row, int width) const
        {
            return { (int) captionW, (int) rowTops[row], width - (int) captionW - 3, (int) rowH };
        }

        juce::Rectangle<int> captionBox (int row) const { return { 2, (int) rowTops[row], (int) captionW, (int) rowH }; }
    };
}

// Each threshold is tested at the boundary and 0.01 below it, so all comparisons are inclusive.
// Loudness reads hot at -9 and above, warm down to -14, accent down to -23, and caption below
// that. True peak reads hot at -1 and above, warm down to -3, and accent below that, including the
// -120 floor.
TEST (LoudnessPanel, ColoursAndFormats)
{
    struct ColourCase { float v; juce::Colour loudness; juce::Colour peak; };
    const ColourCase colours[] = {
        { 0.0f, hot, hot },              { -9.0f, hot, Palette::accent }, { -9.01f, warm, Palette::accent },
        { -1.0f, hot, hot },             { -1.01f, hot, warm },       { -3.0f, hot, warm },
        { -3.01f, hot, Palette::accent }, { -14.0f, warm, Palette::accent }, { -14.01f, Palette::accent, Palette::accent },
        { -23.0f, Palette::accent, Palette::accent }, { -23.1f, Palette::caption, Palette::accent },
        { -120.0f, Palette::caption, Palette::accent },
    };
    for (const auto& c : colours)
    {
        EXPECT_EQ (LoudnessPanel::loudnessColour (c.v), c.loudness) << c.v;
        EXPECT_EQ (LoudnessPanel::truePeakColour (c.v), c.peak) << c.v;
    }

    // Values at -119 and below read "---". Above that they show one decimal, rounded (-14.26 gives
    // "-14.3"), and positive values carry no plus sign.
    struct FormatCase { float v; const char* text; };
    const FormatCase formats[] = { { -120.0f, "---" }, { -119.0f, "---" }, { -118.9f, "-118.9" },
                                   { -23.04f, "-23.0" }, { -14.26f, "-14.3" }, { 2.0f, "2.0" } };
    for (const auto& f : formats)
        EXPECT_EQ (LoudnessPanel::formatLufs (f.v), f.text) << f.v;
}

// Integrated: instant rise, 0.002 fall; momentary 0.015 and short-term 0.006 both ways once
// a programme runs (leaving rest they rise with their readings); the range is held at 0
// from below; the sample peaks are taken unchanged.
TEST (LoudnessPanel, UpdateSmoothing)
{
    PanelBench bench;
    auto& p = bench.panel;

    // Starting from rest, the momentary and short-term values take the first reading outright, and
    // a range of -1 is held at 0.
    bench.tick (loudnessOf (-20.0f, -20.0f, -30.0f, -6.5f, -0.5f, -1.0f));
    EXPECT_FLOAT_EQ (p.integratedDisplay, -30.0f);
    EXPECT_FLOAT_EQ (p.momentarySmoothed, -20.0f);
    EXPECT_FLOAT_EQ (p.shortTermSmoothed, -20.0f);
    EXPECT_EQ (p.truePeakL, -6.5f);
    EXPECT_EQ (p.truePeakR, -0.5f);
    EXPECT_EQ (p.loudnessRange, 0.0f);

    bench.tick (loudnessOf (-30.0f, -30.0f, -20.0f, -7.0f, -1.0f, 4.25f));
    EXPECT_FLOAT_EQ (p.integratedDisplay, -20.0f);
    // Both values fall by their rate times the 10 dB gap: the momentary value goes to -20.15 and
    // the short-term value to -20.06.
    EXPECT_FLOAT_EQ (p.momentarySmoothed, -20.0f - 10.0f * 0.015f);
    EXPECT_FLOAT_EQ (p.shortTermSmoothed, -20.0f - 10.0f * 0.006f);
    EXPECT_EQ (p.loudnessRange, 4.25f);
    EXPECT_EQ (p.truePeakL, -7.0f);

    // Rising again within the programme glides too.
    const float momentary = p.momentarySmoothed, shortTerm = p.shortTermSmoothed;
    bench.tick (loudnessOf (-10.0f, -10.0f, -20.0f));
    EXPECT_FLOAT_EQ (p.momentarySmoothed, momentary + (-10.0f - momentary) * 0.015f);
    EXPECT_FLOAT_EQ (p.shortTermSmoothed, shortTerm + (-10.0f - shortTerm) * 0.006f);

    bench.tick (loudnessOf (-120.0f, -120.0f, -30.0f));
    // Falling from -20 toward -30 moves 0.002 of the 10 dB gap, giving -20.02.
    EXPECT_NEAR (p.integratedDisplay, -20.02f, 1e-5f);
    EXPECT_EQ (p.truePeakL, -120.0f);

    // Repeated falling readings approach the target without overshooting it.
    for (int i = 0; i < 2000; ++i)
        bench.tick (loudnessOf (-120.0f, -120.0f, -30.0f));
    // After about 2000 more ticks the gap is about 10 * 0.998^2001, or roughly 0.18 dB, which puts
    // the value near -29.8.
    EXPECT_LT (p.integratedDisplay, -28.0f);
    EXPECT_GT (p.integratedDisplay, -30.0f);
}

// The sample peaks come from the processor's own level meters.
TEST (LoudnessPanel, FollowsPublishedSamplePeaks)
{
    VornAudioProcessor processor;
    processor.prepareToPlay (48000.0, 128);
    LoudnessPanel panel (processor);
    ProcessorDriver driver { processor, 128 };

    // One 128-sample run of constant input. The right channel is negative, so this also checks
    // that the peak is measured by magnitude.
    driver.run (128, [] (long long, float& l, float& r) { l = 0.5f; r = -0.1f; });
    panel.update();
    // 20 log10 (0.5) is -6.02 and 20 log10 (0.1) is -20.
    EXPECT_NEAR (panel.truePeakL, -6.02f, 0.01f);
    EXPECT_NEAR (panel.truePeakR, -20.0f, 0.01f);
}

TEST (LoudnessPanel, HeldMeterLockSkipsTheTick)
{
    PanelBench bench;
    auto& p = bench.panel;
    p.setSize (110, 210);
    auto& repaints = RepaintCounter::attachTo (p);

    bench.tick (loudnessOf (-10.0f, -12.0f, -14.0f, -2.0f, -3.0f, 5.0f));
    EXPECT_EQ (repaints.count, 1);
    const float momentary = p.momentarySmoothed, shortTerm = p.shortTermSmoothed, integrated = p.integratedDisplay;

    // New readings are published first, so the skipped updates below really had something to pick
    // up.
    ProcessorTestAccess::publishReadings (bench.processor, {}, loudnessOf (-5.0f, -5.0f, -5.0f, 0.0f, 0.0f, 9.0f));
    auto& lock = ProcessorTestAccess::meterLock (bench.processor);
    // The test cannot go on unless it holds the lock itself, so a failure here stops it.
    ASSERT_TRUE (lock.tryTake());
    for (int i = 0; i < 3; ++i)
        p.update();
    // While the lock is held, update() neither repaints nor changes any field.
    EXPECT_EQ (repaints.count, 1);
    EXPECT_EQ (p.momentarySmoothed, momentary);
    EXPECT_EQ (p.shortTermSmoothed, shortTerm);
    EXPECT_EQ (p.integratedDisplay, integrated);
    EXPECT_EQ (p.truePeakL, -2.0f);
    EXPECT_EQ (p.loudnessRange, 5.0f);
    lock.release();

    p.update();
    EXPECT_EQ (repaints.count, 2);
    // After release, a single update takes the waiting readings: the integrated value jumps
    // straight up to -5 and the range shows 9.
    EXPECT_EQ (p.integratedDisplay, -5.0f);
    EXPECT_EQ (p.loudnessRange, 9.0f);
}

TEST (LoudnessPanel, RowGeometryAtDefaultSlot)
{
    const RowGeometry geo (110, 210);
    // These match the worked values in the RowGeometry constructor at this size.
    EXPECT_FLOAT_EQ (geo.bigH, 52.0f);
    EXPECT_FLOAT_EQ (geo.rowTops[0], 73.0f);
    EXPECT_FLOAT_EQ (geo.rowH, 26.6f);
    EXPECT_FLOAT_EQ (geo.captionW, 36.0f);

    // The panel draws each row's caption and value within the rows worked out above.
    PanelBench bench;
    bench.panel.setSize (110, 210);
    bench.tick (loudnessOf (-10.0f, -12.0f, -14.0f, -2.0f, -3.0f, 5.0f));
    const auto recording = TextRecorder::record (bench.panel);
    const char* captions[] = { "M", "S", "LRA", "TP L", "TP R" };
    for (int row = 0; row < 5; ++row)
    {
        const auto* caption = recording.find (captions[row]);
        ASSERT_NE (caption, nullptr) << captions[row] << "\n" << recording.describe();
        const auto box = geo.captionBox (row).toFloat();
        // A caption must sit within 3 px of its row's vertical centre, start no more than half a
        // pixel left of its box, and end before the value box begins (with 1 px of slack).
        EXPECT_NEAR (caption->ink.getCentreY(), box.getCentreY(), 3.0f) << captions[row] << " centred in its row";
        EXPECT_GE (caption->ink.getX(), box.getX() - 0.5f) << captions[row];
        EXPECT_LT (caption->ink.getRight(), (float) geo.valueBox (row, 110).getX() + 1.0f) << captions[row];
    }
}

// Each row's value sits in its own box, in its own colour; the captions in the caption
// colour; dividers between the groups; the integrated block tinted by the value.
TEST (LoudnessPanel, PaintsRowsBlockAndDividers)
{
    for (const auto& [w, h] : { std::pair { 110, 210 }, std::pair { 99, 243 } })
    {
        SCOPED_TRACE (juce::String (w) + "x" + juce::String (h));
        PanelBench bench;
        auto& p = bench.panel;
        p.setSize (w, h);
        const RowGeometry geo (w, h);

        // The fields are set directly, bypassing update()'s smoothing, so the colour each value is
        // painted in is known exactly.
        p.momentarySmoothed = -8.0f;   // hot
        p.shortTermSmoothed = -12.0f;  // warm
        p.loudnessRange = 6.0f;        // accent
        p.truePeakL = -2.0f;           // warm
        p.truePeakR = -0.5f;           // hot
        p.integratedDisplay = -12.0f;  // warm
        const auto image = OffscreenRender::render (p);

        const juce::Colour rowColours[] = { hot, warm, Palette::accent, warm, hot };
        // For each row, a colour that must not appear in its value box, which catches a value
        // drawn with a neighbouring row's colour.
        const juce::Colour otherColours[] = { warm, hot, hot, hot, warm };
        for (int row = 0; row < 5; ++row)
        {
            const auto box = geo.valueBox (row, w);
            EXPECT_GT (countTints (image, box, rowColours[row], displayBackground), 8) << "row " << row;
            EXPECT_EQ (countTints (image, box, otherColours[row], displayBackground), 0) << "row " << row;
            // Captions are drawn in the caption colour at alpha 140.
            EXPECT_GT (countTints (image, geo.captionBox (row), withAlphaByte (Palette::caption, 140), displayBackground), 2)
                << "row " << row;
        }

        // Dividers run from x 4 to W - 4.
        for (const float y : geo.dividers)
        {
            // Each divider has ink at mid-width but none at x 2, which is left of where it starts.
            EXPECT_NE (image.getPixelAt (w / 2, (int) y), displayBackground) << y;
            EXPECT_EQ (image.getPixelAt (2, (int) y), displayBackground) << y;
        }

        // The integrated block: tinted by the value's colour, the value itself in that colour.
        const auto tint = displayBackground.overlaidWith (withAlphaByte (warm, 15));
        // Samples x 3, 3 px above y 17 + bigH, which lies inside the block's tint and clear of its
        // digits.
        const auto blockPixel = image.getPixelAt (3, 17 + (int) geo.bigH - 3);
        EXPECT_NEAR (blockPixel.getRed(), tint.getRed(), 1);
        EXPECT_NEAR (blockPixel.getGreen(), tint.getGreen(), 1);
        EXPECT_NEAR (blockPixel.getBlue(), tint.getBlue(), 1);
        // The band the large digits fall in: from 0.32 of bigH below y 17, and 28 px high.
        const juce::Rectangle<int> valueBox (0, (int) (17 + geo.bigH * 0.32f), w - 3, 28);
        EXPECT_GT (countTints (image, valueBox, warm, tint), 20);

        // Header strip and frame.
        EXPECT_EQ (image.getPixelAt (w - 3, 5), readoutBoxFill);
        EXPECT_EQ (image.getPixelAt (0, h / 2), Palette::outline);
    }
}

// At rest every value reads "---": the integrated block and "M", "S" in the caption colour,
// "TP L", "TP R" in the accent.
TEST (LoudnessPanel, PaintsRestState)
{
    PanelBench bench;
    auto& p = bench.panel;
    p.setSize (110, 210);
    const RowGeometry geo (110, 210);
    // No tick is run, so the panel paints its initial, at-rest values.
    const auto image = OffscreenRender::render (p);

    const auto tint = displayBackground.overlaidWith (withAlphaByte (Palette::caption, 15));
    // At 110 x 210, 17 + bigH - 3 = 66, the same spot the block test samples; at rest the tint
    // uses the caption colour, and only green is compared.
    EXPECT_NEAR (image.getPixelAt (3, 66).getGreen(), tint.getGreen(), 1);

    const juce::Colour rowColours[] = { Palette::caption, Palette::caption, Palette::accent, Palette::accent, Palette::accent };
    for (int row = 0; row < 5; ++row)
        EXPECT_GT (countTints (image, geo.valueBox (row, 110), rowColours[row], displayBackground), 4) << "row " << row;
}

// A range below 0.05 LU reads a bare "---"; from 0.05 on, the value and " LU".
TEST (LoudnessPanel, RangeBelowFiveHundredthsReadsDashes)
{
    PanelBench bench;
    auto& p = bench.panel;
    p.setSize (110, 210);
    const RowGeometry geo (110, 210);
    const auto lraBox = geo.valueBox (2, 110);

    const auto inkFor = [&] (float range)
    {
        // All other readings are at rest, so only the LRA text changes between renders; each
        // render is clipped to the LRA value box.
        bench.tick (loudnessOf (-120.0f, -120.0f, -120.0f, -120.0f, -120.0f, range));
        return OffscreenRender::render (p).getClippedImage (lraBox);
    };

    const auto none = inkFor (0.0f);
    const auto below = inkFor (0.04f);
    const auto shown = inkFor (0.05f);
    const auto negative = inkFor (-3.0f);
    // The last tick published -3, so a negative range is held at 0.
    EXPECT_EQ (p.loudnessRange, 0.0f);

    const auto sameImage = [] (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    };

    // A range of 0.04 and a range of -3 both draw exactly what 0 draws.
    EXPECT_TRUE (sameImage (none, below));
    EXPECT_TRUE (sameImage (none, negative));
    const int dashesStart = leftmostInk (none, none.getBounds(), displayBackground);
    const int valueStart = leftmostInk (shown, shown.getBounds(), displayBackground);
    // There has to be dash ink to measure against, or the comparison below means nothing.
    ASSERT_GE (dashesStart, 0);
    EXPECT_LT (valueStart, dashesStart - 5); // "0.1 LU" is wider than "---"
}

TEST (LoudnessPanel, PaintsAtTinySizes)
{
    PanelBench bench;
    bench.tick (loudnessOf (-10.0f, -12.0f, -14.0f, -2.0f, -3.0f, 5.0f));
    // The sizes include zero and ones smaller than the layout's minimum row and block heights.
    // Each must paint, and even a zero-height panel yields an image at least 1 pixel high.
    for (const auto& [w, h] : { std::pair { 0, 0 }, { 1, 1 }, { 3, 3 }, { 8, 16 }, { 20, 40 }, { 300, 12 }, { 4, 300 } })
    {
        bench.panel.setSize (w, h);
        const auto image = OffscreenRender::render (bench.panel);
        EXPECT_EQ (image.getHeight(), std::max (1, h));
    }
}

// "LUFS" stands clear of the large integrated digits, with visible space between their inks,
// at the panel's slot sizes of the three editor sizes.
TEST (LoudnessPanel, UnitStandsClearOfTheIntegratedDigits)
{
    for (const auto& [w, h] : { std::pair { 110, 210 }, std::pair { 99, 243 }, std::pair { 88, 140 },
                                std::pair { 78, 122 }, std::pair { 482, 122 }, std::pair { 130, 300 } })
    {
        // -120 reads "---", so the dashes are checked as well as real digits.
        for (const float integrated : { -12.2f, -45.8f, -8.0f, -120.0f })
        {
            PanelBench bench;
            bench.panel.setSize (w, h);
            bench.panel.integratedDisplay = integrated;

            const auto recording = TextRecorder::record (bench.panel);
            SCOPED_TRACE ((juce::String (w) + " x " + juce::String (h) + "\n" + recording.describe()).toStdString());
            const auto* digits = recording.find (LoudnessPanel::formatLufs (integrated));
            const auto* unit = recording.find ("LUFS");
            ASSERT_NE (digits, nullptr);
            ASSERT_NE (unit, nullptr);

            const auto gap = [] (const juce::Rectangle<float>& a, const juce::Rectangle<float>& b)
            {
                // The largest of the four signed separations is positive when the two boxes are
                // apart on at least one axis; the test needs at least 2 px.
                return std::max ({ a.getY() - b.getBottom(), b.getY() - a.getBottom(), a.getX() - b.getRight(), b.getX() - a.getRight() });
            };
            EXPECT_GE (gap (digits->ink, unit->ink), 2.0f);
        }
    }
}
