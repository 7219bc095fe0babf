#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Mouse events built by hand, handed straight to a component's mouse callbacks.
namespace SyntheticMouse
{
    inline juce::ModifierKeys leftButton() { return juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier); }
    inline juce::ModifierKeys rightButton() { return juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier); }

    // An event at a point of the component (its own coordinates), with the given buttons and keys.
    inline juce::MouseEvent eventAt (juce::Component& c, float x, float y, juce::ModifierKeys mods, int clicks = 1)
    {
        const juce::Point<float> pos (x, y);
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), pos, mods,
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                 juce::MouseInputSource::defaultTiltY, &c, &c, now, pos, now, clicks, false);
    }
}
