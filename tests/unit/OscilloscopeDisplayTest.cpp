#include "displays/OscilloscopeDisplay.h"
#include "support/MusicLikeSignal.h"
#include "support/OffscreenRender.h"
#include "support/ProcessorDriver.h"
#include "support/ProcessorTestAccess.h"
#include "support/RepaintCounter.h"
#include "support/ScopeTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace
{
    // 100 Hz at 44.1 kHz: 441 samples per period, exactly 0 at every period start.
    constexpr int period = 441;
    constexpr long long fedSamples = 4196; // newest sample is mid-period, not at a crossing

    float leftAt (long long i)
    {
        return 0.8f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * (double) (i % period) / period);
    }

    float rightAt (long long i) { return 0.5f * leftAt (i); }

    // 400 x 228: plot from x 6, 390 wide; centre line y 118, full scale 92 px away.
    constexpr int width = 400, height = 228;
    constexpr float centre = 118.0f, fullScalePx = 92.0f;

    // Row of the brightest trace pixel (by green) in a column of the plot.
    int traceRow (const juce::Image& image, int x)
    {
        int best = -1, bestGreen = -1;
        for (int y = 18; y < height - 10; ++y)
        {
            const int green = image.getPixelAt (x, y).getGreen();
            if (green > bestGreen)
            {
                bestGreen = green;
                best = y;
            }
        }
        return best;
    }

    int columnOfSample (int i, int n) { return (int) (6.0f + 390.0f * (float) i / (float) (n - 1)); }

    struct ScopeFixture : ::testing::Test
    {
        ScopeFixture()
        {
            processor.prepareToPlay (44100.0, 512);
            ProcessorDriver { processor }.run (fedSamples, [] (long long i, float& l, float& r)
            {
                l = leftAt (i);
                r = rightAt (i);
            });
            scope.setSize (width, height);
        }

        VornAudioProcessor processor;
        OscilloscopeDisplay scope { processor };
    };
}

TEST_F (ScopeFixture, TriggerStartsOnTheRisingZeroCrossing)
{
    ASSERT_TRUE (scope.isTriggerOn());
    ASSERT_TRUE (scope.refresh());
    ASSERT_EQ (scope.getShownCount(), 512);

    const float* shown = scope.getShownLeft();
    EXPECT_EQ (shown[0], 0.0f);
    EXPECT_GT (shown[1], 0.0f);
    for (int i = 0; i < 512; ++i)
    {
        ASSERT_EQ (shown[i], leftAt (i)) << i;
        ASSERT_EQ (scope.getShownRight()[i], rightAt (i)) << i;
    }

    // Painted: a quarter period in, the left trace peaks at +0.8; three quarters in, at -0.8.
    const auto image = OffscreenRender::render (scope);
    EXPECT_NEAR (traceRow (image, columnOfSample (110, 512)), centre - 0.8f * fullScalePx, 2.0f);
    EXPECT_NEAR (traceRow (image, columnOfSample (331, 512)), centre + 0.8f * fullScalePx, 2.0f);
    EXPECT_NEAR (traceRow (image, columnOfSample (2, 512)), centre - fullScalePx * leftAt (2), 2.0f);

    // A still picture asks for no further repaint.
    EXPECT_FALSE (scope.refresh());
}

TEST_F (ScopeFixture, TrigOffShowsTheNewestSamples)
{
    auto* trig = ScopeTestHelpers::findChild<juce::TextButton> (scope);
    ASSERT_NE (trig, nullptr);
    EXPECT_EQ (trig->getButtonText(), "TRIG");

    ScopeTestHelpers::click (*trig);
    ASSERT_FALSE (scope.isTriggerOn());

    scope.windowSamples = 300;
    scope.refresh();
    ASSERT_EQ (scope.getShownCount(), 300);
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ (scope.getShownLeft()[i], leftAt (fedSamples - 300 + i)) << i;

    ScopeTestHelpers::click (*trig);
    EXPECT_TRUE (scope.isTriggerOn());
}

TEST_F (ScopeFixture, BusyRingGivesAFlatLineForOneTick)
{
    scope.refresh();

    ASSERT_TRUE (ProcessorTestAccess::scopeLock (processor).tryTake());
    EXPECT_TRUE (scope.refresh());
    ProcessorTestAccess::scopeLock (processor).release();

    for (int i = 0; i < 512; ++i)
        ASSERT_EQ (scope.getShownLeft()[i], 0.0f);
    auto image = OffscreenRender::render (scope);
    EXPECT_NEAR (traceRow (image, columnOfSample (110, 512)), centre, 1.0f);

    EXPECT_TRUE (scope.refresh());
    image = OffscreenRender::render (scope);
    EXPECT_NEAR (traceRow (image, columnOfSample (110, 512)), centre - 0.8f * fullScalePx, 2.0f);
}

// The longest window with the trigger on has no room to search: it is the newest 2048
// samples, ending on the newest one rather than on an unfetched slot.
TEST_F (ScopeFixture, FullWindowWithTriggerEndsOnTheNewestSample)
{
    scope.windowSamples = 2048;
    scope.refresh();

    ASSERT_EQ (scope.getShownCount(), 2048);
    ASSERT_NE (leftAt (fedSamples - 1), 0.0f);
    for (int i = 0; i < 2048; ++i)
        ASSERT_EQ (scope.getShownLeft()[i], leftAt (fedSamples - 2048 + i)) << i;
    EXPECT_EQ (scope.getShownRight()[2047], rightAt (fedSamples - 1));
}

TEST_F (ScopeFixture, WindowAndZoomAreClampedWhereUsed)
{
    struct Case { int window; int expectedCount; };
    for (const auto c : { Case { 0, 2 }, Case { -7, 2 }, Case { 1, 2 }, Case { 2045, 2045 }, Case { 99999, 2048 } })
    {
        scope.windowSamples = c.window;
        scope.refresh();
        EXPECT_EQ (scope.getShownCount(), c.expectedCount) << c.window;
        OffscreenRender::render (scope);
    }

    // 2045 leaves no room for a search either: the newest window.
    scope.windowSamples = 2045;
    scope.refresh();
    EXPECT_EQ (scope.getShownLeft()[2044], leftAt (fedSamples - 1));

    // The peak of +0.8 a quarter period into a triggered window, at several zooms.
    scope.windowSamples = 512;
    scope.refresh();
    struct ZoomCase { float zoom; float shownValue; };
    for (const auto c : { ZoomCase { 1.0f, 0.8f }, ZoomCase { 6.0f, 1.0f }, ZoomCase { 100.0f, 1.0f },
                          ZoomCase { 0.0f, 0.2f }, ZoomCase { -3.0f, 0.2f }, ZoomCase { 0.5f, 0.4f } })
    {
        scope.zoom = c.zoom;
        const auto image = OffscreenRender::render (scope);
        EXPECT_NEAR (traceRow (image, columnOfSample (110, 512)), centre - c.shownValue * fullScalePx, 2.0f) << c.zoom;
    }
}

TEST (OscilloscopeDisplay, SilenceFromTheStartAsksForNoRepaint)
{
    VornAudioProcessor processor;
    OscilloscopeDisplay scope (processor);
    scope.setSize (width, height);
    ProcessorDriver { processor }.runSilence (4096);

    EXPECT_FALSE (scope.refresh());
    const auto image = OffscreenRender::render (scope);
    EXPECT_NEAR (traceRow (image, 200), centre, 1.0f);
}

// The window, the zoom and TRIG show at the next tick even on a still picture: with no audio
// arriving at all, and on a steady tone whose picture stands still.
TEST_F (ScopeFixture, ViewChangesRepaintAtTheNextTick)
{
    scope.stopTimer(); // ticked by hand
    auto& repaints = RepaintCounter::attachTo (scope);
    auto* trig = ScopeTestHelpers::findChild<juce::TextButton> (scope);
    ASSERT_NE (trig, nullptr);
    ProcessorDriver driver { processor };
    driver.position = fedSamples;

    for (const bool toneArrives : { false, true })
    {
        SCOPED_TRACE (toneArrives ? "steady tone" : "no audio");
        const auto tick = [&]
        {
            if (toneArrives)
                driver.run (4 * period, [] (long long i, float& l, float& r) { l = leftAt (i); r = rightAt (i); });
            repaints.count = 0;
            scope.refresh();
            return repaints.count;
        };

        tick();
        ASSERT_EQ (tick(), 0) << "a still picture";

        struct Change { const char* what; std::function<void()> apply; };
        const Change changes[] = {
            { "zoom 3.0", [&] { scope.zoom = 3.0f; } },
            { "window 256", [&] { scope.windowSamples = 256; } },
            { "TRIG off", [&] { ScopeTestHelpers::click (*trig); } },
            { "TRIG on", [&] { ScopeTestHelpers::click (*trig); } },
            { "window 512", [&] { scope.windowSamples = 512; } },
            { "zoom 1.0", [&] { scope.zoom = 1.0f; } },
        };
        for (const auto& change : changes)
        {
            change.apply();
            EXPECT_GT (tick(), 0) << change.what;
            EXPECT_EQ (tick(), 0) << change.what << ", then still";

            if (juce::String (change.what) == "zoom 3.0")
            {
                // The peak of +0.8 a quarter period in, three times as high: clipped at full scale.
                const auto image = OffscreenRender::render (scope);
                EXPECT_NEAR (traceRow (image, columnOfSample (110, 512)), centre - fullScalePx, 2.0f);
            }
        }
    }
}

// A signal on the right channel alone (a panned source, a dead left channel): every tick that
// brings new audio repaints the scope, and the right trace moves with it.
TEST (OscilloscopeDisplay, RightChannelAloneRepaintsAndMovesItsTrace)
{
    const MusicLikeSignal music { 44100.0 };
    struct Case { const char* name; ProcessorDriver::Generator signal; };
    const Case cases[] = {
        { "440 Hz", [] (long long i, float& l, float& r)
          {
              l = 0.0f;
              r = 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * (double) i / 44100.0);
          } },
        { "music", [music] (long long i, float& l, float& r)
          {
              music.sampleAt (i, l, r);
              l = 0.0f;
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        VornAudioProcessor processor;
        processor.prepareToPlay (44100.0, 512);
        OscilloscopeDisplay scope (processor);
        scope.stopTimer();
        scope.setSize (width, height);
        auto& repaints = RepaintCounter::attachTo (scope);
        ProcessorDriver driver { processor };

        driver.run (4096, c.signal);
        scope.refresh();
        auto before = OffscreenRender::render (scope);

        for (int tick = 0; tick < 20; ++tick)
        {
            driver.run (706, c.signal); // 16 ms
            repaints.count = 0;
            scope.refresh();
            EXPECT_GT (repaints.count, 0) << tick;

            const auto after = OffscreenRender::render (scope);
            EXPECT_FALSE (OffscreenRender::samePixels (before, after)) << tick;
            before = after;
        }
    }
}

// A 1 kHz sine generated from the sample index puts a sample within a rounding error of zero
// at the start of its periods, with either sign. Fed a whole number of periods per tick, the
// picture still starts on the same sample every tick for 3 s, and asks for no repaint.
TEST (OscilloscopeDisplay, OneKilohertzSineStandsStill)
{
    struct Case { double sampleRate; int samplesPerTick; }; // whole periods per tick
    for (const auto c : { Case { 48000.0, 768 }, Case { 44100.0, 882 } })
    {
        for (const int window : { 64, 400, 512 })
        {
            SCOPED_TRACE (juce::String (c.sampleRate) + " Hz, window " + juce::String (window));
            VornAudioProcessor processor;
            processor.prepareToPlay (c.sampleRate, 512);
            OscilloscopeDisplay scope (processor);
            scope.stopTimer();
            scope.setSize (width, height);
            scope.windowSamples = window;
            ProcessorDriver driver { processor };
            const ProcessorDriver::Generator sine = [rate = c.sampleRate] (long long i, float& l, float& r)
            {
                l = r = (float) std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * (double) i / rate);
            };

            driver.run (3 * c.samplesPerTick, sine);
            scope.refresh();
            const std::vector<float> first (scope.getShownLeft(), scope.getShownLeft() + window);

            int movedTicks = 0, repaintedTicks = 0;
            const int ticks = (int) (3.0 * c.sampleRate) / c.samplesPerTick;
            for (int tick = 0; tick < ticks; ++tick)
            {
                driver.run (c.samplesPerTick, sine);
                repaintedTicks += scope.refresh() ? 1 : 0;
                for (int i = 0; i < window; ++i)
                    if (std::abs (scope.getShownLeft()[i] - first[(size_t) i]) > 1.0e-4f)
                    {
                        ++movedTicks;
                        break;
                    }
            }
            EXPECT_EQ (movedTicks, 0);
            EXPECT_EQ (repaintedTicks, 0);
        }
    }
}
