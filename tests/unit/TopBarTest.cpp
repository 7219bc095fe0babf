/*
 * Tests the TopBar strip: its two loaded images, whether painting takes random values from its
 * rng, the corner brackets, image placement at several heights, and mouse presses. Rendering goes
 * through OffscreenRender, and random use is measured by comparing the rng seed with
 * RandomDraws::seedAfterDraws for a given number of draws. Several tests clear or replace
 * leftImage and rightImage before painting, so the pixels under test come only from the drawn
 * shapes or from solid red images of known aspect.
 */
#include "editor/Palette.h"
#include "editor/TopBar.h"
#include "support/OffscreenRender.h"
#include "support/RandomDraws.h"
#include "support/SyntheticMouse.h"

#include <gtest/gtest.h>

namespace
{
    // Creates a cleared ARGB image filled with one colour, which gives the placement test a known
    // width-to-height ratio and a colour that is easy to find in the render.
    juce::Image solidImage (int w, int h, juce::Colour colour)
    {
        juce::Image image (juce::Image::ARGB, w, h, true);
        juce::Graphics g (image);
        g.fillAll (colour);
        return image;
    }
}

TEST (TopBar, BothImagesLoadWithTransparency)
{
    TopBar bar;
    for (const auto* image : { &bar.leftImage, &bar.rightImage })
    {
        ASSERT_TRUE (image->isValid());
        EXPECT_TRUE (image->hasAlphaChannel());
        // A transparent corner together with an opaque centre shows that the alpha channel really
        // carries a shape.
        EXPECT_EQ (image->getPixelAt (0, 0).getAlpha(), 0);
        EXPECT_EQ (image->getPixelAt (image->getWidth() / 2, image->getHeight() / 2).getAlpha(), 255);
    }
    // Width over height, checked to within 0.01.
    EXPECT_NEAR ((float) bar.rightImage.getWidth() / (float) bar.rightImage.getHeight(), 1.20f, 0.01f);
    EXPECT_NEAR ((float) bar.leftImage.getWidth() / (float) bar.leftImage.getHeight(), 1.32f, 0.01f);
}

TEST (TopBar, PlainTitleRepaintsIdenticallyAndDrawsNoRandomValue)
{
    TopBar bar;
    bar.setSize (800, 32);
    // A fixed seed shows whether painting drew any random value: the seed must be unchanged after
    // two renders.
    bar.rng.setSeed (424242);

    const auto first = OffscreenRender::render (bar);
    const auto second = OffscreenRender::render (bar);
    EXPECT_TRUE (OffscreenRender::samePixels (first, second));
    EXPECT_EQ (bar.rng.getSeed(), 424242);

    // The title is there: bright text in the middle of the bar.
    int bright = 0;
    // Counts pixels whose red is above 150 in the band x 300 to 499 across all 32 rows; more than
    // 40 means text was drawn there.
    for (int y = 0; y < 32; ++y)
        for (int x = 300; x < 500; ++x)
            bright += first.getPixelAt (x, y).getRed() > 150 ? 1 : 0;
    EXPECT_GT (bright, 40);
    // x 250 at mid-height must be plain background, so it must equal barBackground exactly.
    EXPECT_EQ (first.getPixelAt (250, 15), barBackground);
}

TEST (TopBar, GlitchTakesExactlySevenValuesPerPaint)
{
    TopBar bar;
    // Heights 0 to 7 are included: the accent bar's row is drawn from an empty range there.
    for (int height : { 32, 24, 7, 1, 0 })
    {
        // Each height gets clipWarning on and its own seed; after paints 1, 2 and 3 the seed must
        // match 7, 14 and 21 draws, so each paint takes seven values whatever the height.
        bar.setSize (700, height);
        bar.clipWarning = true;
        bar.rng.setSeed (99 + height);
        for (int paint = 1; paint <= 3; ++paint)
        {
            OffscreenRender::render (bar);
            EXPECT_EQ (bar.rng.getSeed(), RandomDraws::seedAfterDraws (99 + height, 7 * paint)) << "height " << height << " paint " << paint;
        }
    }

    // At the same size, a render with clipWarning off and one with it on must differ, so the
    // warning visibly changes the picture.
    bar.setSize (700, 32);
    bar.clipWarning = false;
    const auto plain = OffscreenRender::render (bar);
    bar.clipWarning = true;
    EXPECT_FALSE (OffscreenRender::samePixels (plain, OffscreenRender::render (bar)));
}

TEST (TopBar, BracketArmLengthFollowsTheWidth)
{
    struct Case { int width, arm; };
    // Expected arm length in pixels: 4 up to width 399, then 6 at 500 and 7 at 639, reaching 8 at
    // 700 and staying 8 at 2400.
    for (const auto& c : { Case { 300, 4 }, Case { 399, 4 }, Case { 500, 6 }, Case { 639, 7 }, Case { 700, 8 }, Case { 2400, 8 } })
    {
        TopBar bar;
        // Both images are cleared, so only the brackets can light the corner row and column tested
        // below.
        bar.leftImage = {};
        bar.rightImage = {};
        bar.setSize (c.width, 30);
        const auto image = OffscreenRender::render (bar);

        // Row 1 holds the upper half of each horizontal arm, from x = 4 inwards.
        int left = 0, right = 0;
        // Scans 14 columns in from each edge in row 1, counting pixels with green above 40 as arm
        // pixels.
        for (int x = 0; x < 14; ++x)
        {
            left += image.getPixelAt (x, 1).getGreen() > 40 ? 1 : 0;
            right += image.getPixelAt (c.width - 1 - x, 1).getGreen() > 40 ? 1 : 0;
        }
        EXPECT_EQ (left, c.arm) << "width " << c.width;
        EXPECT_EQ (right, c.arm) << "width " << c.width;
        // The pixel 4 in from each edge must be lit, which fixes where each horizontal arm starts.
        EXPECT_GT (image.getPixelAt (4, 1).getGreen(), 40);
        EXPECT_GT (image.getPixelAt (c.width - 5, 1).getGreen(), 40);

        // Column 3 holds the left half of the left vertical arm, rows 2 to arm + 1.
        int down = 0;
        // Counts lit pixels in column 3 over rows 0 to 19; the vertical arm must match the
        // horizontal one in length.
        for (int y = 0; y < 20; ++y)
            down += image.getPixelAt (3, y).getGreen() > 40 ? 1 : 0;
        EXPECT_EQ (down, c.arm) << "width " << c.width;
    }
}

TEST (TopBar, ImagesScaleToTheBarHeight)
{
    struct Case { int height; juce::Rectangle<int> left, right; };
    // At every height the left area starts at x 14 and the right area ends at x 585 (559 + 26, 544
    // + 41, 541 + 44); both move down and grow as the bar gets taller.
    const Case cases[] = {
        { 24, { 14, 1, 24, 20 }, { 559, 1, 26, 20 } },
        { 37, { 14, 2, 37, 31 }, { 544, 2, 41, 31 } },
        { 40, { 14, 3, 40, 33 }, { 541, 3, 44, 33 } },
    };

    for (const auto& c : cases)
    {
        TopBar bar;
        bar.leftImage = solidImage (120, 100, juce::Colours::red);  // aspect 1.2
        bar.rightImage = solidImage (132, 100, juce::Colours::red); // aspect 1.32
        bar.setSize (600, c.height);

        // imageArea is static and takes the image, the bar width, the height and a flag for the
        // right side, so the areas are checked before any painting.
        EXPECT_EQ (TopBar::imageArea (bar.leftImage, 600, c.height, false), c.left);
        EXPECT_EQ (TopBar::imageArea (bar.rightImage, 600, c.height, true), c.right);

        const auto image = OffscreenRender::render (bar);
        // Returns the bounding box of strongly red, low-green pixels within a column range, so the
        // render must light exactly the computed area and nothing beyond it.
        const auto redArea = [&] (int x0, int x1)
        {
            juce::Rectangle<int> area;
            for (int y = 0; y < c.height; ++y)
                for (int x = x0; x < x1; ++x)
                {
                    const auto p = image.getPixelAt (x, y);
                    if (p.getRed() > 120 && p.getGreen() < 60)
                        area = area.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : area.getUnion ({ x, y, 1, 1 });
                }
            return area;
        };
        // The left image is searched in x 0 to 149 and the right image in x 450 to 599.
        EXPECT_EQ (redArea (0, 150), c.left) << "height " << c.height;
        EXPECT_EQ (redArea (450, 600), c.right) << "height " << c.height;

        // Drawn at 0.92 opacity over the bar.
        const auto centre = image.getPixelAt (c.left.getCentreX(), c.left.getCentreY());
        // The expected red is 0.92 × 255 + 0.08 × 7 ≈ 235.2, within 2.
        EXPECT_NEAR (centre.getRed(), 0.92 * 255 + 0.08 * 7, 2.0);
    }

    // The real images keep inside their areas at the smallest bar height.
    TopBar bar;
    // At 24 px the real left image must leave every pixel outside its area at the background's
    // green, except the top rows left of x 14 and the first five columns above y 10, where the
    // bracket can light pixels.
    bar.setSize (600, 24);
    const auto image = OffscreenRender::render (bar);
    const auto left = TopBar::imageArea (bar.leftImage, 600, 24, false);
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 150; ++x)
            if (! left.contains (x, y) && ! (y <= 2 && x < 14) && ! (x <= 4 && y < 10))
                EXPECT_EQ (image.getPixelAt (x, y).getGreen(), barBackground.getGreen()) << x << "," << y;
}

TEST (TopBar, AnyPressCallsOnClick)
{
    TopBar bar;
    bar.setSize (400, 30);
    bar.mouseDown (SyntheticMouse::eventAt (bar, 5.0f, 5.0f, juce::ModifierKeys::leftButtonModifier, 1)); // no callback: nothing happens

    int clicks = 0;
    bar.onClick = [&] { ++clicks; };
    // A left press, a right press, a double press and a press with modifiers are each expected to
    // call onClick once.
    bar.mouseDown (SyntheticMouse::eventAt (bar, 5.0f, 5.0f, juce::ModifierKeys::leftButtonModifier, 1));
    bar.mouseDown (SyntheticMouse::eventAt (bar, 5.0f, 5.0f, juce::ModifierKeys::rightButtonModifier, 1));
    bar.mouseDown (SyntheticMouse::eventAt (bar, 5.0f, 5.0f, juce::ModifierKeys::leftButtonModifier, 2));
    bar.mouseDown (SyntheticMouse::eventAt (bar, 5.0f, 5.0f, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier
                                                     | juce::ModifierKeys::commandModifier), 1));
    // Four calls from the four presses made after onClick was set; the earlier press does not
    // count.
    EXPECT_EQ (clicks, 4);
}
