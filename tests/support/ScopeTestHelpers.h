#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>

// Offscreen rendering and synthetic input for the display tests.
namespace ScopeTestHelpers
{
    // The whole component with its children, painted into a fresh transparent image.
    inline juce::Image render (juce::Component& c)
    {
        juce::Image image (juce::Image::ARGB, std::max (1, c.getWidth()), std::max (1, c.getHeight()), true);
        juce::Graphics g (image);
        c.paintEntireComponent (g, false);
        return image;
    }

    // Only the component's own paint, without its children.
    inline juce::Image renderOwnPaint (juce::Component& c)
    {
        juce::Image image (juce::Image::ARGB, std::max (1, c.getWidth()), std::max (1, c.getHeight()), true);
        juce::Graphics g (image);
        c.paint (g);
        return image;
    }

    inline bool isFullyTransparent (const juce::Image& image)
    {
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() != 0)
                    return false;
        return true;
    }

    inline juce::MouseEvent mouseEvent (juce::Component& c, juce::ModifierKeys mods)
    {
        const juce::Point<float> pos (10.0f, 10.0f);
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), pos, mods,
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &c, &c, now, pos, now, 1, false);
    }

    // Clicks a button the way a user would: through its own click message.
    inline void click (juce::Button& button)
    {
        button.triggerClick();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
    }

    template <typename ChildType>
    ChildType* findChild (juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
            if (auto* typed = dynamic_cast<ChildType*> (child))
                return typed;
        return nullptr;
    }
}
