/*
 * Drives a VornAudioProcessor with synthetic stereo signals and checks how VectorscopeDisplay
 * turns them into a phosphor picture, a correlation reading and a marker on the correlation track.
 * Each fixture test first feeds samples through ProcessorDriver and then calls refresh, which
 * updates the points and the phosphor image and returns whether the display needs painting. Pixel
 * checks read either the phosphor image directly or a full offscreen render. Other tests cover the
 * LINE and dot modes, fading and freezing after silence, a busy mid-side lock, wheel-driven
 * persistence and the static correlation helpers.
 */
#include "displays/VectorscopeDisplay.h"
#include "support/OffscreenRender.h"
#include "support/ProcessorDriver.h"
#include "support/ProcessorTestAccess.h"
#include "support/RepaintCounter.h"
#include "support/ScopeTestHelpers.h"
#include "support/SyntheticMouse.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    // 301 x 241: centre (150.5, 120.5), radius 0.86 x 120.5 = 103.63; correlation track at
    // y 233.5, from x 67.6, 165.8 wide.
    constexpr int width = 301, height = 241;
    // The test geometry for a 301 x 241 display: rad is 0.86 of the half-height, about 103.63.
    constexpr float cx = 150.5f, cy = 120.5f, rad = 0.86f * 120.5f;
    constexpr int trackRow = 234;
    // The track ends lie 0.8 rad either side of the centre, at about 67.6 and 233.4, where a
    // correlation of -1 or +1 puts the marker.
    constexpr float trackLeft = cx - 0.8f * rad, trackRight = cx + 0.8f * rad;

    using Generator = ProcessorDriver::Generator;

    // A 440 Hz sine with amplitude 1 at the fixture's 44.1 kHz rate.
    float sine (long long i) { return (float) std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * (double) i / 44100.0); }

    int alphaAt (const juce::Image& image, float x, float y) { return image.getPixelAt ((int) x, (int) y).getAlpha(); }

    // The brightest phosphor alpha within a few pixels of a point.
    int alphaNear (const juce::Image& image, float x, float y, int reach = 1)
    {
        // With the default reach of 1 this scans a 3 x 3 block; a reach of 3 scans 7 x 7, used
        // where a whole neighbourhood must be dark.
        int best = 0;
        for (int dy = -reach; dy <= reach; ++dy)
            for (int dx = -reach; dx <= reach; ++dx)
                best = std::max (best, alphaAt (image, x + (float) dx, y + (float) dy));
        return best;
    }

    // Loose colour classes: accent is strongly green with little red, phosphor has green well
    // above red, and the negative marker is red with low green and blue.
    bool isAccentLike (juce::Colour c) { return c.getGreen() > 200 && c.getRed() < 80; }
    bool isPhosphorLike (juce::Colour c) { return c.getGreen() > 140 && c.getGreen() > c.getRed() + 40; }
    bool isNegativeRed (juce::Colour c) { return c.getRed() > 200 && c.getGreen() < 120 && c.getBlue() < 90; }

    struct VectorFixture : ::testing::Test
    {
        VectorFixture()
        {
            processor.prepareToPlay (44100.0, 512);
            scope.setSize (width, height);
        }

        // Feeds 4096 samples by default, and after settling the display reports 512 points.
        void feed (const Generator& generator, long long samples = 4096)
        {
            ProcessorDriver { processor }.run (samples, generator);
        }

        // Sixty refreshes by default give values that change gradually, such as the correlation
        // reading, time to settle.
        void settle (int ticks = 60)
        {
            for (int i = 0; i < ticks; ++i)
                scope.refresh();
        }

        VornAudioProcessor processor;
        VectorscopeDisplay scope { processor };
    };
}

TEST_F (VectorFixture, MonoDrawsAVerticalLineAndReadsPlusOne)
{
    // With equal channels the side signal is zero, so every point lies on the vertical axis and
    // the correlation reads 1.00.
    feed ([] (long long i, float& l, float& r) { l = r = 0.6f * sine (i); });
    settle();

    EXPECT_EQ (scope.getPointCount(), 512);
    EXPECT_EQ (VectorscopeDisplay::correlationText (scope.getCorrelation()), "1.00");

    const auto& phosphor = scope.getPhosphorImage();
    // A mid amplitude of 0.6 reaches at most 0.6 rad from the centre, so 0.4 rad above and below
    // the centre is lit while 0.7 rad and points off the axis stay dark.
    EXPECT_GT (alphaNear (phosphor, cx, cy - 0.4f * rad), 100);
    EXPECT_GT (alphaNear (phosphor, cx, cy + 0.4f * rad), 100);
    EXPECT_EQ (alphaNear (phosphor, cx, cy - 0.7f * rad), 0); // beyond the 0.6 amplitude
    EXPECT_EQ (alphaNear (phosphor, cx + 20.0f, cy - 10.0f, 3), 0);
    EXPECT_EQ (alphaNear (phosphor, cx + 0.4f * rad, cy), 0);

    // Painted: the line over the graticule, the marker at the right end of the track in accent.
    const auto image = OffscreenRender::render (scope);
    EXPECT_TRUE (isPhosphorLike (image.getPixelAt ((int) cx, (int) (cy - 0.4f * rad))));
    {
        // The picture at its full strength: the brightest point of the line is painted as the
        // phosphor pixel laid over what an unlit scope shows there.
        VornAudioProcessor quiet;
        // A processor that has never been fed gives the unlit picture at the same size.
        VectorscopeDisplay unlit (quiet);
        unlit.setSize (width, height);
        const auto under = OffscreenRender::render (unlit);

        juce::Point<int> brightest;
        // Searches a five-column band between 0.3 and 0.5 rad above the centre for the phosphor
        // pixel with the highest alpha.
        for (int y = (int) (cy - 0.5f * rad); y < (int) (cy - 0.3f * rad); ++y)
            for (int x = (int) cx - 2; x <= (int) cx + 2; ++x)
                if (phosphor.getPixelAt (x, y).getAlpha() > phosphor.getPixelAt (brightest.x, brightest.y).getAlpha())
                    brightest = { x, y };
        // overlaidWith lays the phosphor pixel over the unlit pixel, and the render must match
        // that result to within 4 per channel.
        const auto expected = under.getPixelAt (brightest.x, brightest.y).overlaidWith (phosphor.getPixelAt (brightest.x, brightest.y));
        const auto painted = image.getPixelAt (brightest.x, brightest.y);
        EXPECT_NEAR (painted.getRed(), expected.getRed(), 4) << painted.toDisplayString (true) << " " << expected.toDisplayString (true);
        EXPECT_NEAR (painted.getGreen(), expected.getGreen(), 4);
        EXPECT_NEAR (painted.getBlue(), expected.getBlue(), 4);
    }
    // A point 20 px off the line shows no phosphor colour; at correlation +1 the marker sits at
    // trackRight in the accent colour, and the track centre is not accent.
    EXPECT_FALSE (isPhosphorLike (image.getPixelAt ((int) cx + 20, (int) (cy - 0.4f * rad))));
    EXPECT_TRUE (isAccentLike (image.getPixelAt ((int) trackRight, trackRow)));
    EXPECT_FALSE (isAccentLike (image.getPixelAt ((int) cx, trackRow)));
}

TEST_F (VectorFixture, OppositeChannelsDrawAHorizontalLineAndReadMinusOne)
{
    // Right is the negation of left, so mid is zero and the points lie on the horizontal axis; the
    // correlation reads -1.00 and the marker at trackLeft turns red.
    feed ([] (long long i, float& l, float& r) { l = 0.6f * sine (i); r = -l; });
    settle();

    EXPECT_EQ (VectorscopeDisplay::correlationText (scope.getCorrelation()), "-1.00");

    const auto& phosphor = scope.getPhosphorImage();
    EXPECT_GT (alphaNear (phosphor, cx + 0.4f * rad, cy), 100);
    EXPECT_GT (alphaNear (phosphor, cx - 0.4f * rad, cy), 100);
    EXPECT_EQ (alphaNear (phosphor, cx, cy - 0.4f * rad), 0);

    const auto image = OffscreenRender::render (scope);
    EXPECT_TRUE (isNegativeRed (image.getPixelAt ((int) trackLeft, trackRow)));
    EXPECT_FALSE (isNegativeRed (image.getPixelAt ((int) cx, trackRow)));
}

TEST_F (VectorFixture, OneChannelAloneLiesOnItsDiagonal)
{
    feed ([] (long long i, float& l, float& r) { l = 0.8f * sine (i); r = 0.0f; });
    scope.refresh();
    const auto& phosphor = scope.getPhosphorImage();
    const float d = 0.3f * rad; // mid = side = 0.4 L
    EXPECT_GT (alphaNear (phosphor, cx + d, cy - d), 100); // towards "L", upper right
    // The mirrored point on the upper-left diagonal must stay dark.
    EXPECT_EQ (alphaNear (phosphor, cx - d, cy - d), 0);
}

// Points alternating between mid +0.5 and -0.5: segments cross the centre, dots do not.
TEST_F (VectorFixture, LineAndDotModes)
{
    // Each value is held for four samples, so mid jumps between +0.5 and -0.5 while side stays 0.
    feed ([] (long long i, float& l, float& r) { l = r = ((i / 4) % 2 == 0) ? 0.5f : -0.5f; });

    // The first TextButton child must read LINE, and line mode starts switched on.
    auto* lineButton = ScopeTestHelpers::findChild<juce::TextButton> (scope);
    ASSERT_NE (lineButton, nullptr);
    EXPECT_EQ (lineButton->getButtonText(), "LINE");
    ASSERT_TRUE (scope.isLineMode());

    scope.refresh();
    // In line mode the segments between +0.5 and -0.5 pass through the centre, so the centre is
    // lit.
    EXPECT_GT (alphaNear (scope.getPhosphorImage(), cx, cy), 100);
    EXPECT_GT (alphaNear (scope.getPhosphorImage(), cx, cy - 0.5f * rad), 100);

    ScopeTestHelpers::click (*lineButton);
    ASSERT_FALSE (scope.isLineMode());
    scope.refresh(); // a clean image with dots only
    // In dot mode the centre and the point at 0.25 rad stay dark, while both ends are lit.
    EXPECT_EQ (alphaNear (scope.getPhosphorImage(), cx, cy, 3), 0);
    EXPECT_GT (alphaNear (scope.getPhosphorImage(), cx, cy - 0.5f * rad), 100);
    EXPECT_GT (alphaNear (scope.getPhosphorImage(), cx, cy + 0.5f * rad), 100);
    EXPECT_EQ (alphaNear (scope.getPhosphorImage(), cx, cy - 0.25f * rad, 2), 0);

    ScopeTestHelpers::click (*lineButton);
    ASSERT_TRUE (scope.isLineMode());
    scope.refresh();
    EXPECT_GT (alphaNear (scope.getPhosphorImage(), cx, cy), 100);
}

// A click on LINE clears the picture and repaints the whole display at once, also while the
// picture stands still after a long silence and no tick repaints it.
TEST_F (VectorFixture, LineClickRepaintsAStillPicture)
{
    feed ([] (long long i, float& l, float& r) { l = r = 0.6f * sine (i); });
    scope.refresh();
    feed ([] (long long, float& l, float& r) { l = r = 0.0f; });
    // After one loud refresh, freezeAfterSilentTicks silent refreshes leave refresh returning
    // false.
    for (int tick = 0; tick < VectorscopeDisplay::freezeAfterSilentTicks; ++tick)
        scope.refresh();
    ASSERT_FALSE (scope.refresh()) << "frozen";

    // Counts requests to repaint the whole display; the count is reset before each click.
    auto& repaints = RepaintCounter::attachTo (scope);
    auto* lineButton = ScopeTestHelpers::findChild<juce::TextButton> (scope);
    for (const bool lineAfter : { false, true })
    {
        repaints.wholeCount = 0;
        ScopeTestHelpers::click (*lineButton);
        ASSERT_EQ (scope.isLineMode(), lineAfter);
        EXPECT_GT (repaints.wholeCount, 0) << lineAfter;
        // The click repaints without restarting the ticks, so refresh still returns false.
        EXPECT_FALSE (scope.refresh()) << "still frozen";
    }
}

TEST_F (VectorFixture, PointsBeyondTheUnitCircleArePulledOntoIt)
{
    ScopeTestHelpers::click (*ScopeTestHelpers::findChild<juce::TextButton> (scope)); // dots
    // l = r = 2 gives a mid value of 2, twice the unit circle; points must land at rad above the
    // centre, with nothing 6 px further out.
    feed ([] (long long, float& l, float& r) { l = r = 2.0f; });
    scope.refresh();

    EXPECT_GT (alphaNear (scope.getPhosphorImage(), cx, cy - rad), 100);
    EXPECT_EQ (alphaNear (scope.getPhosphorImage(), cx, cy - rad - 6.0f, 3), 0);
}

TEST_F (VectorFixture, OldPointsFadeAndLongSilenceFreezesThePicture)
{
    feed ([] (long long i, float& l, float& r) { l = r = 0.6f * sine (i); });
    scope.refresh();
    // 0.4 rad above the centre lies on the mono line, so it is lit after the first refresh.
    const float x = cx, y = cy - 0.4f * rad;
    const int drawn = alphaNear (scope.getPhosphorImage(), x, y);
    ASSERT_GT (drawn, 100);

    // Silence replaces every point in the ring: no new drawing, the old picture fades.
    feed ([] (long long, float& l, float& r) { l = r = 0.0f; });
    EXPECT_TRUE (scope.refresh());
    // Each silent refresh scales the existing alpha by 0.72, so after two ticks about 0.52 of the
    // first value remains.
    EXPECT_NEAR (alphaNear (scope.getPhosphorImage(), x, y), drawn * 0.72f, 2.0f);
    EXPECT_TRUE (scope.refresh());
    EXPECT_NEAR (alphaNear (scope.getPhosphorImage(), x, y), drawn * 0.72f * 0.72f, 3.0f);

    // 239 silent ticks fade and repaint; from the 240th on the picture stands still.
    for (int tick = 3; tick < VectorscopeDisplay::freezeAfterSilentTicks; ++tick)
        ASSERT_TRUE (scope.refresh()) << tick;
    EXPECT_FALSE (scope.refresh());
    EXPECT_FALSE (scope.refresh());

    // A signal after the freeze makes the next refresh return true and draws the line again.
    feed ([] (long long i, float& l, float& r) { l = r = 0.6f * sine (i); });
    EXPECT_TRUE (scope.refresh());
    EXPECT_GT (alphaNear (scope.getPhosphorImage(), x, y), 100);
}

TEST_F (VectorFixture, BusyRingGivesNoPointsAndEasesTheCorrelation)
{
    feed ([] (long long i, float& l, float& r) { l = r = 0.6f * sine (i); });
    settle();
    const float settled = scope.getCorrelation();

    // While the mid-side lock is held, refresh gets no points and the correlation is multiplied by
    // exactly 0.8.
    ASSERT_TRUE (ProcessorTestAccess::midSideLock (processor).tryTake());
    scope.refresh();
    ProcessorTestAccess::midSideLock (processor).release();

    EXPECT_EQ (scope.getPointCount(), 0);
    EXPECT_FLOAT_EQ (scope.getCorrelation(), 0.8f * settled);

    // Once the lock is released, the next refresh reads 512 points again.
    scope.refresh();
    EXPECT_EQ (scope.getPointCount(), 512);
}

TEST_F (VectorFixture, WheelSetsThePersistenceWithinItsLimits)
{
    const auto event = SyntheticMouse::eventAt (scope, 10.0f, 10.0f, {});
    juce::MouseWheelDetails wheel {};

    // Each positive step raises the persistence: one step gives 0.76, ten more stop at 0.98, and
    // twenty negative steps stop at 0.5.
    wheel.deltaY = 1.0f;
    scope.mouseWheelMove (event, wheel);
    EXPECT_NEAR (scope.getPersistence(), 0.76f, 1.0e-6f);
    for (int i = 0; i < 10; ++i)
        scope.mouseWheelMove (event, wheel);
    EXPECT_FLOAT_EQ (scope.getPersistence(), 0.98f);

    wheel.deltaY = -1.0f;
    for (int i = 0; i < 20; ++i)
        scope.mouseWheelMove (event, wheel);
    EXPECT_FLOAT_EQ (scope.getPersistence(), 0.5f);
}

TEST (VectorscopeDisplay, CorrelationOfABatch)
{
    // Points are mid and side: mono has side 0, opposite has mid 0, and left-only has mid equal to
    // side.
    const MidSidePoint mono[] = { { 0.5f, 0.0f }, { -0.25f, 0.0f } };
    const MidSidePoint opposite[] = { { 0.0f, 0.5f }, { 0.0f, -0.25f } };
    const MidSidePoint leftOnly[] = { { 0.5f, 0.5f }, { -0.2f, -0.2f } };
    EXPECT_FLOAT_EQ (VectorscopeDisplay::batchCorrelation (mono, 2), 1.0f);
    EXPECT_FLOAT_EQ (VectorscopeDisplay::batchCorrelation (opposite, 2), -1.0f);
    EXPECT_EQ (VectorscopeDisplay::batchCorrelation (leftOnly, 2), 0.0f); // the right side is silent
    // A count of zero gives 0.
    EXPECT_EQ (VectorscopeDisplay::batchCorrelation (mono, 0), 0.0f);
    // correlationText keeps two decimals and the sign: 0.854 becomes "0.85".
    EXPECT_EQ (VectorscopeDisplay::correlationText (0.854f), "0.85");
    EXPECT_EQ (VectorscopeDisplay::correlationText (-0.12f), "-0.12");
}

// The phosphor is drawn at full opacity: where the picture is brightest, the screen shows the
// phosphor image's own pixel.
TEST_F (VectorFixture, BrightestPixelIsThePhosphorsOwn)
{
    feed ([] (long long i, float& l, float& r) { l = r = 0.5f * sine (i); });
    settle();

    const auto& phosphor = scope.getPhosphorImage();
    const auto image = OffscreenRender::render (scope);
    // Brightness is the plain sum R + G + B.
    const auto brightness = [] (juce::Colour c) { return c.getRed() + c.getGreen() + c.getBlue(); };

    juce::Point<int> brightest;
    // Scans the whole phosphor image for the largest sum; on a tie the first pixel found, row by
    // row, is kept.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (brightness (phosphor.getPixelAt (x, y)) > brightness (phosphor.getPixelAt (brightest.x, brightest.y)))
                brightest = { x, y };

    const auto own = phosphor.getPixelAt (brightest.x, brightest.y);
    // That pixel must be fully opaque, so laying it over anything gives exactly its own colour.
    ASSERT_EQ (own.getAlpha(), 255);
    EXPECT_EQ (image.getPixelAt (brightest.x, brightest.y), own);

    // Nothing inside the circle shows brighter (the LINE button outside it may).
    int brightestOnScreen = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (std::hypot ((float) x + 0.5f - cx, (float) y + 0.5f - cy) <= rad)
                brightestOnScreen = std::max (brightestOnScreen, brightness (image.getPixelAt (x, y)));
    EXPECT_EQ (brightestOnScreen, brightness (own));
}
