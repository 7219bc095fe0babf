/*
 * Measures a string's one-line width, using the glyph-arrangement call on JUCE 8 and later.
 */
#include "TextWidth.h"

float TextWidth::of (const juce::Font& font, const juce::String& text)
{
#if JUCE_MAJOR_VERSION >= 8
    return juce::GlyphArrangement::getStringWidth (font, text);
#else
    return font.getStringWidthFloat (text);
#endif
}
