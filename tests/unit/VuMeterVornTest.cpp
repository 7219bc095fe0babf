/*
 * Unit tests for the VU meter display: they drive a real processor with constant-level blocks,
 * then check the meter's smoothed fields, text formatting, mouse handling and painted pixels.
 * MeterBench pairs a processor, a driver and a meter. Each tick pushes one 128-sample block
 * through the processor and then calls the meter's update once, and tests read the meter's public
 * state directly between ticks. Geometry recomputes the bar layout from the size alone, so pixel
 * probes do not depend on the component's own arithmetic. ChannelView lets one test body run once
 * per channel through pointers to members.
 */
#include "displays/VuMeterVorn.h"
#include "editor/Palette.h"
#include "processor/DspMath.h"
#include "processor/VornAudioProcessor.h"
#include "support/MeterDisplayTestKit.h"
#include "support/ProcessorDriver.h"

#include "support/OffscreenRender.h"
#include "support/ProcessorTestAccess.h"
#include "support/RepaintCounter.h"
#include "support/SyntheticMouse.h"
#include "support/TextRecorder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    using namespace MeterDisplayTestKit;

    // Exact colours that rendered pixels are compared against, so they must match what the
    // component paints.
    const juce::Colour trough { 0xFF0A1A1A };
    const juce::Colour ledLit { 0xFFFF1010 };
    const juce::Colour clipText { 0xFFFF3030 };

    // The smallest amplitude whose published peak reading is at least dB.
    float amplitudeReading (float dB)
    {
        // Starts from the exact inverse of 20·log10, then walks float by float, since after
        // rounding the first guess may read just above or just below dB.
        float a = std::pow (10.0f, dB / 20.0f);
        while (DspMath::gainToDecibels (a) < dB)
            a = std::nextafter (a, 2.0f);
        // Stepping down while the next smaller float still reads at least dB leaves the lowest
        // float that reaches dB, so a test can compare the stored reading with EXPECT_EQ.
        while (DspMath::gainToDecibels (std::nextafter (a, 0.0f)) >= dB)
            a = std::nextafter (a, 0.0f);
        return a;
    }

    // The bar layout, worked out independently from the component.
    struct Geometry
    {
        // All in component pixels. u is a peak bar's width and rmsW an RMS bar's width. The x
        // fields are the left edges of the four bars in left-RMS, left-peak, right-peak, right-RMS
        // order, and bottom is the meter's bottom edge, top 16 plus meterH.
        float w, h, meterH, bottom, u, rmsW, xRmsL, xPeakL, xPeakR, xRmsR;

        // At 110 x 210: meterH 154, bottom 170, u ≈ 33.10, rmsW ≈ 14.90, xPeakL ≈ 19.40, xPeakR =
        // 57.5, xRmsR ≈ 92.10. The gaps 3 + 1.5 + 5 + 1.5 and the widths 2.9u add up to w - 3, so
        // the right RMS bar ends 3 px from the edge.
        Geometry (int width, int height)
            : w ((float) width), h ((float) height), meterH (h - 56.0f), bottom (h - 40.0f),
              u ((w - 14.0f) / 2.9f), rmsW (0.45f * u), xRmsL (3.0f), xPeakL (rmsW + 4.5f),
              xPeakR (xPeakL + u + 5.0f), xRmsR (xPeakR + u + 1.5f) {}

        // Maps +6 dB to the top at 16 and -60 dB to 16 + meterH, clamping outside that range; at
        // 110 x 210, 0 dB lands on row 30 and -30 dB on row 100.
        float y (float dB) const { return 16.0f + meterH * DspMath::clampTo ((dB - 6.0f) / -66.0f, 0.0f, 1.0f); }
        // Truncated bar centres: columns 35 and 74 at width 110.
        int peakCentreL() const { return (int) (xPeakL + u / 2.0f); }
        int peakCentreR() const { return (int) (xPeakR + u / 2.0f); }
        // Strips 12 px under the meter's bottom, 13 px tall; at 110 x 210 they are (21, 182, 31,
        // 13) and (57, 182, 31, 13).
        juce::Rectangle<int> peakReadoutL() const { return { 21, (int) bottom + 12, (int) (xPeakL + u - 21.0f), 13 }; }
        juce::Rectangle<int> peakReadoutR() const { return { (int) xPeakR, (int) bottom + 12, (int) (xRmsR + rmsW - xPeakR - 18.0f), 13 }; }
    };

    // A processor fed 128-sample DC blocks (one meter publication each) and a meter that
    // takes one display tick per block.
    struct MeterBench
    {
        static constexpr int width = 110, height = 210;
        // Far below both -10 dB and the -0.1 dB clip threshold, so quiet ticks renew neither hold
        // nor clip.
        static constexpr float quiet = 0.01f; // -40 dBFS

        VornAudioProcessor processor;
        // The block size matches the 128 passed to prepareToPlay below.
        ProcessorDriver driver { processor, 128 };
        VuMeterVorn meter { processor };

        MeterBench()
        {
            // Must run before any driver.run, so the driver always plays into a prepared
            // processor.
            processor.prepareToPlay (48000.0, 128);
            meter.setSize (width, height);
        }

        // Each tick is one constant block followed by one update, so every count of ticks in the
        // tests is a count of blocks.
        void tick (float left, float right, int ticks = 1)
        {
            for (int i = 0; i < ticks; ++i)
            {
                // The sample index is ignored; every sample of the block gets the same value.
                driver.run (128, [=] (long long, float& l, float& r) { l = left; r = right; });
                meter.update();
            }
        }
    };

    // Pointers to the meter's per-channel fields, read as m.*ch.peak, so one body checks both
    // sides; left picks which input carries the test signal.
    struct ChannelView
    {
        const char* name;
        float VuMeterVorn::*peak;
        float VuMeterVorn::*hold;
        int VuMeterVorn::*holdTicks;
        float VuMeterVorn::*clip;
        bool left;
    };

    const ChannelView channels[] = {
        { "left", &VuMeterVorn::peakL, &VuMeterVorn::holdL, &VuMeterVorn::holdTicksL, &VuMeterVorn::clipL, true },
        { "right", &VuMeterVorn::peakR, &VuMeterVorn::holdR, &VuMeterVorn::holdTicksR, &VuMeterVorn::clipR, false },
    };
}

TEST (VuMeterVorn, FormatsAndScale)
{
    struct Case { float v; bool clip; const char* level; const char* peak; };
    // At -59 both read-outs show "--" even with clip set, so the placeholder wins over CLIP.
    // -58.95 is shown as -59.0, and -0.05 is shown as -0.1.
    const Case cases[] = {
        { -120.0f, false, "--", "--" },   { -59.0f, true, "--", "--" },     { -58.95f, true, "-59.0", "CLIP" },
        { -12.34f, false, "-12.3", "-12.3" }, { -0.05f, true, "-0.1", "CLIP" }, { 3.0f, false, "3.0", "3.0" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (VuMeterVorn::formatLevel (c.v), c.level) << c.v;
        EXPECT_EQ (VuMeterVorn::formatPeak (c.v, c.clip), c.peak) << c.v;
    }

    // levelToY takes level, top and height. 6 dB and above pin to the top, and -60 and below pin
    // to top + height. -27 dB lies halfway through the 66 dB span and gives 16 + 77 = 93.
    EXPECT_FLOAT_EQ (VuMeterVorn::levelToY (6.0f, 16.0f, 154.0f), 16.0f);
    EXPECT_FLOAT_EQ (VuMeterVorn::levelToY (12.0f, 16.0f, 154.0f), 16.0f);
    EXPECT_FLOAT_EQ (VuMeterVorn::levelToY (-60.0f, 16.0f, 154.0f), 170.0f);
    EXPECT_FLOAT_EQ (VuMeterVorn::levelToY (-120.0f, 16.0f, 154.0f), 170.0f);
    EXPECT_FLOAT_EQ (VuMeterVorn::levelToY (-27.0f, 16.0f, 154.0f), 93.0f);
}

// Instant rise, 0.04 fall, hold for 120 ticks then -0.06 per tick; the other channel stays put.
TEST (VuMeterVorn, PeakAndHoldBallistics)
{
    // The exact float the meter should store for this burst, so the checks below can compare
    // without tolerance.
    const float loud = amplitudeReading (-10.0f);
    const float loudDb = DspMath::gainToDecibels (loud);

    for (const auto& ch : channels)
    {
        SCOPED_TRACE (ch.name);
        MeterBench bench;
        auto& m = bench.meter;
        const auto feed = [&] (float a, int ticks = 1) { bench.tick (ch.left ? a : MeterBench::quiet, ch.left ? MeterBench::quiet : a, ticks); };

        // Five quiet ticks settle the peak at -40 before the burst.
        feed (MeterBench::quiet, 5);
        EXPECT_NEAR (m.*ch.peak, -40.0f, 1e-4f);

        feed (loud);
        EXPECT_EQ (m.*ch.peak, loudDb);
        EXPECT_EQ (m.*ch.hold, loudDb);
        EXPECT_EQ (m.*ch.holdTicks, 120);
        // The burst leaves the other channel at -40.
        EXPECT_NEAR (ch.left ? m.peakR : m.peakL, -40.0f, 1e-4f);

        feed (MeterBench::quiet);
        // A falling peak moves 0.04 of the way toward the reading: -10 + (-40 + 10) · 0.04 =
        // -11.2.
        EXPECT_NEAR (m.*ch.peak, -11.2f, 1e-3f);

        // The first quiet tick already counted down once, so 119 more take holdTicks from 120 to 0
        // while hold stays put.
        feed (MeterBench::quiet, 119);
        EXPECT_EQ (m.*ch.hold, loudDb);
        EXPECT_EQ (m.*ch.holdTicks, 0);

        feed (MeterBench::quiet);
        // Only after the counter is spent does hold sink, 0.06 dB per tick.
        EXPECT_NEAR (m.*ch.hold, loudDb - 0.06f, 1e-4f);
        feed (MeterBench::quiet);
        EXPECT_NEAR (m.*ch.hold, loudDb - 0.12f, 1e-4f);
    }
}

TEST (VuMeterVorn, SteadyLevelKeepsItsHold)
{
    MeterBench bench;
    const float a = amplitudeReading (-10.0f);
    // 300 ticks run well past the 120-tick hold, yet the count stays full, so an equal reading
    // keeps renewing it.
    bench.tick (a, a, 300);
    EXPECT_EQ (bench.meter.holdL, DspMath::gainToDecibels (a));
    EXPECT_EQ (bench.meter.holdTicksL, 120);
    EXPECT_EQ (bench.meter.holdTicksR, 120);
}

// A reading of -0.1 dBFS lights the clip indicator at 2.0; it stays lit for the 120 ticks
// after the last clipping reading and is 0 on the 121st. Just below -0.1 it does not light.
TEST (VuMeterVorn, ClipIndicatorThresholdAndDuration)
{
    const float atThreshold = amplitudeReading (-0.1f);
    const float belowThreshold = std::nextafter (atThreshold, 0.0f);
    // The pair straddles -0.1 dB by one float, so the threshold is tested exactly.
    ASSERT_GE (DspMath::gainToDecibels (atThreshold), -0.1f);
    ASSERT_LT (DspMath::gainToDecibels (belowThreshold), -0.1f);

    for (const auto& ch : channels)
    {
        SCOPED_TRACE (ch.name);
        MeterBench bench;
        auto& m = bench.meter;
        const auto feed = [&] (float a, int ticks = 1) { bench.tick (ch.left ? a : MeterBench::quiet, ch.left ? MeterBench::quiet : a, ticks); };

        feed (belowThreshold);
        EXPECT_EQ (m.*ch.clip, 0.0f);

        feed (atThreshold);
        EXPECT_EQ (m.*ch.clip, 2.0f);
        EXPECT_EQ (ch.left ? m.clipR : m.clipL, 0.0f);

        feed (belowThreshold); // falling, not renewed
        // The indicator falls 1/60 per tick, and 2.0 / (1/60) is 120 ticks.
        EXPECT_FLOAT_EQ (m.*ch.clip, 2.0f - 1.0f / 60.0f);

        for (int tick = 2; tick <= 120; ++tick)
        {
            feed (MeterBench::quiet);
            ASSERT_GT (m.*ch.clip, 0.0f) << "tick " << tick;
        }
        feed (MeterBench::quiet);
        EXPECT_EQ (m.*ch.clip, 0.0f);
    }
}

// RMS and the slow read-out values move at their own factors; the readings' hold values
// are not used.
TEST (VuMeterVorn, RmsAndSlowValues)
{
    // Never prepared: readings are published straight into the processor and no audio runs.
    VornAudioProcessor processor;
    VuMeterVorn m (processor);

    LevelReadings level;
    // The hold fields are 3 dB so that, if the meter used them, the hold checks below would see 3
    // instead of the peak.
    level.peakL = -6.0f;  level.rmsL = -20.0f; level.holdL = 3.0f;
    level.peakR = -30.0f; level.rmsR = -50.0f; level.holdR = 3.0f;
    ProcessorTestAccess::publishReadings (processor, level, {});
    m.update();

    // RMS starts at -120 and moves 0.04 of the gap: -120 + 100 · 0.04 = -116 on the left, and -120
    // + 70 · 0.04 = -117.2 on the right.
    EXPECT_FLOAT_EQ (m.rmsL, -116.0f);
    EXPECT_FLOAT_EQ (m.rmsR, -117.2f);
    // The slow RMS follows the already smoothed RMS at 0.009 of its gap, (-116 + 120) · 0.009.
    EXPECT_FLOAT_EQ (m.slowRmsL, -120.0f + 4.0f * 0.009f);
    // A rising peak is taken at once by peak, slowPeak and hold.
    EXPECT_FLOAT_EQ (m.slowPeakL, -6.0f);
    EXPECT_FLOAT_EQ (m.slowPeakR, -30.0f);
    EXPECT_FLOAT_EQ (m.holdL, -6.0f);
    EXPECT_FLOAT_EQ (m.holdR, -30.0f);

    level.peakL = -30.0f;
    ProcessorTestAccess::publishReadings (processor, level, {});
    m.update();
    // -6 + (-30 + 6) · 0.04 = -6.96.
    EXPECT_FLOAT_EQ (m.peakL, -6.96f);
    // slowPeak falls 0.003 of its gap to the smoothed peak: (-6.96 + 6) · 0.003.
    EXPECT_FLOAT_EQ (m.slowPeakL, -6.0f - 0.96f * 0.003f);
    // -116 + (-20 + 116) · 0.04 = -112.16.
    EXPECT_FLOAT_EQ (m.rmsL, -116.0f + 96.0f * 0.04f);
}

// While the audio thread holds the meter results a tick changes nothing and repaints nothing.
TEST (VuMeterVorn, HeldMeterLockSkipsTheTick)
{
    MeterBench bench;
    auto& m = bench.meter;
    auto& repaints = RepaintCounter::attachTo (m);

    // Full scale on the left lights clipL at 2.0, so its later decay can be seen.
    bench.tick (1.0f, 0.5f);
    EXPECT_EQ (repaints.count, 1);
    const float peak = m.peakL, rms = m.rmsL, slow = m.slowRmsR, clip = m.clipL, hold = m.holdR;
    const int holdTicks = m.holdTicksL;

    auto& lock = ProcessorTestAccess::meterLock (bench.processor);
    // Holding the meter lock from the test keeps the processor from publishing and the meter from
    // taking its tick.
    ASSERT_TRUE (lock.tryTake());
    bench.driver.run (128, [] (long long, float& l, float& r) { l = r = 0.001f; }); // publication skipped
    for (int i = 0; i < 3; ++i)
        m.update();
    EXPECT_EQ (repaints.count, 1);
    EXPECT_EQ (m.peakL, peak);
    EXPECT_EQ (m.rmsL, rms);
    EXPECT_EQ (m.slowRmsR, slow);
    EXPECT_EQ (m.clipL, clip);
    EXPECT_EQ (m.holdR, hold);
    EXPECT_EQ (m.holdTicksL, holdTicks);
    lock.release();

    // After release, ticks resume: one more repaint, and the clip indicator drops below 2.0.
    bench.tick (0.001f, 0.001f);
    EXPECT_EQ (repaints.count, 2);
    EXPECT_LT (m.clipL, clip);
}

TEST (VuMeterVorn, ResetReturnsToRest)
{
    MeterBench bench;
    auto& m = bench.meter;
    // Ten loud ticks first move every field off its rest value.
    bench.tick (1.0f, 1.0f, 10);
    auto& repaints = RepaintCounter::attachTo (m);

    m.reset();
    EXPECT_EQ (repaints.count, 1);
    for (float v : { m.peakL, m.peakR, m.rmsL, m.rmsR, m.holdL, m.holdR, m.slowPeakL, m.slowPeakR, m.slowRmsL, m.slowRmsR })
        EXPECT_EQ (v, -120.0f);
    for (float v : { m.clipL, m.clipR })
        EXPECT_EQ (v, 0.0f);
    EXPECT_EQ (m.holdTicksL, 0);
    EXPECT_EQ (m.holdTicksR, 0);
}

// A press in the strip above the meter clears the clip LED of its own half only.
TEST (VuMeterVorn, PressInLedStripClearsOneClip)
{
    struct Case { float x, y; bool clearsLeft, clearsRight; };
    const float centre = MeterBench::width / 2.0f;
    // At width 110 the centre is 55, so x 54.5 is in the left half and 55.5 in the right. The LED
    // strip lies above row 16, so presses at y 16 or lower clear nothing.
    const Case cases[] = {
        { centre - 0.5f, 15.0f, true, false },  { 2.0f, 0.0f, true, false },
        { centre + 0.5f, 15.0f, false, true },  { (float) MeterBench::width - 2.0f, 9.0f, false, true },
        { centre - 20.0f, 16.0f, false, false }, { centre + 20.0f, 100.0f, false, false },
    };

    for (const auto& c : cases)
    {
        MeterBench bench;
        auto& m = bench.meter;
        // Full scale on both sides lights both clips at 2.0.
        bench.tick (1.0f, 1.0f);
        auto& repaints = RepaintCounter::attachTo (m);

        m.mouseDown (SyntheticMouse::eventAt (m, c.x, c.y, SyntheticMouse::leftButton()));
        EXPECT_EQ (m.clipL, c.clearsLeft ? 0.0f : 2.0f) << c.x << ", " << c.y;
        EXPECT_EQ (m.clipR, c.clearsRight ? 0.0f : 2.0f) << c.x << ", " << c.y;
        // A press that clears nothing must not repaint.
        EXPECT_EQ (repaints.count, (c.clearsLeft || c.clearsRight) ? 1 : 0);
    }
}

TEST (VuMeterVorn, PaintsRestState)
{
    MeterBench bench;
    const Geometry geo (MeterBench::width, MeterBench::height);
    const auto image = OffscreenRender::render (bench.meter);

    // x 10 lies inside the left RMS bar, which runs from 3 to about 17.9, and row 150 is well
    // inside the meter span 16 to 170.
    EXPECT_EQ (image.getPixelAt (10, 150), trough);                       // left RMS trough
    EXPECT_EQ (image.getPixelAt ((int) geo.xRmsR + 5, 150), trough);      // right RMS trough
    EXPECT_EQ (image.getPixelAt (geo.peakCentreL(), 150), displayBackground); // peak bars have no trough
    EXPECT_EQ (image.getPixelAt (geo.peakCentreR(), 60), displayBackground);
    // Row 9 is in the LED strip above the meter's top at 16.
    EXPECT_EQ (image.getPixelAt (geo.peakCentreL(), 9), trough);          // LEDs dark
    EXPECT_EQ (image.getPixelAt (geo.peakCentreR(), 9), trough);
    EXPECT_EQ (image.getPixelAt (0, 100), Palette::outline);              // frame

    // No hold marker anywhere in the peak columns.
    const juce::Rectangle<int> peakColumns ((int) geo.xPeakL, 16, (int) (geo.xRmsR - geo.xPeakL), (int) geo.meterH);
    // The hold marker is drawn in the accent colour at alpha byte 230, and at rest none of it may
    // appear.
    EXPECT_EQ (countTints (image, peakColumns, withAlphaByte (Palette::accent, 230), displayBackground), 0);

    // "--" read-outs in the bright text colour, nothing red.
    EXPECT_GT (countTints (image, geo.peakReadoutL(), Palette::textBright.withAlpha (0.92f), displayBackground), 0);
    EXPECT_EQ (countTints (image, geo.peakReadoutL(), clipText, displayBackground), 0);
}

TEST (VuMeterVorn, PaintsBarsHoldLedsAndClipReadout)
{
    MeterBench bench;
    const Geometry geo (MeterBench::width, MeterBench::height);
    // amplitudeReading(-30) makes the right side read -30 dB, so its bar top falls at row 100.
    bench.tick (1.0f, amplitudeReading (-30.0f)); // left at 0 dBFS clips, right at -30 does not
    auto image = OffscreenRender::render (bench.meter);

    // The left bar is lit from the bottom up to 0 dB, the right one up to -30 dB.
    EXPECT_NE (image.getPixelAt (geo.peakCentreL(), 150), displayBackground);
    // y(0) is 30, so row 33 is just inside the lit part and row 20 lies above it.
    EXPECT_NE (image.getPixelAt (geo.peakCentreL(), (int) geo.y (0.0f) + 3), displayBackground);
    EXPECT_EQ (image.getPixelAt (geo.peakCentreL(), 20), displayBackground);
    EXPECT_NE (image.getPixelAt (geo.peakCentreR(), (int) geo.y (-30.0f) + 3), displayBackground);
    // Row 94 is six rows above the -30 dB top.
    EXPECT_EQ (image.getPixelAt (geo.peakCentreR(), (int) geo.y (-30.0f) - 6), displayBackground);

    // Hold markers cover the pixel row just above each level.
    for (const auto& [x, dB] : { std::pair { geo.peakCentreL(), 0.0f }, std::pair { geo.peakCentreR(), -30.0f } })
    {
        // At this size the markers sit on rows 29 and 99.
        const auto marker = image.getPixelAt (x, (int) geo.y (dB) - 1);
        EXPECT_GT (marker.getGreen(), 200) << dB;
        EXPECT_LT (marker.getRed(), 60) << dB;
    }

    EXPECT_EQ (image.getPixelAt (geo.peakCentreL(), 9), ledLit);
    EXPECT_EQ (image.getPixelAt (geo.peakCentreR(), 9), trough);

    // The clipping side's read-out shows red CLIP text; the other side shows its number in bright
    // text.
    EXPECT_GT (countTints (image, geo.peakReadoutL(), clipText, displayBackground), 10);
    EXPECT_EQ (countTints (image, geo.peakReadoutR(), clipText, displayBackground), 0);
    EXPECT_GT (countTints (image, geo.peakReadoutR(), Palette::textBright.withAlpha (0.92f), displayBackground), 10);

    // Once the indicator has run down the left read-out is a number again, and the LED is dark.
    bench.tick (MeterBench::quiet, MeterBench::quiet, 121);
    // 121 quiet ticks run the indicator from 2.0 down to 0.
    ASSERT_EQ (bench.meter.clipL, 0.0f);
    image = OffscreenRender::render (bench.meter);
    EXPECT_EQ (countTints (image, geo.peakReadoutL(), clipText, displayBackground), 0);
    EXPECT_GT (countTints (image, geo.peakReadoutL(), Palette::textBright.withAlpha (0.92f), displayBackground), 10);
    EXPECT_EQ (image.getPixelAt (geo.peakCentreL(), 9), trough);
}

// The "RMS" caption is centred on the gap between the peak bars but wider than the 5 px gap,
// so the word shows in full.
TEST (VuMeterVorn, RmsCaptionShowsAroundTheGap)
{
    for (const auto& [w, h] : { std::pair { 110, 210 }, std::pair { 160, 300 } })
    {
        MeterBench bench;
        bench.meter.setSize (w, h);
        const Geometry geo (w, h);
        const auto image = OffscreenRender::render (bench.meter);

        const int rowY = (int) geo.bottom + 2;
        // At width 110 the gap spans 52.5 to 57.5, so the probe boxes end at 52 and start at 58;
        // ink in both boxes means the caption overhangs the gap.
        const int gapLeft = (int) (geo.xPeakL + geo.u), gapRight = (int) std::ceil (geo.xPeakR);
        const auto accent = withAlphaByte (Palette::accent, 140);
        const int leftOfGap = countTints (image, { gapLeft - 12, rowY, 12, 9 }, accent, displayBackground);
        const int rightOfGap = countTints (image, { gapRight, rowY, 12, 9 }, accent, displayBackground);
        EXPECT_GT (leftOfGap, 2) << w;
        EXPECT_GT (rightOfGap, 2) << w;
    }
}

TEST (VuMeterVorn, PaintsAtTinySizes)
{
    MeterBench bench;
    bench.tick (1.0f, 1.0f, 3);
    // 14 x 56 is where u and meterH reach zero, and 13 x 55 makes both negative; the others cover
    // empty, single-pixel and lopsided sizes.
    for (const auto& [w, h] : { std::pair { 0, 0 }, { 1, 1 }, { 5, 5 }, { 13, 55 }, { 14, 56 }, { 20, 60 }, { 40, 30 }, { 300, 20 }, { 6, 400 } })
    {
        bench.meter.setSize (w, h);
        const auto image = OffscreenRender::render (bench.meter);
        // A 0 x 0 meter is expected to render one pixel wide.
        EXPECT_EQ (image.getWidth(), std::max (1, w));
    }
}

// The read-outs at the VU meter's slot widths of the three editor sizes: every value is drawn
// whole (the same characters and the same ink width as the string rendered alone in its font)
// and inside the frame.
TEST (VuMeterVorn, ReadoutsShowWholeValuesAtEverySlotWidth)
{
    // The reference is the text laid out alone at the same font height and measured by its glyph
    // outline.
    const auto inkWidthAlone = [] (const juce::String& text, float fontHeight)
    {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (uiTypeface (fontHeight), text, 0.0f, 0.0f);
        juce::Path outline;
        glyphs.createPath (outline);
        return outline.getBounds().getWidth();
    };

    for (const auto& [w, h] : { std::pair { 78, 122 }, std::pair { 99, 243 }, std::pair { 120, 928 } })
    {
        for (const bool swapped : { false, true })
        {
            MeterBench bench;
            bench.meter.setSize (w, h);
            // Swapping puts each value on both sides, so a value cut short in one channel's slot
            // fails either way.
            const float left = swapped ? -44.8f : -10.1f, right = swapped ? -10.1f : -44.8f;
            // Set directly, bypassing the ballistics, so the read-outs must show exactly these two
            // values.
            bench.meter.slowRmsL = bench.meter.slowPeakL = left;
            bench.meter.slowRmsR = bench.meter.slowPeakR = right;

            const auto recording = TextRecorder::record (bench.meter);
            SCOPED_TRACE ((juce::String (w) + " x " + juce::String (h) + "\n" + recording.describe()).toStdString());

            int readouts = 0;
            for (auto& t : recording.texts)
            {
                if (! t.text.containsAnyOf ("0123456789."))
                    continue;
                // Scale labels contain digits too and are skipped by their exact text.
                if (t.text == "0" || t.text == "-6" || t.text == "-18" || t.text == "-36" || t.text == "-54")
                    continue; // the scale

                ++readouts;
                EXPECT_TRUE (t.text == "-10.1" || t.text == "-44.8") << "\"" << t.text << "\"";
                // Within half a pixel of the lone rendering, so no characters are dropped or
                // squeezed.
                EXPECT_NEAR (t.ink.getWidth(), inkWidthAlone (t.text, t.height), 0.5f) << t.text;
                EXPECT_TRUE (bench.meter.getLocalBounds().toFloat().reduced (0.75f).contains (t.ink)) << t.text;
            }
            // Two read-outs per channel, from the slow RMS and slow peak fields.
            EXPECT_EQ (readouts, 4);
        }
    }
}
