/*
 * Tests AboutOverlay: its timer runs only while it is visible, any mouse button hides it, and its
 * flicker follows a random schedule. Many checks count the random numbers drawn by comparing the
 * rng seed with RandomDraws::seedAfterDraws on a known start seed, so a change in how many values
 * paint or timerCallback draws fails them. Painted output is checked from an offscreen render by
 * counting pixels whose green channel is above 40, box by box.
 */
#include "editor/AboutOverlay.h"
#include "editor/Palette.h"
#include "support/OffscreenRender.h"
#include "support/RandomDraws.h"
#include "support/SyntheticMouse.h"

#include <gtest/gtest.h>

namespace
{
    // Returns the first hyperlink child, or null when the overlay has none.
    juce::HyperlinkButton* linkOf (AboutOverlay& overlay)
    {
        for (auto* child : overlay.getChildren())
            if (auto* link = dynamic_cast<juce::HyperlinkButton*> (child))
                return link;
        return nullptr;
    }

    // Pixels in a box that stand out from the plate (green FF0B, grid lines a little above).
    int inkIn (const juce::Image& image, juce::Rectangle<int> box)
    {
        int ink = 0;
        // Boxes that reach past the image are clipped first, so only pixels inside it are counted.
        box = box.getIntersection (image.getBounds());
        for (int y = box.getY(); y < box.getBottom(); ++y)
            for (int x = box.getX(); x < box.getRight(); ++x)
            {
                const auto p = image.getPixelAt (x, y);
                ink += p.getGreen() > 40 ? 1 : 0;
            }
        return ink;
    }
}

// The 33 ms timer runs only while the overlay is visible. Showing it again resets tickCount and
// flicker to 0.
TEST (AboutOverlay, HiddenAtStartAndTimedOnlyWhileVisible)
{
    AboutOverlay overlay;
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_FALSE (overlay.isTimerRunning());

    overlay.setVisible (true);
    EXPECT_TRUE (overlay.isTimerRunning());
    EXPECT_EQ (overlay.getTimerInterval(), 33);
    EXPECT_EQ (overlay.tickCount, 0);

    for (int i = 0; i < 6; ++i)
        overlay.timerCallback();
    EXPECT_EQ (overlay.tickCount, 6);
    // Tick 6 is a multiple of three, so under the dense schedule tested below flicker has just
    // been drawn.
    EXPECT_GE (overlay.flicker, 0.1f);

    overlay.setVisible (false);
    EXPECT_FALSE (overlay.isTimerRunning());

    overlay.setVisible (true);
    EXPECT_TRUE (overlay.isTimerRunning());
    EXPECT_EQ (overlay.tickCount, 0);
    EXPECT_EQ (overlay.flicker, 0.0f);
}

TEST (AboutOverlay, AnyPressHidesIt)
{
    AboutOverlay overlay;
    overlay.setSize (1100, 620);
    bool self = false, children = false;
    overlay.getInterceptsMouseClicks (self, children);
    // The overlay must take clicks on itself and on its children, so a press anywhere on it
    // reaches mouseDown.
    EXPECT_TRUE (self && children);
    for (auto mods : { juce::ModifierKeys::leftButtonModifier, juce::ModifierKeys::rightButtonModifier,
                       juce::ModifierKeys::middleButtonModifier })
    {
        // Shown again each pass, so each of the three buttons is tested on a visible overlay.
        overlay.setVisible (true);
        overlay.mouseDown (SyntheticMouse::eventAt (overlay, 30.0f, 40.0f, juce::ModifierKeys (mods)));
        EXPECT_FALSE (overlay.isVisible());
        EXPECT_FALSE (overlay.isTimerRunning());
    }
}

TEST (AboutOverlay, FlickerIsDenseForSeventeenTicksThenRare)
{
    AboutOverlay overlay;
    overlay.setVisible (true);
    overlay.rng.setSeed (7);
    int draws = 0;
    for (int tick = 1; tick <= 17; ++tick)
    {
        overlay.timerCallback();
        // Ticks 3, 6, 9, 12 and 15 each draw a strength, five draws in all, and every other tick
        // leaves flicker at 0 without drawing.
        const bool third = tick % 3 == 0;
        draws += third ? 1 : 0;
        if (third)
            EXPECT_TRUE (overlay.flicker >= 0.1f && overlay.flicker < 1.0f) << "tick " << tick;
        else
            EXPECT_EQ (overlay.flicker, 0.0f) << "tick " << tick;
    }
    EXPECT_EQ (overlay.rng.getSeed(), RandomDraws::seedAfterDraws (7, draws));

    // From tick 18 on: one draw per tick, a second on a hit (1 in 40), strength 0.1 to 0.65.
    int hits = 0;
    // 4000 ticks at 1 in 40 give about 100 hits; the bounds 60 and 150 leave room for chance with
    // seed 7.
    for (int tick = 18; tick < 4018; ++tick)
    {
        overlay.timerCallback();
        if (overlay.flicker != 0.0f)
        {
            ++hits;
            EXPECT_TRUE (overlay.flicker >= 0.1f && overlay.flicker < 0.65f);
        }
    }
    EXPECT_GT (hits, 60);
    EXPECT_LT (hits, 150);
    // The counter stops at 18 once the dense phase is over.
    EXPECT_EQ (overlay.tickCount, 18);
}

TEST (AboutOverlay, GlitchTitleSlicesFollowTheStrength)
{
    AboutOverlay overlay;
    overlay.setSize (1100, 620);

    // At strength 0 painting is repeatable and draws nothing, so the seed stays at 5.
    overlay.flicker = 0.0f;
    overlay.rng.setSeed (5);
    const auto calm = OffscreenRender::render (overlay);
    EXPECT_TRUE (OffscreenRender::samePixels (calm, OffscreenRender::render (overlay)));
    EXPECT_EQ (overlay.rng.getSeed(), 5);

    // Three draws per slice: 2 slices at 0.1, 7 just below 1.
    struct Case { float strength; int slices; };
    // A strength of 0.5 gives 5 slices, which is 15 draws.
    for (const auto& c : { Case { 0.1f, 2 }, Case { 0.5f, 5 }, Case { 0.999f, 7 } })
    {
        overlay.flicker = c.strength;
        overlay.rng.setSeed (11);
        const auto glitched = OffscreenRender::render (overlay);
        EXPECT_EQ (overlay.rng.getSeed(), RandomDraws::seedAfterDraws (11, 3 * c.slices)) << c.strength;
        EXPECT_FALSE (OffscreenRender::samePixels (calm, glitched)) << c.strength;
    }

    // An overlay only a few pixels high still paints its glitch (the title box is 0 px high).
    overlay.flicker = 0.9f;
    // At 0.9 each height still draws for 7 slices, 21 values, even at height 0.
    for (int height = 0; height <= 7; ++height)
    {
        overlay.setSize (600, height);
        overlay.rng.setSeed (3);
        OffscreenRender::render (overlay);
        EXPECT_EQ (overlay.rng.getSeed(), RandomDraws::seedAfterDraws (3, 3 * 7)) << "height " << height;
    }
}

TEST (AboutOverlay, FixedTexts)
{
    // The texts are compared element by element. The link is checked for its target, its text and
    // the accent colour.
    const char* badges[] = { "FW 1.07", "PELLACOR", "8-MODULE ANALYZER" };
    for (size_t i = 0; i < 3; ++i)
        EXPECT_STREQ (AboutOverlay::aboutBadges[i], badges[i]);

    const char* rows[8][2] = {
        { "VECTORSCOPE", "Phosphor stereo image, LINE / DOT modes" },
        { "OSCILLOSCOPE", "CRT waveform view with TRIG capture" },
        { "TRANSIENT", "Attack / sustain detection per band" },
        { "LOUDNESS", "LUFS M/S/I, LRA, True Peak, broadcast targets" },
        { "VU METER", "Separate Peak + RMS bars, clip hold" },
        { "SPECTRUM", "15/31/62 bands, Mid/Side overlay, band audition" },
        { "CORRELATOR", "Per-band L/R phase correlation" },
        { "PANORAMA", "Stereo placement per frequency band" },
    };
    for (size_t j = 0; j < 8; ++j)
    {
        EXPECT_STREQ (AboutOverlay::moduleSpecTable[j].name, rows[j][0]);
        EXPECT_STREQ (AboutOverlay::moduleSpecTable[j].description, rows[j][1]);
    }

    const char* notes[] = { "Right-click any slot to choose its module",
                            "Click and hold inside the Spectrum to audition a single band",
                            "Click a VU Meter clip LED to clear it" };
    for (size_t k = 0; k < 3; ++k)
        EXPECT_STREQ (AboutOverlay::operatingNotes[k], notes[k]);

    AboutOverlay overlay;
    auto* link = linkOf (overlay);
    ASSERT_NE (link, nullptr);
    EXPECT_EQ (link->getURL().toString (false), "https://pellacor.example");
    EXPECT_EQ (link->getButtonText(), "pellacor.example");
    EXPECT_EQ (link->findColour (juce::HyperlinkButton::textColourId), Palette::accent);
}

TEST (AboutOverlay, EveryTextIsPaintedInItsPlaceAtTheDefaultSize)
{
    AboutOverlay overlay;
    overlay.setSize (1100, 620);
    overlay.setVisible (true);
    const auto image = OffscreenRender::render (overlay);

    auto* link = linkOf (overlay);
    ASSERT_NE (link, nullptr);
    // At the default 1100 x 620 size the link is centred: 470 + 160 / 2 = 550, half the width.
    EXPECT_EQ (link->getBounds(), juce::Rectangle<int> (470, 542, 160, 22));
    EXPECT_GT (inkIn (image, link->getBounds()), 30) << "link";

    struct Box { const char* what; juce::Rectangle<int> area; int minInk; };
    // rh is the table row height, 620 * 0.335 / 8, about 25.96 px, and ty is the table top, 0.275
    // * 620, about 170.5 px. So row 0 starts near y 170 and row 7 near y 352.
    const float rh = 620.0f * 0.335f / 8.0f, ty = 0.275f * 620.0f;
    std::vector<Box> boxes {
        { "title", { 300, 17, 500, 86 }, 400 },
        { "badges", { 380, 106, 340, 22 }, 60 },
        { "MODULE SPECIFICATION", { 400, 148, 300, 22 }, 30 },
        { "OPERATING NOTES", { 400, 392, 300, 22 }, 30 },
        { "tagline", { 250, 492, 600, 27 }, 80 },
        { "CALIBRATED", { 869, 518, 220, 20 }, 40 },
        { "PELLACOR stamp", { 869, 537, 220, 12 }, 15 },
        { "Every dB matters.", { 869, 559, 220, 11 }, 10 },
        { "Every detail counts.", { 869, 572, 220, 11 }, 10 },
        { "footer", { 400, 598, 300, 20 }, 20 },
    };
    for (int j = 0; j < 8; ++j)
    {
        const auto y = (int) ((float) j * rh + ty);
        boxes.push_back ({ "row number", { 88, y, 66, (int) rh }, 5 });
        boxes.push_back ({ "module name", { 154, y, 231, (int) rh }, 20 });
        boxes.push_back ({ "description", { 385, y, 473, (int) rh }, 40 });
    }
    for (int k = 0; k < 3; ++k)
    {
        // Each note row is 4.2 % of the height below the one before, starting at 65 %, which is
        // about y 403 at 620 px.
        const auto y = (int) (((float) k * 0.042f + 0.65f) * 620.0f);
        boxes.push_back ({ "note number", { 154, y, 18, 20 }, 3 });
        boxes.push_back ({ "note", { 174, y, 772, 20 }, 40 });
    }
    // minInk is a floor on painted pixels, low enough for short texts such as the row numbers.
    for (const auto& b : boxes)
        EXPECT_GE (inkIn (image, b.area), b.minInk) << b.what << " at y " << b.area.getY();

    // The stamp stays at least 8 px inside the overlay across the window range; at 600 x 400
    // it stands left of the bottom-right screw (which sits 11 px in, radius 5.4).
    struct Stamp { int w, h; juce::Rectangle<int> area; };
    for (const auto& s : { Stamp { 600, 400, { 432, 319, 150, 70 } }, Stamp { 2400, 1400, { 2026, 1193, 220, 92 } },
                           Stamp { 600, 1400, { 442, 1193, 150, 92 } } })
    {
        overlay.setSize (s.w, s.h);
        const auto other = OffscreenRender::render (overlay);
        // Takes a band starting 13 % down the stamp and a quarter of its height tall. For the 600
        // x 400 stamp of height 70 the band starts 9 px down and is 17 px high.
        const auto calibrated = s.area.withTrimmedTop ((int) (0.13f * (float) s.area.getHeight())).withHeight (s.area.getHeight() / 4);
        EXPECT_GT (inkIn (other, calibrated.reduced (4, 0)), 80) << s.w << " x " << s.h;
        // A bright pixel at the stamp's right edge and a dark one 2 px past it place the outline
        // exactly.
        EXPECT_GT (other.getPixelAt (s.area.getRight() - 1, s.area.getCentreY()).getGreen(), 60) << "stamp outline";
        EXPECT_LT (other.getPixelAt (s.area.getRight() + 2, s.area.getCentreY()).getGreen(), 40) << "outside the stamp";
    }
}

TEST (AboutOverlay, DividersCarryTwentyFiveTicksAtEveryWidth)
{
    for (int width = 600; width <= 2400; ++width)
    {
        const auto ticks = AboutOverlay::dividerTickPositions (width);
        ASSERT_EQ (ticks.size(), 25u);
        // The first tick sits at 6 % of the width and the last within 0.1 % of the width of 94 %.
        // At width 1000 that is 60 and about 940.
        EXPECT_FLOAT_EQ (ticks.front(), 0.06f * (float) width);
        EXPECT_NEAR (ticks.back(), 0.94f * (float) width, 1.0e-3f * (float) width) << width;
    }

    // Counted in the painted divider at y = 0.225 H at every width (601 px is the first
    // where stepping along in floats would lose the last tick). Only the tick rows are
    // rasterised.
    AboutOverlay overlay;
    const int height = 400;
    const int row = (int) (0.225f * (float) height) - 2; // the tick rows above the line
    // One image as wide as the widest case is reused, and it is cleared before each width.
    juce::Image image (juce::Image::ARGB, 2400, height, true);
    for (int width = 600; width <= 2400; ++width)
    {
        overlay.setSize (width, height);
        image.clear (image.getBounds());
        {
            juce::Graphics g (image);
            g.reduceClipRegion (0, row - 1, width, 3);
            overlay.paint (g);
        }
        // Counts runs of bright pixels along the row. Two ticks drawn into each other would merge
        // into one run, and a lost tick would drop the count below 25.
        int runs = 0;
        bool inRun = false;
        for (int x = 0; x < width; ++x)
        {
            const bool tick = image.getPixelAt (x, row).getGreen() > 40;
            runs += tick && ! inRun ? 1 : 0;
            inRun = tick;
        }
        EXPECT_EQ (runs, 25) << "width " << width;
    }
}
