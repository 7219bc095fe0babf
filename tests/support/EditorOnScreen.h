#pragma once

#include "editor/VornEditor.h"
#include "processor/VornAudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <memory>

// An editor in a real window, clicked through the window as the mouse would click it.
struct EditorOnScreen
{
    static void runMessageLoop (int milliseconds = 30) { juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds); }

    VornAudioProcessor processor;
    std::unique_ptr<VornEditor> editor = std::make_unique<VornEditor> (processor);

    EditorOnScreen()
    {
        // The display's own pointer is kept off the window: its events would land between the
        // synthetic ones (a motion without buttons releases a press).
        const auto screen = juce::Desktop::getInstance().getDisplays().getTotalBounds (true);
        juce::Desktop::setMousePosition (screen.getBottomRight() - juce::Point<int> (1, 1));
        editor->setTopLeftPosition (0, 0);
        editor->addToDesktop (0);
        editor->setVisible (true);
        runMessageLoop();
    }

    ~EditorOnScreen()
    {
        juce::PopupMenu::dismissAllActiveMenus();
        editor.reset();
        runMessageLoop();
    }

    // The mouse at a point of the editor with these buttons down (none: moved or released).
    void mouse (juce::Point<int> editorPoint, juce::ModifierKeys buttons)
    {
        auto* peer = editor->getPeer();
        ASSERT_NE (peer, nullptr);
        // A press in a window brings it to the front and makes it the active one, as the
        // window system's own press handling does before it passes the press on.
        if (buttons.isAnyMouseButtonDown())
            peer->toFront (true);
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, editorPoint.toFloat(), buttons,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                juce::Time::currentTimeMillis());
    }

    void leftPress (juce::Point<int> editorPoint)
    {
        mouse (editorPoint, {});
        mouse (editorPoint, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
    }

    void rightPress (juce::Point<int> editorPoint)
    {
        mouse (editorPoint, {});
        mouse (editorPoint, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
    }

    void release (juce::Point<int> editorPoint) { mouse (editorPoint, {}); }
};
