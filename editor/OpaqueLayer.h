#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

// A picture that changes only with a component's size (a panel, a grid, a scale), painted
// once and then copied on every paint.
namespace OpaqueLayer
{
    // Paints into an ARGB image of the size, as a paint into the window draws, and returns an
    // RGB copy: the picture covers its whole area, so the copy holds the same pixels and is
    // copied without blending.
    juce::Image render (int width, int height, const std::function<void (juce::Graphics&)>& paint);
}
