/*
 * Turns the processor's loudness readings into a panel of read-outs. update(), called from outside
 * on each tick, pulls the readings, resets the smoothed values when the processor's restart count
 * has moved, eases them toward the new readings and repaints only when the texts or colours
 * derived from them change. paint() lays out a header, a tinted block with the integrated value
 * and five rows below it, sizing fonts and rows from the component's height. The Picture kept in
 * shown links the two: it holds exactly the six strings and five colours that paint draws.
 */
#include "LoudnessPanel.h"

#include "TextWidth.h"
#include "editor/Palette.h"
#include "processor/DspMath.h"
#include "processor/VornAudioProcessor.h"

#include <algorithm>
#include <cmath>

namespace
{
    // Share of the gap closed per update when the integrated reading is below the display; e.g.
    // from -10 toward -20 the first step is 10 × 0.002 = 0.02 LU.
    constexpr float integratedFallFactor = 0.002f;
    constexpr float momentaryFactor = 0.015f;
    constexpr float shortTermFactor = 0.006f;
    constexpr float smallestRangeShown = 0.05f;
    // Vertical layout in px: the header strip ends at 15, the integrated block starts at 17, and
    // the unit row under the digits is 11 high.
    constexpr float headerHeight = 15.0f;
    constexpr float blockTop = 17.0f;
    constexpr float unitRowHeight = 11.0f;

    const juce::Colour hotColour { 0xFFFF1500 };
    const juce::Colour warmColour { 0xFFFFD200 };

    // Text boxes that the layout squeezes to nothing at small sizes are left out.
    void drawTextIn (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> box, juce::Justification justification)
    {
        if (box.getWidth() > 0 && box.getHeight() > 0)
            g.drawText (text, box, justification, true);
    }

    void drawTextIn (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> box, juce::Justification justification)
    {
        if (box.getWidth() > 0.0f && box.getHeight() > 0.0f)
            g.drawText (text, box, justification, true);
    }

    // Cuts toward zero; the layout turns float positions into whole-pixel boxes with it, e.g. 37.9
    // → 37.
    int truncated (float v) noexcept { return (int) v; }

    juce::String rangeText (float lu)
    {
        // e.g. 3.26 → "3.3 LU"; 0.04 → "---".
        return lu < smallestRangeShown ? juce::String ("---") : juce::String (lu, 1) + " LU";
    }
}

// The restart count is taken now, so a restart from before the panel existed does not clear the
// read-outs on the first update.
LoudnessPanel::LoudnessPanel (VornAudioProcessor& processor)
    : audioProcessor (&processor), loudnessRestartsSeen (processor.getLoudnessRestartCount())
{
    setOpaque (true); // paint covers the whole area
    // update() compares against the picture of the initial rest values, so its first tick repaints
    // only if the readings change what is drawn.
    shown = currentPicture();
}

//==============================================================================
void LoudnessPanel::update()
{
    // The count is read before the readings: readings taken after a restart it counts are
    // cleared or newer, and a restart it misses is taken up on the next tick.
    const auto restarts = audioProcessor->getLoudnessRestartCount();

    LoudnessReadings readings;
    // Returning before the restart check leaves loudnessRestartsSeen as it was, so a restart seen
    // on this tick is acted on at the next successful read.
    if (! audioProcessor->getLoudnessReadings (readings))
        return;

    // The reset runs before the new readings are applied, so they smooth from rest rather than
    // from the previous measurement's values.
    if (restarts != loudnessRestartsSeen)
    {
        loudnessRestartsSeen = restarts;
        restartLoudnessReadouts();
    }

    // Range and peaks are shown as read, without smoothing; a negative range is held at 0.
    loudnessRange = std::max (readings.loudnessRange, 0.0f);
    truePeakL = readings.truePeakL;
    truePeakR = readings.truePeakR;

    // A reading above the display replaces it at once; below, the display closes 0.2% of the gap
    // per update.
    if (readings.integrated > integratedDisplay)
        integratedDisplay = readings.integrated;
    else
        integratedDisplay += (readings.integrated - integratedDisplay) * integratedFallFactor;

    // Momentary moves toward its reading with factor 0.015, short-term with the slower 0.006.
    momentaryGlide.advance (momentarySmoothed, readings.momentary, momentaryFactor);
    shortTermGlide.advance (shortTermSmoothed, readings.shortTerm, shortTermFactor);

    // The values keep gliding in steps too small for their one-decimal read-outs.
    const auto picture = currentPicture();
    if (picture != shown)
    {
        shown = picture;
        repaint();
    }
}

// The integrated value would otherwise fall for many seconds from a value of the previous
// measurement; at rest it takes the new one as soon as there is one.
void LoudnessPanel::restartLoudnessReadouts() noexcept
{
    // restLevel -120 lies below emptyAtOrBelow -119, so all three read-outs show "---" until
    // readings arrive, and the instant rise of integratedDisplay takes the first real value in one
    // step.
    integratedDisplay = momentarySmoothed = shortTermSmoothed = restLevel;
    momentaryGlide.restart();
    shortTermGlide.restart();
}

LoudnessPanel::Picture LoudnessPanel::currentPicture() const
{
    // Texts in the order integrated, M, S, LRA, TP L, TP R; only five colours because LRA is
    // always drawn in the accent colour. Colours are kept as ARGB words for comparison.
    return { { formatLufs (integratedDisplay), formatLufs (momentarySmoothed), formatLufs (shortTermSmoothed),
               rangeText (loudnessRange), formatLufs (truePeakL), formatLufs (truePeakR) },
             { loudnessColour (integratedDisplay).getARGB(), loudnessColour (momentarySmoothed).getARGB(),
               loudnessColour (shortTermSmoothed).getARGB(), truePeakColour (truePeakL).getARGB(),
               truePeakColour (truePeakR).getARGB() } };
}

bool LoudnessPanel::Picture::operator== (const Picture& other) const noexcept
{
    // Compares element by element over the fixed-size arrays of both pictures.
    return std::equal (std::begin (texts), std::end (texts), std::begin (other.texts))
        && std::equal (std::begin (colours), std::end (colours), std::begin (other.colours));
}

//==============================================================================
juce::Colour LoudnessPanel::loudnessColour (float lufs)
{
    // Each test is >=, so a value exactly on a threshold takes the hotter colour: -14.0 is warm,
    // -14.1 accent; a NaN passes no test and gets the caption colour.
    if (lufs >= -9.0f)  return hotColour;
    if (lufs >= -14.0f) return warmColour;
    if (lufs >= -23.0f) return Palette::accent;
    return Palette::caption;
}

juce::Colour LoudnessPanel::truePeakColour (float dB)
{
    // -1.0 dB is hot, -2.5 warm, -3.1 accent; a NaN also ends at accent.
    if (dB >= -1.0f) return hotColour;
    if (dB >= -3.0f) return warmColour;
    return Palette::accent;
}

juce::String LoudnessPanel::formatLufs (float x)
{
    // e.g. -14.23 → "-14.2"; -119 and the rest level -120 → "---".
    return x <= LoudnessPanel::emptyAtOrBelow ? juce::String ("---") : juce::String (x, 1);
}

//==============================================================================
void LoudnessPanel::paint (juce::Graphics& g)
{
    const float width = (float) getWidth();
    const float height = (float) getHeight();
    // Height of the integrated block: 36% of what remains after the 19 px above it, held to 28–52
    // px; e.g. height 120 gives 101 × 0.36 = 36.4, height 200 gives 65.2 → 52.
    const float bigH = DspMath::clampTo ((height - 19.0f) * 0.36f, 28.0f, 52.0f);

    // Drawn back to front; the frame goes last so nothing covers it.
    g.fillAll (displayBackground);
    drawHeader (g, width);
    drawIntegratedBlock (g, width, bigH);
    drawRows (g, width, height, bigH);

    g.setColour (Palette::outline);
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, width, height), 1.0f);
}

void LoudnessPanel::drawHeader (juce::Graphics& g, float width) const
{
    g.setColour (readoutBoxFill);
    g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, width, headerHeight));
    g.setColour (Palette::outline);
    // The separator sits just below the 15 px header strip, in the gap before the block at 17.
    g.drawLine (0.0f, headerHeight + 0.5f, width, headerHeight + 0.5f, 0.6f);

    g.setFont (uiTypeface (8.0f));
    g.setColour (withAlphaByte (Palette::caption, 128));
    drawTextIn (g, "LOUDNESS", juce::Rectangle<float> (0.0f, 2.0f, width, 11.0f), juce::Justification::centred);
}

void LoudnessPanel::drawIntegratedBlock (juce::Graphics& g, float width, float bigH) const
{
    const auto colour = loudnessColour (integratedDisplay);

    // Faint tint in the integrated value's colour over the block's full width, with a line along
    // its lower edge.
    g.setColour (withAlphaByte (colour, 15));
    g.fillRect (juce::Rectangle<float> (0.0f, blockTop, width, bigH));
    g.setColour (withAlphaByte (Palette::outline, 102));
    g.drawLine (0.0f, bigH + blockTop, width, bigH + blockTop, 0.5f);

    // Caption size follows the block: 28% of bigH held to 8–11 px.
    const float captionH = DspMath::clampTo (bigH * 0.28f, 8.0f, 11.0f);
    g.setFont (uiTypeface (captionH));
    g.setColour (withAlphaByte (Palette::caption, 140));
    drawTextIn (g, "INTEGRATED", juce::Rectangle<float> (2.0f, 19.0f, width - 4.0f, 11.0f), juce::Justification::left);
    // captionBottom takes the caption text as centred in its 11 px row starting at 19: with
    // captionH 11, 19 + 22 / 2 = 30.
    const float captionBottom = 19.0f + (11.0f + captionH) / 2.0f;

    drawIntegratedValue (g, width, bigH, captionBottom);
}

// The value in large digits, right-aligned, with the unit "LUFS" under it. Where the unit's
// row would reach into the digits, the digits move up just clear of it. Where the block is too
// low for caption, digits and unit one above the other, the unit stands right of the digits
// on their baseline instead.
void LoudnessPanel::drawIntegratedValue (juce::Graphics& g, float width, float bigH, float captionBottom) const
{
    const auto colour = loudnessColour (integratedDisplay);
    // Both layouts right-align to 3 px inside the right edge.
    const int right = truncated (width) - 3;

    const float valueH = DspMath::clampTo (bigH * 0.52f, 16.0f, 26.0f);
    const auto valueFont = uiTypeface (valueH);
    // The digits' box is 2 px taller than the font, truncated; valueInset is the space above the
    // glyphs inside it, e.g. valueH 26 → box 28, inset 1.
    const int valueBoxH = truncated (valueH + 2.0f);
    const float valueInset = ((float) valueBoxH - valueH) / 2.0f;
    int valueTop = truncated (blockTop + bigH * 0.32f);

    const float unitH = DspMath::clampTo (bigH * 0.22f, 7.0f, 9.0f);
    const auto unitFont = uiTypeface (unitH);
    // The unit row starts at bigH + 4, which is 13 px above the block's bottom at bigH + 17;
    // unitFontTop is the top of its text centred in the 11 px row.
    const int unitTop = truncated (bigH + 4.0f);
    const float unitFontTop = (float) unitTop + (unitRowHeight - unitH) / 2.0f;
    const juce::String unit ("LUFS");
    const juce::String value = formatLufs (integratedDisplay);

    // Stacked layout when caption, digits and unit fit one below the other. With bigH 52:
    // captionBottom 30, valueH 26, unitFontTop 57, and 30 + 26 <= 57 holds; valueTop 33 is pulled
    // up to floor(57 - 1 - 26) = 30.
    if (captionBottom + valueH <= unitFontTop)
    {
        valueTop = std::min (valueTop, (int) std::floor (unitFontTop - valueInset - valueH));

        g.setFont (valueFont);
        g.setColour (colour);
        drawTextIn (g, value, juce::Rectangle<int> (0, valueTop, right, valueBoxH), juce::Justification::centredRight);

        g.setFont (unitFont);
        g.setColour (colour.withAlpha (0.6f));
        drawTextIn (g, unit, juce::Rectangle<int> (0, unitTop, right, (int) unitRowHeight), juce::Justification::centredRight);
        return;
    }

    // Side-by-side layout: here the digits only move down, to clear the caption. With bigH 28:
    // captionBottom 28.5 and inset 1 move valueTop from 25 to 28. The digits' box ends unitW +
    // unitGap before the right edge to leave room for the unit.
    valueTop = std::max (valueTop, (int) std::ceil (captionBottom - valueInset));
    const int unitW = (int) std::ceil (TextWidth::of (unitFont, unit));
    const int unitGap = (int) std::ceil (0.4f * unitH);

    g.setFont (valueFont);
    g.setColour (colour);
    drawTextIn (g, value, juce::Rectangle<int> (0, valueTop, right - unitW - unitGap, valueBoxH), juce::Justification::centredRight);

    // The unit's box starts one unit-ascent above the digits' baseline, so both texts share that
    // baseline.
    const float baseline = (float) valueTop + valueInset + valueFont.getAscent();
    g.setFont (unitFont);
    g.setColour (colour.withAlpha (0.6f));
    drawTextIn (g, unit, juce::Rectangle<float> (0.0f, baseline - unitFont.getAscent(), (float) right, unitH),
                juce::Justification::centredRight);
}

void LoudnessPanel::drawRows (juce::Graphics& g, float width, float height, float bigH) const
{
    RowCursor row {};
    // Rows start 4 px below the block's lower edge at bigH + 17.
    row.y = bigH + 21.0f;
    row.rowH = rowHeightFor (height, row.y);
    // Caption column: 35% of the width held to 22–36 px; the values take the rest.
    row.captionW = DspMath::clampTo (width * 0.35f, 22.0f, 36.0f);
    row.fontH = rowFontHeight (row.rowH);

    // Each drawRow and drawDivider moves row.y down; rowHeightFor assumes exactly this sequence of
    // five rows and two dividers.
    drawRow (g, row, width, "M", formatLufs (momentarySmoothed) + " LUFS", loudnessColour (momentarySmoothed));
    drawRow (g, row, width, "S", formatLufs (shortTermSmoothed) + " LUFS", loudnessColour (shortTermSmoothed));
    drawDivider (g, row, width);
    drawRow (g, row, width, "LRA", rangeText (loudnessRange), Palette::accent);
    drawDivider (g, row, width);
    drawRow (g, row, width, "TP L", formatLufs (truePeakL) + " dB", truePeakColour (truePeakL));
    drawRow (g, row, width, "TP R", formatLufs (truePeakR) + " dB", truePeakColour (truePeakR));
}

// Value font: 72% of the row held to 8–11 px; rowHeightFor also uses it to find where the last
// row's text ends.
float LoudnessPanel::rowFontHeight (float rowH) noexcept
{
    return DspMath::clampTo (rowH * 0.72f, 8.0f, 11.0f);
}

// Five rows share the height below the block; the last row's box may end below the edge as
// long as its text, centred in it, stays above the frame. Where it would not, the rows shrink
// so that all five boxes and the dividers fit.
float LoudnessPanel::rowHeightFor (float height, float firstRowY) noexcept
{
    // First try: the height below firstRowY less 4, split five ways, never under 10.
    const float rowH = std::max ((height - firstRowY - 4.0f) / 5.0f, 10.0f);
    // Four rows with their 1 px gaps and the two 3 px dividers come before the last row.
    const float lastRowTop = firstRowY + 4.0f * (rowH + 1.0f) + 6.0f;
    const float lastTextBottom = lastRowTop + (rowH + rowFontHeight (rowH)) / 2.0f;

    if (lastTextBottom <= height - 1.0f)
        return rowH;

    // Subtracting 11 (four 1 px gaps, 6 for the dividers, 1 for the frame) lets the last box end
    // at height - 1. E.g. height 150: firstRowY 68.16 and a first try of 15.57 put the text's
    // bottom at 153.7 > 149, so rows become 14.17 and the last box ends at 149.0. The 10 px floor
    // holds even where it leaves less room.
    return std::max ((height - firstRowY - 11.0f) / 5.0f, 10.0f);
}

void LoudnessPanel::drawRow (juce::Graphics& g, RowCursor& row, float width, const juce::String& caption,
                             const juce::String& text, juce::Colour colour) const
{
    const int top = truncated (row.y);
    const int boxH = truncated (row.rowH);
    const int captionW = truncated (row.captionW);

    // Captions use a smaller font than the values: 62% of the row held to 7–9 px.
    g.setFont (uiTypeface (DspMath::clampTo (row.rowH * 0.62f, 7.0f, 9.0f)));
    g.setColour (withAlphaByte (Palette::caption, 140));
    drawTextIn (g, caption, juce::Rectangle<int> (2, top, captionW, boxH), juce::Justification::centredLeft);

    g.setFont (uiTypeface (row.fontH));
    g.setColour (colour);
    // The value box runs from the caption column's end to 3 px inside the right edge.
    drawTextIn (g, text, juce::Rectangle<int> (captionW, top, truncated (width) - captionW - 3, boxH),
                juce::Justification::centredRight);

    row.y += row.rowH + 1.0f;
}

void LoudnessPanel::drawDivider (juce::Graphics& g, RowCursor& row, float width) const
{
    g.setColour (withAlphaByte (Palette::outline, 102));
    // The divider is inset 4 px on both sides; it takes 3 px from the flow of rows.
    g.drawLine (4.0f, row.y, width - 4.0f, row.y, 0.5f);
    row.y += 3.0f;
}
