/*
 * These tests check the palette's level colours and UI typeface, and how VornLookAndFeel sets
 * colour ids and draws buttons, knobs, combo boxes and popup menus. Each drawing routine paints
 * into an offscreen image, or its text calls are recorded through a host component. The tests then
 * read pixels, ink bounds or fonts from the result. The helpers in the anonymous namespace
 * recompute brightening, darkening and blending by hand, so expected gradient pixels come from the
 * panel colour's channels rather than from the code under test.
 */
#include "editor/Palette.h"
#include "editor/VornLookAndFeel.h"
#include "support/MeterDisplayTestKit.h"
#include "support/OffscreenRender.h"
#include "support/TextRecorder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    // The default fill is barBackground, so later checks can treat any pixel still equal to
    // barBackground as untouched by the drawing.
    juce::Image blankImage (int w, int h, juce::Colour background = barBackground)
    {
        juce::Image image (juce::Image::ARGB, w, h, true);
        juce::Graphics g (image);
        g.fillAll (background);
        return image;
    }

    // Only red, green and blue are compared; alpha is ignored. The tolerance is inclusive on each
    // channel.
    bool nearColour (juce::Colour actual, int r, int g, int b, int tolerance)
    {
        return std::abs (actual.getRed() - r) <= tolerance && std::abs (actual.getGreen() - g) <= tolerance
            && std::abs (actual.getBlue() - b) <= tolerance;
    }

    // Brightening and darkening by k, worked out by hand from the colour's channels.
    int darkened (int c, float k) { return (int) ((float) c / (1.0f + k)); }
    // This shrinks the distance to white by 1 + k. For example, c = 40 and k = 0.22 gives 255 -
    // (int) (215 / 1.22) = 255 - 176 = 79.
    int brightened (int c, float k) { return 255 - (int) ((float) (255 - c) / (1.0f + k)); }
    // Linear interpolation rounded to the nearest integer. For example, blend (71, 255, 23 / 255)
    // = 71 + 184 × 0.0902 = 87.6, which rounds to 88.
    int blend (int below, int above, float alpha) { return (int) std::lround ((float) below + ((float) above - (float) below) * alpha); }

    // A coarse match for the accent colour 0x00FFB2 that leaves slack for antialiased edges. The
    // dark background and the panel-toned colours used here fail it on green.
    bool isAccentLike (juce::Colour c) { return c.getGreen() > 200 && c.getRed() < 60 && c.getBlue() > 120; }
}

TEST (Palette, LevelColourRowsTakeTheirOwnThreshold)
{
    struct Case { float db; juce::uint32 argb; };
    // Each threshold is paired with a value 0.01 dB below it, so every boundary belongs to the
    // louder row. For example, -3.0 still gives red, while -3.01 drops to orange.
    const Case cases[] = {
        { 6.0f, 0xFFFF1500 },   { -3.0f, 0xFFFF1500 },  { -3.01f, 0xFFFF6600 },
        { -6.0f, 0xFFFF6600 },  { -6.01f, 0xFFFFD200 }, { -14.0f, 0xFFFFD200 },
        { -14.01f, 0xFF00FF55 }, { -26.0f, 0xFF00FF55 }, { -26.01f, 0xFF00FFB2 },
        { -120.0f, 0xFF00FFB2 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (levelColour (c.db).getARGB(), c.argb) << c.db << " dB";

    // The lowest row is the palette's accent itself.
    EXPECT_EQ (levelColour (-26.01f), Palette::accent);
}

TEST (Palette, TypefaceIsPlainAtTheAskedHeightAndStillDrawsText)
{
    const auto font = uiTypeface (17.5f);
    EXPECT_FLOAT_EQ (font.getHeight(), 17.5f);
    EXPECT_FALSE (font.isBold());
    EXPECT_FALSE (font.isItalic());
    EXPECT_FALSE (font.isUnderlined());
    // Only the requested name is checked; the face itself may be missing on the test machine.
    EXPECT_EQ (font.getTypefaceName(), "Iceland");

    // Whether or not the face is installed, some face draws the text.
    auto image = blankImage (120, 30, juce::Colours::black);
    {
        juce::Graphics g (image);
        g.setFont (font);
        g.setColour (juce::Colours::white);
        g.drawText ("TAVRIK VQS", juce::Rectangle<float> (0.0f, 0.0f, 120.0f, 30.0f), juce::Justification::centred, true);
    }
    int lit = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 120; ++x)
            lit += image.getPixelAt (x, y).getBrightness() > 0.5f ? 1 : 0;
    // More than 60 of the 3600 pixels must be bright, which shows that some glyphs were drawn.
    EXPECT_GT (lit, 60);
}

TEST (VornLookAndFeel, ConstructorSetsThePanelColourIds)
{
    VornLookAndFeel lnf;
    EXPECT_EQ (lnf.findColour (juce::Label::textColourId), Palette::textBright);
    EXPECT_EQ (lnf.findColour (juce::ComboBox::backgroundColourId), Palette::panel);
    EXPECT_EQ (lnf.findColour (juce::ComboBox::textColourId), Palette::caption);
    EXPECT_EQ (lnf.findColour (juce::ComboBox::outlineColourId), Palette::outline);
    EXPECT_EQ (lnf.findColour (juce::ComboBox::arrowColourId), Palette::caption);
    EXPECT_EQ (lnf.findColour (juce::PopupMenu::backgroundColourId), barBackground);
    EXPECT_EQ (lnf.findColour (juce::PopupMenu::textColourId), Palette::caption);
    EXPECT_EQ (lnf.findColour (juce::PopupMenu::highlightedBackgroundColourId), Palette::panel);
    EXPECT_EQ (lnf.findColour (juce::PopupMenu::highlightedTextColourId), Palette::accent);
    EXPECT_EQ (lnf.findColour (juce::TextButton::buttonColourId), Palette::panel);
    EXPECT_EQ (lnf.findColour (juce::TextButton::textColourOffId), Palette::caption);
    EXPECT_EQ (lnf.findColour (juce::TextButton::textColourOnId), Palette::accent);
}

TEST (VornLookAndFeel, ButtonFontHeightRule)
{
    // The expected heights fit min (0.42 h, w / (0.62 × chars)) clamped to 6..13, with zero
    // characters counted as one. For example, 80 / (20 × 0.62) = 6.4516.
    struct Case { int chars; float w, h, expected; };
    const Case cases[] = {
        { 5, 60.0f, 24.0f, 10.08f },   // 0.42 h is the smaller
        { 20, 80.0f, 30.0f, 6.4516f }, // long text: width per character rules
        { 20, 40.0f, 30.0f, 6.0f },    // narrow: never below 6
        { 2, 100.0f, 10.0f, 6.0f },    // low: 0.42 h = 4.2, raised to 6
        { 2, 100.0f, 60.0f, 13.0f },   // tall and wide: capped at 13
        { 0, 4.0f, 40.0f, 6.4516f },   // empty text measured as one character
        { 1, 4.0f, 40.0f, 6.4516f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (VornLookAndFeel::buttonTextHeight (c.chars, c.w, c.h), c.expected, 1.0e-3f)
            << c.chars << " chars in " << c.w << " x " << c.h;
}

TEST (VornLookAndFeel, ButtonTextDrawsCentredInTheRuleFontAndDropsWhenPressed)
{
    VornLookAndFeel lnf;
    struct Case { const char* text; int w, h; bool toggled; float fontHeight; bool fits; };
    const Case cases[] = {
        { "RESET", 60, 24, false, 10.08f, true },
        { "MULTIBAND CORRELATOR", 80, 30, true, 6.4516f, true },
        { "MULTIBAND CORRELATOR", 40, 30, false, 6.0f, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.text) + " in " + juce::String (c.w));
        juce::TextButton button (c.text);
        button.setSize (c.w, c.h);
        button.setToggleState (c.toggled, juce::dontSendNotification);

        // The recorder and the offscreen renderer take a component, so this host paints the
        // background and then the look-and-feel's button text, with the pressed state chosen per
        // call.
        struct Host : juce::Component
        {
            VornLookAndFeel& lnf; juce::TextButton& button; bool down;
            Host (VornLookAndFeel& l, juce::TextButton& b, bool d) : lnf (l), button (b), down (d) { setSize (b.getWidth(), b.getHeight()); }
            void paint (juce::Graphics& g) override { g.fillAll (barBackground); lnf.drawButtonText (g, button, true, down); }
        };
        const auto textOf = [&] (bool down) -> TextRecorder::DrawnText
        {
            Host host (lnf, button, down);
            const auto recording = TextRecorder::record (host);
            EXPECT_EQ (recording.texts.size(), 1u) << recording.describe();
            // A failed recording yields an empty DrawnText, so the later expectations fail instead
            // of reading front() of an empty list.
            return recording.texts.empty() ? TextRecorder::DrawnText {} : recording.texts.front();
        };

        const auto up = textOf (false), pressed = textOf (true);
        EXPECT_NEAR (up.height, c.fontHeight, 1.0e-3f);
        if (c.fits)
        {
            EXPECT_EQ (up.text, c.text);
            EXPECT_NEAR (up.ink.getCentreX(), c.w / 2.0f, 1.0f) << "centred across";
        }
        else
        {
            // Text too wide for the rule font must come out shortened but keep its start.
            EXPECT_TRUE (up.text.startsWith ("MULTI")) << up.text;
            EXPECT_LT (up.text.length(), juce::String (c.text).length()) << "shortened";
        }
        EXPECT_GE (up.ink.getX(), 0.0f);
        EXPECT_LE (up.ink.getRight(), (float) c.w);
        // The allowance of 0.3 of the font height covers the gap between the glyph ink and the
        // line box.
        EXPECT_NEAR (up.ink.getCentreY(), c.h / 2.0f, 0.3f * c.fontHeight) << "centred down";
        EXPECT_FLOAT_EQ (pressed.ink.getY(), up.ink.getY() + 1.0f) << "pressing drops the text by 1 px";
        EXPECT_FLOAT_EQ (pressed.ink.getX(), up.ink.getX());

        // The ink is in the accent when toggled, else in the caption colour.
        Host host (lnf, button, false);
        const auto image = OffscreenRender::render (host);
        const auto colour = c.toggled ? Palette::accent : Palette::caption;
        const auto other = c.toggled ? Palette::caption : Palette::accent;
        EXPECT_GT (MeterDisplayTestKit::countTints (image, image.getBounds(), colour, barBackground), 10);
        // No pixel may be tinted with the other state's colour, so the ink colour depends only on
        // the toggle state.
        EXPECT_EQ (MeterDisplayTestKit::countTints (image, image.getBounds(), other, barBackground), 0);
    }
}

TEST (VornLookAndFeel, ButtonBackgroundOutlineGradientAndGloss)
{
    VornLookAndFeel lnf;
    const juce::Colour panel = Palette::panel;  // 0A2828

    struct Case { bool toggled, highlighted, down; };
    const Case cases[] = {
        { false, false, false }, { true, false, true }, { true, false, false }, { false, true, false }, { false, true, true },
    };

    for (const auto& c : cases)
    {
        juce::TextButton button ("X");
        button.setSize (100, 30);
        button.setToggleState (c.toggled, juce::dontSendNotification);

        auto image = blankImage (100, 30);
        {
            juce::Graphics g (image);
            lnf.drawButtonBackground (g, button, juce::Colours::red, c.highlighted, c.down);
        }
        // The pressed and highlighted flags go to the drawing call directly; only the toggle state
        // is read from the button.
        const auto info = ::testing::Message() << "toggled " << c.toggled << " highlighted " << c.highlighted << " down " << c.down;

        // Outline on the top edge (row 1 is covered by the 1.5 px line).
        const auto edge = image.getPixelAt (50, 1);
        // A toggled outline must be strongly green (accent-like). Otherwise the edge stays dark,
        // near the outline colour.
        if (c.toggled)
            EXPECT_TRUE (edge.getGreen() > 120 && edge.getGreen() > edge.getRed() + 100) << info;
        else
            EXPECT_LT (edge.getGreen(), 70) << info;

        // Body colour at row 5 (gloss covers rows 1 to 12.76) and near the bottom (row 26).
        const auto base = [&] (int channel)
        {
            // Highlighting brightens the panel channel by 0.12 before the gradient is applied to
            // it.
            const int v = channel == 0 ? panel.getRed() : (channel == 1 ? panel.getGreen() : panel.getBlue());
            return c.highlighted ? brightened (v, 0.12f) : v;
        };
        const auto gradientAt = [&] (int channel, float y)
        {
            // Worked for the green channel (40), neither highlighted nor pressed: the top is
            // brightened (40, 0.22) = 79 and the bottom is darkened (40, 0.28) = 31.
            const auto top = c.down ? darkened (base (channel), 0.55f) : brightened (base (channel), 0.22f);
            const auto bottom = c.down ? darkened (base (channel), 0.2f) : darkened (base (channel), 0.28f);
            // The gradient spans y = 1 to y = 29. At y = 5.5 the fraction is 4.5 / 28 = 0.16, and
            // blend (79, 31, 0.16) = 71.
            return blend (top, bottom, (y - 1.0f) / 28.0f);
        };
        for (float y : { 5.5f, 26.5f })
        {
            int expected[3];
            for (int ch = 0; ch < 3; ++ch)
            {
                expected[ch] = gradientAt (ch, y);
                // A gloss of white at alpha 23/255 covers the upper rows only when the button is
                // not pressed. This takes 71 to 88 in the example.
                if (! c.down && y < 12.0f)
                    expected[ch] = blend (expected[ch], 255, 23.0f / 255.0f);
            }
            // Up to 3 levels per channel are allowed for rounding in the renderer's gradient.
            EXPECT_TRUE (nearColour (image.getPixelAt (50, (int) y), expected[0], expected[1], expected[2], 3))
                << info << " at y " << y << ": " << image.getPixelAt (50, (int) y).toDisplayString (false)
                << " expected " << expected[0] << "," << expected[1] << "," << expected[2];
        }
    }
}

TEST (VornLookAndFeel, KnobLightsDotsUpToItsPosition)
{
    VornLookAndFeel lnf;
    juce::Slider slider;
    // The arc runs from 1.2π to 2.8π. The 15 dots are sampled on a ring of radius 0.96 × 57 around
    // the centre of the 120 px area.
    const auto start = juce::MathConstants<float>::pi * 1.2f;
    const auto end = juce::MathConstants<float>::pi * 2.8f;
    const int size = 120;
    const float cx = 60.0f, cy = 60.0f, ringRadius = 0.96f * 57.0f;

    const auto litDots = [&] (float pos)
    {
        auto image = blankImage (size, size);
        {
            juce::Graphics g (image);
            lnf.drawRotarySlider (g, 0, 0, size, size, pos, start, end, slider);
        }
        bool isLit[15] {};
        int lit = 0, unlit = 0;
        for (int i = 0; i < 15; ++i)
        {
            const auto a = start + (float) i / 14.0f * (end - start);
            // Using sin for x and minus cos for y measures the angle clockwise from the top.
            const auto p = image.getPixelAt ((int) (cx + ringRadius * std::sin (a)), (int) (cy - ringRadius * std::cos (a)));
            isLit[i] = isAccentLike (p);
            lit += isLit[i] ? 1 : 0;
            // A dot counts as unlit only if it is dark, so a sample landing between dots makes lit
            // + unlit fall short of 15.
            unlit += ! isLit[i] && p.getGreen() < 60 ? 1 : 0;
        }
        EXPECT_EQ (lit + unlit, 15) << "position " << pos;
        for (int i = 0; i < 15; ++i)
            EXPECT_EQ (isLit[i], i < lit) << "lit dots form one run from the start, position " << pos;
        return lit;
    };

    EXPECT_EQ (litDots (0.0f), 1);
    EXPECT_EQ (litDots (1.0f), 15);
    for (int i = 1; i < 15; ++i)
        EXPECT_EQ (litDots ((float) i / 14.0f - 0.00005f), i + 1) << "i " << i;
    EXPECT_EQ (litDots (0.5f), 8);
}

TEST (VornLookAndFeel, KnobInATinyAreaCollapsesToItsCentre)
{
    VornLookAndFeel lnf;
    juce::Slider slider;
    // Radius 0: body, shadow and pointer collapse to the centre (4, 4) and all fifteen dots
    // sit there with radius 1, the last one drawn on top: lit at position 1, unlit below it.
    for (int size : { 6, 4, 0 })
        for (float pos : { 1.0f, 0.5f })
        {
            auto image = blankImage (8, 8);
            {
                juce::Graphics g (image);
                // The area starts at (1, 1), so with size 0 everything collapses onto the pixels
                // checked around (4, 4).
                lnf.drawRotarySlider (g, 1, 1, size, size, pos, 3.7f, 8.8f, slider);
            }
            const auto info = ::testing::Message() << "size " << size << " position " << pos;
            for (auto p : { juce::Point<int> (3, 3), juce::Point<int> (4, 4) })
            {
                const auto c = image.getPixelAt (p.x, p.y);
                if (pos == 1.0f)
                    EXPECT_TRUE (isAccentLike (c)) << info << " " << c.toDisplayString (true);
                else
                    EXPECT_TRUE (c != barBackground && c.getGreen() < 60) << info << " " << c.toDisplayString (true);
            }
            // The opposite corners stay at the background, so nothing spreads out of the tiny
            // area.
            EXPECT_EQ (image.getPixelAt (0, 7), barBackground) << info;
            EXPECT_EQ (image.getPixelAt (7, 0), barBackground) << info;
        }
}

TEST (VornLookAndFeel, ComboArrowSitsEightToFourteenPixelsFromTheRight)
{
    VornLookAndFeel lnf;
    juce::ComboBox box;
    for (int w : { 40, 100, 257 })
        for (int h : { 18, 24, 31 })
        {
            auto image = blankImage (w, h, juce::Colours::black);
            {
                juce::Graphics g (image);
                // A button area elsewhere is ignored: the arrow follows the width alone.
                lnf.drawComboBox (g, w, h, false, 0, 0, 20, h, box);
            }
            // This finds the bounding box of pixels with red above 60 on the black image. The
            // panel (0x0A) and outline (0x1A) stay below that, so only the arrow is measured.
            int minX = w, maxX = -1, minY = h, maxY = -1;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    if (image.getPixelAt (x, y).getRed() > 60)
                    {
                        minX = juce::jmin (minX, x); maxX = juce::jmax (maxX, x);
                        minY = juce::jmin (minY, y); maxY = juce::jmax (maxY, y);
                    }
            // The arrow's right end must lie between w - 11 and w - 9, and its left end no further
            // in than w - 14. For example, 86 to 91 for w = 100.
            EXPECT_GE (minX, w - 14) << w << " x " << h;
            EXPECT_LE (maxX, w - 9) << w << " x " << h;
            EXPECT_GE (maxX, w - 11) << w << " x " << h;
            // Vertically, the arrow stays within a few pixels of the middle at every height.
            EXPECT_GE (minY, h / 2 - 4) << w << " x " << h;
            EXPECT_LE (maxY, h / 2 + 3) << w << " x " << h;

            // Away from the arrow, the body is exactly the panel colour.
            EXPECT_TRUE (nearColour (image.getPixelAt (w / 3, h / 2), 0x0A, 0x28, 0x28, 0)) << "body is the panel colour";
            EXPECT_TRUE (nearColour (image.getPixelAt (w / 3, 0), 0x1A, 0x35, 0x35, 8)) << "outline";
        }
}

TEST (VornLookAndFeel, PopupMenuBackground)
{
    VornLookAndFeel lnf;
    // The image starts white, so any pixel the menu background leaves unpainted would fail the
    // checks.
    auto image = blankImage (80, 60, juce::Colours::white);
    {
        juce::Graphics g (image);
        lnf.drawPopupMenuBackground (g, 80, 60);
    }
    EXPECT_EQ (image.getPixelAt (40, 30), barBackground);
    // The top edge and the right edge carry the outline colour; the inside is barBackground.
    EXPECT_TRUE (nearColour (image.getPixelAt (40, 0), 0x1A, 0x35, 0x35, 8));
    EXPECT_TRUE (nearColour (image.getPixelAt (79, 30), 0x1A, 0x35, 0x35, 8));
}
