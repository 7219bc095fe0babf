#pragma once

#include <juce_graphics/juce_graphics.h>

// The fixed colours of the panel style.
namespace Palette
{
    const juce::Colour accent { 0xFF00FFB2 };
    const juce::Colour side { 0xFFB266FF };
    const juce::Colour mid { 0xFF00FFB2 };
    const juce::Colour outline { 0xFF1A3535 };
    const juce::Colour gridMajor { 0xFF0F4040 };
    const juce::Colour textBright { 0xFFC8FFE8 };
    const juce::Colour white { 0xFFFFFFFF };
    const juce::Colour black { 0xFF000000 };
    const juce::Colour panel { 0xFF0A2828 };
    const juce::Colour gridMinor { 0xFF0B3030 };
    const juce::Colour caption { 0xFF7AB8A8 };
}

const juce::Colour displayBackground { 0xFF030A0A };
const juce::Colour barBackground { 0xFF070F0E };
const juce::Colour readoutBoxFill { 0xFF070F0E };

// The colour of a level by its height in dB.
juce::Colour levelColour (float levelDb);

// The panel's typeface ("Iceland", plain) at a height in pixels; when the face is missing,
// JUCE's font matching picks its fallback.
juce::Font uiTypeface (float height);

// A colour with its alpha byte replaced by n (0 to 255).
inline juce::Colour withAlphaByte (juce::Colour c, int n) { return c.withAlpha ((juce::uint8) juce::jlimit (0, 255, n)); }
