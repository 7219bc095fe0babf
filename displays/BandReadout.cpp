/*
 * Formats a frequency and draws it in a rounded box beside the mouse. The box flips to the left of
 * the mouse when it would cross the right margin, and it is clamped inside the component.
 */
#include "BandReadout.h"

#include "editor/Palette.h"

#include <cmath>

namespace BandReadout
{
    juce::String frequencyText (float hz)
    {
        if (hz >= 1000.0f)
        {
            // Whole kilohertz print with no decimals: 2000 gives "2 kHz" and 1250 gives "1.25
            // kHz"; below 1000 the value is truncated, so 63.5 gives "63 Hz".
            const int places = std::fmod (hz, 1000.0f) == 0.0f ? 0 : 2;
            return juce::String (hz / 1000.0f, places) + " kHz";
        }
        return juce::String ((int) hz) + " Hz";
    }

    float boxWidth (const juce::String& text, const juce::Font& font)
    {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (font, text, 0.0f, 0.0f);
        // Text with no glyphs falls back to a fixed width of 60.
        if (glyphs.getNumGlyphs() == 0)
            return 60.0f;
        return glyphs.getBoundingBox (0, -1, true).getWidth() + 12.0f;
    }

    juce::Range<float> boxSpan (float mouseX, float gap, float boxWidth, float componentWidth)
    {
        constexpr float margin = 4.0f;
        // The box is never wider than the component less both margins, and never negative.
        const float width = juce::jmax (0.0f, juce::jmin (boxWidth, componentWidth - 2.0f * margin));
        const float preferred = mouseX + gap + boxWidth > componentWidth - margin ? mouseX - boxWidth - gap : mouseX + gap;
        // With a width of 300, the mouse at 250, a gap of 8 and a box of 80, 338 exceeds 296, so
        // the box spans 162 to 242.
        const float x = juce::jmax (margin, juce::jmin (preferred, componentWidth - margin - width));
        return { x, x + width };
    }

    void draw (juce::Graphics& g, const juce::String& text, float fontHeight, float mouseX, int width)
    {
        const auto font = uiTypeface (fontHeight);
        const float boxH = fontHeight + 8.0f;
        const auto span = boxSpan (mouseX, 8.0f, boxWidth (text, font), (float) width);
        const float boxX = span.getStart(), boxW = span.getLength();
        const juce::Rectangle<float> box (boxX, 22.0f, boxW, boxH);

        g.setColour (readoutBoxFill);
        g.fillRoundedRectangle (box, 3.0f);
        g.setColour (Palette::outline);
        g.drawRoundedRectangle (box, 3.0f, 0.7f);

        g.setColour (Palette::accent);
        g.setFont (font);
        g.drawText (text, juce::Rectangle<float> ((float) (int) (boxX + 6.0f), 22.0f, (float) (int) (boxW - 7.0f), (float) (int) boxH),
                    juce::Justification::centredLeft, true);
    }
}
