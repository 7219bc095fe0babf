#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>

// Paints components into offscreen images and compares the results.
namespace OffscreenRender
{
    // The component with its children, painted into a fresh transparent image of at least
    // minW x minH (and at least its own size).
    inline juce::Image render (juce::Component& c, int minW = 1, int minH = 1)
    {
        juce::Image image (juce::Image::ARGB, std::max (c.getWidth(), minW), std::max (c.getHeight(), minH), true,
                           juce::SoftwareImageType());
        juce::Graphics g (image);
        c.paintEntireComponent (g, true);
        return image;
    }

    // Only the component's own paint, without its children.
    inline juce::Image renderOwnPaint (juce::Component& c)
    {
        juce::Image image (juce::Image::ARGB, std::max (1, c.getWidth()), std::max (1, c.getHeight()), true,
                           juce::SoftwareImageType());
        juce::Graphics g (image);
        c.paint (g);
        return image;
    }

    // True when both images have the same size and every pixel matches.
    inline bool samePixels (const juce::Image& a, const juce::Image& b)
    {
        if (a.getBounds() != b.getBounds())
            return false;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    }
}
