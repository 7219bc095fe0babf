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

    // Draws the box at y = 22, right of the mouse (left of it when it would pass width - 4).
    void draw (juce::Graphics& g, const juce::String& text, float fontHeight, float mouseX, int width);
}
