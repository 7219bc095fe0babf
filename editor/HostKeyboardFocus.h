#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's controls are worked with the mouse; the keyboard belongs to the host, whose
// shortcuts (the space bar for its transport, Return, the arrows, Tab, Escape) must keep
// working after a click in the editor.
//
// No component of the editor takes the keyboard focus, so no key can toggle a button, step
// a combo box or fire RESET. On Linux the editor's window itself takes no keys either: the
// VST3 wrapper gives it the window flag for that, and the plug-in's copy of the framework's
// X11 window code then selects no key events for it and never gives it the X keyboard focus,
// so keys typed over the editor go to the host's window around it, and a click in the editor
// leaves the focus with the host (see cmake/juce_gui_basics.patch).
class HostKeyboardFocus
{
public:
    // Stops the component and every component below it from taking the keyboard focus, by a
    // click or otherwise. The editor calls it once it has all its children.
    static void keepFocusOff (juce::Component& root);
};
