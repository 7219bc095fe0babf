/*
 * Picks a colour for a level in dB from descending thresholds at -3, -6, -14 and -26, giving the
 * accent below -26, and builds the panel font for JUCE 8 or earlier.
 */
#include "Palette.h"

juce::Colour levelColour (float levelDb)
{
    if (levelDb >= -3.0f)  return juce::Colour (0xFFFF1500);
    if (levelDb >= -6.0f)  return juce::Colour (0xFFFF6600);
    if (levelDb >= -14.0f) return juce::Colour (0xFFFFD200);
    if (levelDb >= -26.0f) return juce::Colour (0xFF00FF55);
    return Palette::accent;
}

juce::Font uiTypeface (float height)
{
#if JUCE_MAJOR_VERSION >= 8
    return juce::Font (juce::FontOptions ("Iceland", height, juce::Font::plain));
#else
    return juce::Font ("Iceland", height, juce::Font::plain);
#endif
}
