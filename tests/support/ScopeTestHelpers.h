#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>

// Image and child-component checks and button clicks for the display tests.
namespace ScopeTestHelpers
{
    inline bool isFullyTransparent (const juce::Image& image)
    {
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() != 0)
                    return false;
        return true;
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
