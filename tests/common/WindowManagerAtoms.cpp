/*
 * On Linux with DISPLAY set, interns the window manager atoms on a connection of its own before
 * JUCE opens one; on other platforms the function does nothing.
 */
#include "WindowManagerAtoms.h"

#if defined (__linux__)
#include <X11/Xlib.h>

#include <cstdlib>

void internWindowManagerAtoms()
{
    if (std::getenv ("DISPLAY") == nullptr)
        return;

    // Static and never closed, so the connection that created the atoms stays alive for the whole
    // run.
    static Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return;

    const char* names[] = { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING",
                            "WM_CHANGE_STATE", "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE",
                            "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_FULLSCREEN", "_NET_FRAME_EXTENTS",
                            "_NET_WORKAREA", "_MOTIF_WM_HINTS", "_NET_WM_ALLOWED_ACTIONS",
                            "_NET_WM_WINDOW_TYPE_COMBO", "_NET_WM_WINDOW_TYPE_NORMAL" };

    for (const char* name : names)
        XInternAtom (display, name, False);

    XSync (display, False);
}
#else
void internWindowManagerAtoms() {}
#endif
