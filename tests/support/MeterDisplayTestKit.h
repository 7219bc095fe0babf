#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cmath>

// Checks on the colours painted by the meter displays.
namespace MeterDisplayTestKit
{
    // True when the pixel is the background with `colour` painted over it at a coverage of at
    // least minCoverage (anti-aliased text and lines count by their coverage).
    inline bool isTintOf (juce::Colour pixel, juce::Colour colour, juce::Colour background, float minCoverage = 0.35f)
    {
        const auto full = background.overlaidWith (colour);
        const int bg[3] = { background.getRed(), background.getGreen(), background.getBlue() };
        const int target[3] = { full.getRed(), full.getGreen(), full.getBlue() };
        const int px[3] = { pixel.getRed(), pixel.getGreen(), pixel.getBlue() };

        int widest = 0;
        for (int c = 1; c < 3; ++c)
            if (std::abs (target[c] - bg[c]) > std::abs (target[widest] - bg[widest]))
                widest = c;

        const int span = target[widest] - bg[widest];
        if (span == 0)
            return false;

        const float coverage = (float) (px[widest] - bg[widest]) / (float) span;
        if (coverage < minCoverage || coverage > 1.1f)
            return false;

        for (int c = 0; c < 3; ++c)
        {
            const float predicted = (float) bg[c] + (float) (target[c] - bg[c]) * coverage;
            if (std::abs ((float) px[c] - predicted) > 24.0f)
                return false;
        }
        return true;
    }

    // Pixels of the image inside the area (clipped to the image) that are tints of `colour`.
    inline int countTints (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, juce::Colour background)
    {
        area = area.getIntersection (image.getBounds());
        int count = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (isTintOf (image.getPixelAt (x, y), colour, background))
                    ++count;
        return count;
    }

    // Leftmost column in the area holding any pixel that differs from the background, or -1.
    inline int leftmostInk (const juce::Image& image, juce::Rectangle<int> area, juce::Colour background)
    {
        area = area.getIntersection (image.getBounds());
        for (int x = area.getX(); x < area.getRight(); ++x)
            for (int y = area.getY(); y < area.getBottom(); ++y)
                if (image.getPixelAt (x, y) != background)
                    return x;
        return -1;
    }

}
