/*
 * Recursively clears both keyboard-focus flags on the component and on each of its descendants.
 */
#include "HostKeyboardFocus.h"

void HostKeyboardFocus::keepFocusOff (juce::Component& root)
{
    root.setWantsKeyboardFocus (false);
    root.setMouseClickGrabsKeyboardFocus (false);
    for (auto* child : root.getChildren())
        keepFocusOff (*child);
}
