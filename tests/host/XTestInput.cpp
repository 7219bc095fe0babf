/*
 * The constructor opens its own connection to the default X display and keeps it only if the
 * server has the XTest extension; otherwise display stays null and every call returns false.
 * Pointer motion, button presses and key presses are faked on that connection and flushed right
 * away, so the server delivers them without waiting for more requests.
 */
#include "XTestInput.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace
{
    Display* asDisplay (void* d) { return static_cast<Display*> (d); }
}

XTestInput::XTestInput()
{
    auto* d = XOpenDisplay (nullptr);
    if (d == nullptr)
        return;

    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (! XTestQueryExtension (d, &eventBase, &errorBase, &major, &minor))
    {
        XCloseDisplay (d);
        return;
    }
    display = d;
}

XTestInput::~XTestInput()
{
    if (display != nullptr)
        XCloseDisplay (asDisplay (display));
}

bool XTestInput::moveTo (int screenX, int screenY)
{
    if (display == nullptr)
        return false;

    // A screen number of -1 places the pointer on the current screen.
    XTestFakeMotionEvent (asDisplay (display), -1, screenX, screenY, CurrentTime);
    XFlush (asDisplay (display));
    return true;
}

bool XTestInput::clickAt (int screenX, int screenY)
{
    if (display == nullptr)
        return false;

    auto* d = asDisplay (display);
    XTestFakeMotionEvent (d, -1, screenX, screenY, CurrentTime);
    XTestFakeButtonEvent (d, 1, True, CurrentTime);
    // The release is queued with a 30 ms delay after the press.
    XTestFakeButtonEvent (d, 1, False, 30);
    XFlush (d);
    return true;
}

bool XTestInput::tapKey (unsigned long keysym)
{
    if (display == nullptr)
        return false;

    auto* d = asDisplay (display);
    // A keycode of 0 means no key in the current mapping produces the keysym, so nothing is sent.
    const auto code = XKeysymToKeycode (d, (KeySym) keysym);
    if (code == 0)
        return false;

    XTestFakeKeyEvent (d, code, True, CurrentTime);
    XTestFakeKeyEvent (d, code, False, 20);
    XFlush (d);
    return true;
}
