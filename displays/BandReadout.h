#pragma once

#include <juce_graphics/juce_graphics.h>

// The small frequency read-out box that follows the mouse over the band displays.
namespace BandReadout
{
    // "1 kHz", "1.12 kHz", "12.50 kHz" at and above 1 kHz; "31 Hz" (the whole hertz) below.
    juce::String frequencyText (float hz);

    // Width of the box for a text: its one-line width in the font plus 12, or 60 when the
    // text yields no glyphs.
    float boxWidth (const juce::String& text, const juce::Font& font);

    // Where a read-out box of the width lies across a component of the width: `gap` right of
    // the mouse, or `gap` left of it where it would pass width - 4, but never past either edge:
    // it is held 4 px inside them, and a box wider than that room is narrowed to it (its text
    // is then shortened from the right, keeping the frequency at its start).
    juce::Range<float> boxSpan (float mouseX, float gap, float boxWidth, float componentWidth);

    // Draws the box at y = 22 across boxSpan.
    void draw (juce::Graphics& g, const juce::String& text, float fontHeight, float mouseX, int width);
}
