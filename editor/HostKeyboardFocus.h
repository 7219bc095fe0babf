#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The editor's controls are worked with the mouse; the keyboard belongs to the host, whose
// shortcuts (the space bar for its transport, Return, the arrows, Tab, Escape) must keep
// working after a click in the editor.
//
// No component of the editor takes the keyboard focus, so no key can toggle a button, step
// a combo box or fire RESET. On X11 the framework also hands the window system's keyboard
// focus to the plug-in's window at every click in it (and to a popup menu's window at a click
// there), and keys then reach the plug-in alone. After every click in one of the plug-in's
// windows this gives that focus back to the host's window that held it before, as soon as
// no popup menu of the plug-in is open any more (a menu closes itself when the plug-in loses
// the focus). Elsewhere the host keeps its focus by itself.
class HostKeyboardFocus : private juce::MouseListener,
                          private juce::Timer
{
public:
    HostKeyboardFocus();
    ~HostKeyboardFocus() override;

    // Stops the component and every component below it from taking the keyboard focus, by a
    // click or otherwise. The editor calls it once it has all its children.
    static void keepFocusOff (juce::Component& root);

private:
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void timerCallback() override;

    struct WindowSystem;
    std::unique_ptr<WindowSystem> windowSystem;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HostKeyboardFocus)
};
