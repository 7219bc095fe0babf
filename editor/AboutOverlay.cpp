/*
 * Draws the data sheet back to front in one paint pass: plate and grid, corner screws, a title
 * that glitches as strongly as flicker says, badges, the module table, the operating notes, the
 * tagline, the stamp and the footer. Nearly every size is a fraction of the overlay's width or
 * height held to a pixel range, so the layout scales with the window. resized places the link and
 * computes notesDrop, which paint adds to each note's row, so paint relies on resized having run
 * at the current size. While the overlay is visible, the timer sets tickCount and flicker and
 * repaints. The title's slices draw from the same rng, so every repaint moves them.
 */
#include "AboutOverlay.h"

#include "Palette.h"
#include "processor/DspMath.h"

namespace
{
    const juce::String productTitle { "TAVRIK VQS" };
    constexpr int denseFlickerTicks = 18;

    // One uniform draw over 0 to n - 1; a range that collapses to nothing (an overlay only a
    // few pixels high) draws from 0..0 instead of handing the generator an empty range.
    int nextBelow (juce::Random& rng, int n)
    {
        return rng.nextInt (juce::jmax (1, n));
    }

    juce::Rectangle<float> intBox (int x, int y, int w, int h)
    {
        // Callers truncate their positions to ints before passing them, so every text box starts
        // and ends on whole pixels.
        return juce::Rectangle<int> (x, y, w, h).toFloat();
    }

    void drawTextIn (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> box,
                     juce::Justification justification = juce::Justification::centred)
    {
        // The final true lets drawText shorten text that doesn't fit its box with an ellipsis
        // instead of spilling past it.
        g.drawText (text, box, justification, true);
    }

    // The rows that a line of text covers with ink when drawn vertically centred in a box
    // (drawText centres the font's full height, ascent and descent, in the box).
    juce::Range<float> inkRows (const juce::Font& font, const juce::String& text, float boxTop, float boxHeight)
    {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (font, text, 0.0f, 0.0f);
        juce::Path outline;
        glyphs.createPath (outline);
        const auto ink = outline.getBounds();
        // Example: a 20 px box at top 100 with a 14 px font of ascent 11 puts the baseline at 100
        // + 3 + 11 = 114. The glyph path's bounds are relative to that baseline, so ink.getY() is
        // negative for letters that rise above it.
        const auto baseline = boxTop + 0.5f * (boxHeight - font.getHeight()) + font.getAscent();
        return { baseline + ink.getY(), baseline + ink.getBottom() };
    }

    // Sizes shared by paint and resized.
    float headingFontHeight (float h) { return DspMath::clampTo (0.03f * h, 9.0f, 14.0f); }
    float noteFontHeight (float h) { return DspMath::clampTo (0.028f * h, 9.0f, 12.5f); }
    // Note k's row starts at (0.65 + 0.042 k) of the height: at H = 600 the rows start at 390, 415
    // and 440 px.
    int noteTop (int k, float h) { return (int) (((float) k * 0.042f + 0.65f) * h); }
    juce::Rectangle<float> notesHeadingBox (int width, float h)
    {
        // The heading sits at 0.633 H, just above the first note's row at 0.65 H. At H = 600 its
        // font clamps to 14 px, giving a 22 px box from 379 to 401, which overlaps the first row.
        return intBox (0, (int) (0.633f * h), width, (int) (1.6f * headingFontHeight (h)));
    }

    constexpr float screwInset = 11.0f;
    constexpr float inkGap = 2.0f;       // between texts (and drawings) that had to be moved apart
    constexpr float touchingGap = 0.5f;  // closer than this, two inks share a row of pixels

    // Example: at W = 800, 0.009 W is 7.2, which clamps to 6 px.
    float screwRadius (float w) { return DspMath::clampTo (0.009f * w, 3.5f, 6.0f); }

    // The calibration stamp: centred at (0.89 W, 0.885 H), kept at least 8 px inside the
    // overlay, and moved left where it would reach the bottom-right screw (a low overlay).
    juce::Rectangle<float> stampBounds (float w, float h)
    {
        // Example at 800 x 600: the stamp is 192 x 78, and sx = 616 is capped to 800 - 192 - 8 =
        // 600. sy = 492 is under its cap of 514. The bottom edge at 570 stays above 600 - 19, so
        // the screw test leaves it alone.
        const auto sw = DspMath::clampTo (0.24f * w, 150.0f, 220.0f);
        const auto sh = DspMath::clampTo (0.13f * h, 70.0f, 92.0f);
        auto sx = 0.89f * w - 0.5f * sw;
        // Each axis works the same way: a start below 8 px snaps to 8; otherwise the start is
        // capped so the far edge stays 8 px inside.
        sx = sx < 8.0f ? 8.0f : juce::jmin (sx, w - sw - 8.0f);
        auto sy = 0.885f * h - 0.5f * sh;
        sy = sy < 8.0f ? 8.0f : juce::jmin (sy, h - sh - 8.0f);

        const auto screwReach = screwInset + screwRadius (w) + inkGap;
        // The stamp moves only when it enters the corner square within screwReach of both the
        // right and the bottom edge. A move to the left alone clears the screw, and jmax still
        // keeps the stamp 8 px from the left edge.
        if (sy + sh > h - screwReach && sx + sw > w - screwReach)
            sx = juce::jmax (8.0f, w - screwReach - sw);
        return { sx, sy, sw, sh };
    }
}

AboutOverlay::AboutOverlay()
    : link (juce::URL (makerWebAddress).getDomain(), juce::URL (makerWebAddress))
{
    // Presses on the plate reach mouseDown and hide the overlay; the link child still takes its
    // own clicks.
    setInterceptsMouseClicks (true, true);
    setVisible (false);
    addAndMakeVisible (link);
    link.setColour (juce::HyperlinkButton::textColourId, Palette::accent);
    link.setFont (uiTypeface (14.0f), false, juce::Justification::centred);
}

AboutOverlay::~AboutOverlay()
{
    // Stops the timer first, so no tick arrives while the overlay is being torn down.
    stopTimer();
}

void AboutOverlay::mouseDown (const juce::MouseEvent&)
{
    setVisible (false);
}

void AboutOverlay::visibilityChanged()
{
    if (isVisible())
    {
        // Every showing restarts the dense flicker phase at tick 0 with a steady title.
        tickCount = 0;
        flicker = 0.0f;
        startTimer (flickerIntervalMs);
    }
    else
    {
        stopTimer();
    }
}

void AboutOverlay::resized()
{
    const auto width = getWidth();
    const auto height = getHeight();
    // The link is a fifth of the width held to 80..160 px and a sixteenth of the height held to
    // 14..22 px. At 800 x 600 that is 160 x 22, centred, at y 525.
    const auto lw = DspMath::clampTo (width / 5, 80, 160);
    const auto lh = DspMath::clampTo (height / 16, 14, 22);
    link.setBounds ((width - lw) / 2, (int) (0.875f * (float) height), lw, lh);

    // On a low overlay the heading's font and the notes' rows shrink at different rates, and
    // the first note would strike through "OPERATING NOTES": there the notes drop until their
    // ink stands 2 px below the heading's.
    const auto H = (float) height;
    const auto heading = notesHeadingBox (width, H);
    const auto headingInk = inkRows (uiTypeface (headingFontHeight (H)), "OPERATING NOTES", heading.getY(), heading.getHeight());
    const auto nb = noteFontHeight (H);
    // nh matches paint's (int) (1.6 * nb), so the ink is measured in the same box that paint draws
    // into.
    const auto nh = (float) (int) (1.6f * nb);
    const auto y0 = (float) noteTop (0, H);
    // The first note's number and text use different fonts in the same row, so the higher of their
    // two ink tops counts.
    const auto noteInkTop = juce::jmin (inkRows (uiTypeface (1.1f * nb), "1.", y0, nh).getStart(),
                                        inkRows (uiTypeface (nb), operatingNotes[0], y0, nh).getStart());
    const auto clearance = noteInkTop - headingInk.getEnd();
    // Example: a clearance of -1.3 px gives ceil (2 + 1.3) = 4 px of drop, and 0.3 px gives 2. A
    // clearance of 0.5 px or more leaves the notes where they are.
    notesDrop = clearance < touchingGap ? (int) std::ceil (inkGap - clearance) : 0;
}

void AboutOverlay::timerCallback()
{
    // tickCount saturates at 18, so it can't grow no matter how long the overlay stays up.
    tickCount = juce::jmin (tickCount + 1, denseFlickerTicks);

    // While tickCount is below 18 (about 0.6 s), ticks 3, 6, 9, 12 and 15 glitch hard at 0.1 to
    // just under 1. After that, each tick has a 1 in 40 chance of a weaker glitch, from 0.1 to
    // just under 0.65.
    if (tickCount < denseFlickerTicks)
        flicker = tickCount % 3 == 0 ? 0.1f + 0.9f * rng.nextFloat() : 0.0f;
    else
        flicker = rng.nextInt (40) == 0 ? 0.1f + 0.55f * rng.nextFloat() : 0.0f;

    // Repaints on every tick, even when flicker stays 0.
    repaint();
}

std::array<float, AboutOverlay::dividerTickCount> AboutOverlay::dividerTickPositions (int width)
{
    const auto w = (float) width;
    const auto x0 = 0.06f * w;
    // 25 ticks give 24 steps. At width 1000 the ticks run from 60 to 940 px, 36.67 px apart.
    const auto step = (0.94f * w - x0) / (float) (dividerTickCount - 1);

    std::array<float, dividerTickCount> positions {};
    for (int i = 0; i < dividerTickCount; ++i)
        positions[(size_t) i] = x0 + (float) i * step;
    return positions;
}

void AboutOverlay::drawGlitchTitle (juce::Graphics& g, const juce::String& text, int y, int w, int h,
                                    float fontHeight, juce::Colour colour, float strength)
{
    g.setFont (uiTypeface (fontHeight));

    const auto box = [&] (int dx, int dy) { return intBox (dx, y + dy, w, h); };

    // Below 0.01 the title is drawn once, unshifted, and nothing is drawn from rng.
    if (strength < 0.01f)
    {
        g.setColour (colour);
        drawTextIn (g, text, box (0, 0));
        return;
    }

    // Two tinted copies sit under the plain title: one shifted right by up to 8 px, the other left
    // by up to 6 px and 1 px down.
    g.setColour (juce::Colour (0xAA00FFCC));
    drawTextIn (g, text, box ((int) (8.0f * strength), 0));
    g.setColour (juce::Colour (0x88FF0033));
    drawTextIn (g, text, box (-(int) (6.0f * strength), 1));
    g.setColour (colour);
    drawTextIn (g, text, box (0, 0));

    // Then come 2 to 7 slices: strength 0.5 gives 2 + 3 = 5, and a strength just under 1 gives 7.
    const auto slices = 2 + (int) (6.0f * strength);
    for (int i = 0; i < slices; ++i)
    {
        // Restoring the state after each slice resets the clip region, so one slice's clip doesn't
        // narrow the next.
        const juce::Graphics::ScopedSaveState saved (g);
        const auto row = y + nextBelow (rng, h);
        // A slice is 1 to max (2, h / 6) px high; h = 84 gives 1..14. Its top row can be anywhere
        // in the title's box.
        const auto sliceHeight = 1 + nextBelow (rng, juce::jmax (2, h / 6));
        // The horizontal shift is uniform within ±28 × strength px and is truncated toward zero.
        const auto shift = (int) ((2.0f * rng.nextFloat() - 1.0f) * strength * 28.0f);
        g.reduceClipRegion (0, row, w, sliceHeight);
        g.setColour (withAlphaByte (colour, 217));
        drawTextIn (g, text, box (shift, 0));
    }
}

void AboutOverlay::paint (juce::Graphics& g)
{
    const auto width = getWidth();
    const auto height = getHeight();
    const auto W = (float) width;
    const auto H = (float) height;

    // The line runs from 0.06 W to 0.94 W. It carries 4 px ticks centred on it, at exactly the x
    // positions that dividerTickPositions returns.
    const auto drawTickedDivider = [&] (float y)
    {
        g.setColour (Palette::outline);
        g.drawLine (0.06f * W, y, 0.94f * W, y, 0.6f);
        g.setColour (withAlphaByte (Palette::accent, 128));
        for (auto x : dividerTickPositions (width))
            g.drawLine (x, y - 2.0f, x, y + 2.0f, 0.6f);
    };

    // 1. Plate and grid.
    g.setColour (juce::Colour (0xF7050B0A));
    g.fillRoundedRectangle (0.0f, 0.0f, W, H, 4.0f);

    // Grid spacing is 0.022 W held to 14..22 px. Lines start one spacing in and stop before the
    // far edge.
    const auto spacing = DspMath::clampTo (0.022f * W, 14.0f, 22.0f);
    g.setColour (Palette::gridMinor.withAlpha (0.09f));
    for (float x = spacing; x < W; x += spacing)
        g.drawLine (x, 0.0f, x, H, 0.5f);
    for (float y = spacing; y < H; y += spacing)
        g.drawLine (0.0f, y, W, y, 0.5f);

    g.setColour (Palette::outline);
    // jmax keeps the outline's size from going negative on an overlay under 2 px.
    g.drawRoundedRectangle (1.0f, 1.0f, juce::jmax (W - 2.0f, 0.0f), juce::jmax (H - 2.0f, 0.0f), 4.0f, 1.0f);

    // 2. Screws.
    {
        const auto r = screwRadius (W);
        const auto drawScrew = [&] (float x, float y)
        {
            g.setColour (juce::Colour (0xFF1A2624));
            g.fillEllipse (x - r, y - r, 2.0f * r, 2.0f * r);
            g.setColour (Palette::outline.brighter (0.25f));
            g.drawEllipse (x - r, y - r, 2.0f * r, 2.0f * r, 0.8f);
            g.setColour (withAlphaByte (Palette::accent, 89));
            g.drawLine (x - 0.6f * r, y - 0.2f * r, x + 0.6f * r, y + 0.2f * r, 0.9f);
        };
        // Screw centres sit screwInset in from each corner; stampBounds uses the same inset and
        // radius to keep the stamp off the bottom-right screw.
        drawScrew (screwInset, screwInset);
        drawScrew (W - screwInset, screwInset);
        drawScrew (screwInset, H - screwInset);
        drawScrew (W - screwInset, H - screwInset);
    }

    // 3. Title.
    drawGlitchTitle (g, productTitle, (int) (0.028f * H), width, (int) (0.14f * H),
                     DspMath::clampTo (0.14f * H, 26.0f, 58.0f), Palette::textBright, flicker);

    // 4. Badges, centred as one row with 8 px between them.
    {
        const auto bh = DspMath::clampTo (0.036f * H, 15.0f, 22.0f);
        const auto by = 0.172f * H;
        const auto bf = DspMath::clampTo (0.5f * bh, 8.0f, 11.5f);
        g.setFont (uiTypeface (bf));

        std::array<float, aboutBadges.size()> widths {};
        auto rowWidth = 8.0f * (float) (aboutBadges.size() - 1);
        for (size_t i = 0; i < aboutBadges.size(); ++i)
        {
            // Badge widths are estimated, not measured: 0.6 font heights per character plus 20 px.
            // A 7-character badge at an 11 px font is 7 × 6.6 + 20 = 66.2 px.
            widths[i] = (float) juce::String (aboutBadges[i]).length() * 0.6f * bf + 20.0f;
            rowWidth += widths[i];
        }

        // The whole row, gaps included, is centred on the middle of the overlay.
        auto x = 0.5f * W - 0.5f * rowWidth;
        for (size_t i = 0; i < aboutBadges.size(); ++i)
        {
            const auto wi = widths[i];
            g.setColour (juce::Colour (0xFF0A1614));
            g.fillRoundedRectangle (x, by, wi, bh, 2.0f);
            g.setColour (Palette::accent.withAlpha (0.45f));
            g.drawRoundedRectangle (x, by, wi, bh, 2.0f, 0.8f);
            g.setColour (Palette::accent.withAlpha (0.85f));
            drawTextIn (g, aboutBadges[i], intBox (juce::roundToInt (x), juce::roundToInt (by),
                                                   juce::roundToInt (wi), juce::roundToInt (bh)));
            x += wi + 8.0f;
        }
    }

    drawTickedDivider (0.225f * H);

    // 5. The module table.
    const auto hf = headingFontHeight (H);
    g.setFont (uiTypeface (hf));
    g.setColour (Palette::caption.withAlpha (0.55f));
    drawTextIn (g, "MODULE SPECIFICATION", intBox (0, (int) (0.24f * H), width, (int) (1.6f * hf)));

    {
        const auto ty = 0.275f * H;
        // One row per entry of the 8-row table, in a 0.335 H span: 25.1 px each at H = 600.
        const auto rh = 0.335f * H * 0.125f;
        const auto numberFont = uiTypeface (DspMath::clampTo (0.5f * rh, 9.0f, 13.0f));
        const auto nameFont = uiTypeface (DspMath::clampTo (0.46f * rh, 9.5f, 13.5f));
        const auto descriptionFont = uiTypeface (DspMath::clampTo (0.4f * rh, 8.5f, 11.5f));

        for (int j = 0; j < (int) moduleSpecTable.size(); ++j)
        {
            const auto& row = moduleSpecTable[(size_t) j];
            const auto y = (float) j * rh + ty;

            g.setColour (Palette::outline.withAlpha (0.3f));
            // The rule under each row runs from 0.08 W to 0.92 W, the table's full width.
            g.drawLine (0.08f * W, y + rh, 0.84f * W + 0.08f * W, y + rh, 0.5f);

            g.setFont (numberFont);
            g.setColour (Palette::accent.withAlpha (0.4f));
            // Columns start at 0.08 W: number 0.06 W wide, name 0.21 W, and the description takes
            // the rest of the 0.84 W table.
            drawTextIn (g, juce::String::formatted ("%02d", j + 1),
                        intBox ((int) (0.08f * W), (int) y, (int) (0.06f * W), (int) rh), juce::Justification::centredLeft);

            g.setFont (nameFont);
            g.setColour (Palette::accent.withAlpha (0.88f));
            drawTextIn (g, row.name, intBox ((int) (0.08f * W + 0.06f * W), (int) y, (int) (0.21f * W), (int) rh),
                        juce::Justification::centredLeft);

            g.setFont (descriptionFont);
            g.setColour (Palette::caption.withAlpha (0.68f));
            drawTextIn (g, row.description,
                        intBox ((int) (0.08f * W + 0.06f * W + 0.21f * W), (int) y,
                                (int) (0.84f * W - 0.06f * W - 0.21f * W), (int) rh),
                        juce::Justification::centredLeft);
        }
    }

    drawTickedDivider (0.618f * H);

    // 6. Operating notes.
    g.setFont (uiTypeface (hf));
    g.setColour (Palette::caption.withAlpha (0.55f));
    drawTextIn (g, "OPERATING NOTES", notesHeadingBox (width, H));

    {
        const auto nb = noteFontHeight (H);
        const auto nh = (int) (1.6f * nb);
        for (int k = 0; k < (int) operatingNotes.size(); ++k)
        {
            // notesDrop from resized shifts every note by the same amount, so their spacing stays
            // the same.
            const auto y = noteTop (k, H) + notesDrop;

            g.setFont (uiTypeface (1.1f * nb));
            g.setColour (Palette::accent.withAlpha (0.55f));
            // The number's box is 18 px wide; the note's text starts 20 px further right.
            drawTextIn (g, juce::String (k + 1) + ".", intBox ((int) (0.14f * W), y, 18, nh),
                        juce::Justification::centredLeft);

            g.setFont (uiTypeface (nb));
            g.setColour (withAlphaByte (Palette::caption, 184));
            drawTextIn (g, operatingNotes[(size_t) k], intBox ((int) (0.14f * W + 20.0f), y, (int) (0.72f * W - 20.0f), nh),
                        juce::Justification::centredLeft);
        }
    }

    drawTickedDivider (0.792f * H);

    // Computed once and used twice: for the tagline's collision test and for drawing the stamp.
    const auto stamp = stampBounds (W, H);

    // 7. Tagline, centred across the overlay; on a narrow, low overlay, where that would run
    // into the stamp, centred in the width left of the stamp instead.
    {
        const auto tf = DspMath::clampTo (0.036f * H, 11.5f, 17.0f);
        const auto font = uiTypeface (tf);
        const juce::String tagline ("Designed by Pellacor. Engineered for critical listening.");
        auto box = intBox (0, (int) (0.795f * H), width, (int) (1.6f * tf));
        const auto textWidth = font.getStringWidthFloat (tagline);
        // Only when the tagline's box reaches below the stamp's top, and the right end of the
        // centred text plus inkGap would pass the stamp's left edge. The box then ends inkGap
        // short of the stamp, and the text centres in that narrower width.
        if (box.getBottom() > stamp.getY() && 0.5f * (W + textWidth) + inkGap > stamp.getX())
            box.setWidth ((float) (int) (stamp.getX() - inkGap));
        g.setFont (font);
        g.setColour (Palette::textBright);
        drawTextIn (g, tagline, box);
    }

    // 8. Calibration stamp.
    {
        const auto sx = stamp.getX(), sy = stamp.getY(), sw = stamp.getWidth(), sh = stamp.getHeight();

        g.setColour (withAlphaByte (Palette::accent, 10));
        g.fillRoundedRectangle (sx, sy, sw, sh, 4.0f);
        g.setColour (withAlphaByte (Palette::accent, 128));
        g.drawRoundedRectangle (sx, sy, sw, sh, 4.0f, 1.2f);

        const auto r = DspMath::clampTo (0.045f * sh, 2.5f, 4.0f);
        const auto drawRing = [&] (float x, float y)
        {
            g.setColour (withAlphaByte (Palette::accent, 115));
            g.drawEllipse (x - r, y - r, 2.0f * r, 2.0f * r, 0.8f);
        };
        drawRing (sx + 10.0f, sy + 10.0f);
        drawRing (sx + sw - 10.0f, sy + 10.0f);
        drawRing (sx + 10.0f, sy + sh - 10.0f);
        drawRing (sx + sw - 10.0f, sy + sh - 10.0f);

        const auto stampText = [&] (const juce::String& text, float fontFraction, juce::Colour colour, float topFraction)
        {
            g.setFont (uiTypeface (fontFraction * sh));
            g.setColour (colour);
            // Each stamp line's font is a fraction of the stamp height. Its box is 1.4 font
            // heights tall and starts that given fraction of the stamp height below the stamp's
            // top.
            drawTextIn (g, text, intBox ((int) sx, (int) (topFraction * sh + sy), (int) sw, (int) (1.4f * fontFraction * sh)));
        };
        stampText ("CALIBRATED", 0.175f, withAlphaByte (Palette::accent, 235), 0.13f);
        stampText ("PELLACOR", 0.115f, Palette::accent.withAlpha (0.6f), 0.36f);

        g.setColour (Palette::accent.withAlpha (0.25f));
        g.drawLine (0.16f * sw + sx, 0.56f * sh + sy, 0.84f * sw + sx, 0.56f * sh + sy, 0.6f);

        stampText ("Every dB matters.", 0.1f, Palette::accent.withAlpha (0.48f), 0.64f);
        stampText ("Every detail counts.", 0.1f, Palette::accent.withAlpha (0.48f), 0.8f);
    }

    // 9. Footer.
    {
        const auto ff = DspMath::clampTo (0.026f * H, 8.5f, 11.5f);
        g.setFont (uiTypeface (ff));
        g.setColour (Palette::caption.withAlpha (0.35f));
        // Its box ends at the bottom edge at the latest: a low overlay would cut the text.
        const auto boxHeight = (int) (1.8f * ff);
        // Example at H = 600: the font clamps to 11.5 px and the box is 20 px. Its top is min
        // (579, 580) = 579.
        drawTextIn (g, "Every frequency is a decision.",
                    intBox (0, juce::jmin ((int) (0.965f * H), height - boxHeight), width, boxHeight));
    }
}
