#pragma once

#include <juce_graphics/juce_graphics.h>

// The width a text takes on one line in a font, whitespace included: what the displays use to
// keep neighbouring texts apart.
namespace TextWidth
{
    float of (const juce::Font& font, const juce::String& text);
}
