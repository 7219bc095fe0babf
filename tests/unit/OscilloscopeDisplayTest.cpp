#include "displays/OscilloscopeDisplay.h"
#include "support/OffscreenRender.h"
#include "support/ProcessorDriver.h"
#include "support/ProcessorTestAccess.h"
#include "support/ScopeTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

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
