#pragma once

#include "ChildProgram.h"

#include <juce_core/juce_core.h>

#include <memory>

// Another application on the test's display: the witness window (tests/witness), in a process
// of its own, which takes the keyboard focus when it starts and when it is clicked, and logs
// the keys it receives.
class KeyWitness
{
public:
    // Starts the witness with its window at this place and size, and waits until it is mapped
    // and has taken the focus (false after five seconds).
    bool open (int x, int y, int width, int height);

    // Ends the witness's process; the X server then destroys its window.
    void close();

    bool isOpen() const noexcept { return process != nullptr; }
    unsigned long window() const noexcept { return windowId; }
    int centreX() const noexcept { return screenX + width / 2; }
    int centreY() const noexcept { return screenY + height / 2; }

    // The keysyms of the keys it has received, in order.
    juce::Array<unsigned long> keysReceived() const;
    void forgetKeys();

private:
    juce::StringArray logLines() const;

    juce::TemporaryFile log { ".log" };
    std::unique_ptr<ChildProgram> process;
    unsigned long windowId = 0;
    int screenX = 0, screenY = 0, width = 0, height = 0;
    int linesForgotten = 0;
};
