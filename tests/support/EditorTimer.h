#pragma once

#include "editor/VornEditor.h"

// One tick of the editor's own timer, called directly. The timer is a private base of the
// editor; a C-style cast is the one conversion that reaches it from outside.
inline void tickEditor (VornEditor& editor)
{
    ((juce::Timer&) editor).timerCallback();
}
