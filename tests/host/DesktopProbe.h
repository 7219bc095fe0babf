#pragma once

#include <cstdint>
#include <vector>

// The test's own view of the X display, on a connection of its own: who holds the keyboard
// focus, where a window lies, which windows sit inside another, whether a window manager runs,
// and how many connections a process has open to the server.
class DesktopProbe
{
public:
    using WindowId = unsigned long;

    DesktopProbe();
    ~DesktopProbe();

    DesktopProbe (const DesktopProbe&) = delete;
    DesktopProbe& operator= (const DesktopProbe&) = delete;

    bool isAvailable() const noexcept { return display != nullptr; }
    void* getDisplay() const noexcept { return display; }

    // The window that holds the X keyboard focus: 0 for none, 1 for "the window under the
    // pointer" (PointerRoot), else the window.
    WindowId focusWindow() const;

    // Gives the window the X keyboard focus, as a host does that keeps it on its own window.
    void giveFocusTo (WindowId window) const;

    // True when the window is the ancestor or one of its descendants.
    bool isWithin (WindowId window, WindowId ancestor) const;

    // The screen position of a window's top-left corner.
    bool screenPositionOf (WindowId window, int& x, int& y) const;

    // The first window below the given one (depth first, itself excluded) that carries the
    // property; 0 if none does.
    WindowId findDescendantWithProperty (WindowId top, const char* propertyName) const;

    // A window manager holds the screen's window manager selection.
    bool hasWindowManager() const;

    // Asks the server about the window: an error when it does not exist.
    bool windowExists (WindowId window) const;

    // The connections to the X server that the process holds (X-Resource extension); -1 when
    // the server cannot tell.
    int countConnectionsOf (long processId) const;

    // Sends an XdndEnter message to the window, naming the source window and the drag
    // protocol's version 3 with more than three types (so the target reads the source's list).
    void sendDragEnter (WindowId target, WindowId source) const;

    // A window that existed and is gone: any request naming it fails.
    WindowId makeDestroyedWindow() const;

private:
    void* display = nullptr;
};
