/*
 * Answers questions about X windows over its own Xlib connection, opened in the constructor and
 * closed in the destructor, so each method needs isAvailable() first. Queries walk the tree with
 * XQueryTree and read properties, selections and X-Resource client ids. Requests that change the
 * server's state (focus, a client message, a created and destroyed window) end with XSync, so the
 * server has handled them before the call returns.
 */
#include "DesktopProbe.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XRes.h>

namespace
{
    Display* asDisplay (void* d) { return static_cast<Display*> (d); }

    bool hasProperty (Display* d, Window w, Atom property)
    {
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        // Asking for zero items still reports the property's type, which is None when the window
        // lacks the property, without copying any data.
        const auto result = XGetWindowProperty (d, w, property, 0, 0, False, AnyPropertyType, &type, &format, &items, &after, &data);
        if (data != nullptr)
            XFree (data);
        return result == Success && type != None;
    }

    std::vector<Window> childrenOf (Display* d, Window w)
    {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        std::vector<Window> result;
        // On failure the result stays empty, so the search treats the window as a leaf.
        if (XQueryTree (d, w, &root, &parent, &children, &count) != 0 && children != nullptr)
        {
            result.assign (children, children + count);
            XFree (children);
        }
        return result;
    }
}

DesktopProbe::DesktopProbe() : display (XOpenDisplay (nullptr)) {}

DesktopProbe::~DesktopProbe()
{
    if (display != nullptr)
        XCloseDisplay (asDisplay (display));
}

DesktopProbe::WindowId DesktopProbe::focusWindow() const
{
    Window focus = None;
    int revertTo = 0;
    XGetInputFocus (asDisplay (display), &focus, &revertTo);
    return focus;
}

void DesktopProbe::giveFocusTo (WindowId window) const
{
    XSetInputFocus (asDisplay (display), window, RevertToParent, CurrentTime);
    XSync (asDisplay (display), False);
}

bool DesktopProbe::isWithin (WindowId window, WindowId ancestor) const
{
    auto* d = asDisplay (display);
    // Walks up the parent chain until the root's parent, None. The focus values None and
    // PointerRoot name no window, so they count as not within.
    for (Window w = window; w != None && w != PointerRoot;)
    {
        if (w == ancestor)
            return true;

        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree (d, w, &root, &parent, &children, &count) == 0)
            return false;
        if (children != nullptr)
            XFree (children);
        w = parent;
    }
    return false;
}

bool DesktopProbe::screenPositionOf (WindowId window, int& x, int& y) const
{
    Window child = None;
    return XTranslateCoordinates (asDisplay (display), window, DefaultRootWindow (asDisplay (display)),
                                  0, 0, &x, &y, &child) != 0;
}

DesktopProbe::WindowId DesktopProbe::findDescendantWithProperty (WindowId top, const char* propertyName) const
{
    auto* d = asDisplay (display);
    // only_if_exists is True, so a name no client has interned yields None and the search returns
    // 0 without creating the atom.
    const auto property = XInternAtom (d, propertyName, True);
    if (property == None)
        return 0;

    for (auto child : childrenOf (d, top))
    {
        if (hasProperty (d, child, property))
            return child;
        if (const auto found = findDescendantWithProperty (child, propertyName))
            return found;
    }
    return 0;
}

bool DesktopProbe::hasWindowManager() const
{
    auto* d = asDisplay (display);
    // WM_S0 is the ICCCM window manager selection of screen 0; an owner means a manager runs
    // there.
    return XGetSelectionOwner (d, XInternAtom (d, "WM_S0", False)) != None;
}

bool DesktopProbe::windowExists (WindowId window) const
{
    XWindowAttributes attributes;
    return XGetWindowAttributes (asDisplay (display), window, &attributes) != 0;
}

int DesktopProbe::countConnectionsOf (long processId) const
{
    auto* d = asDisplay (display);
    int eventBase = 0, errorBase = 0;
    if (! XResQueryExtension (d, &eventBase, &errorBase))
        return -1;

    // Client 0 with the pid mask asks for the pid of every client; only entries whose pid equals
    // processId are counted.
    XResClientIdSpec every { 0, XRES_CLIENT_ID_PID_MASK };
    long numIds = 0;
    XResClientIdValue* ids = nullptr;
    if (XResQueryClientIds (d, 1, &every, &numIds, &ids) != Success)
        return -1;

    int count = 0;
    for (long i = 0; i < numIds; ++i)
        if (XResGetClientPid (&ids[i]) == (pid_t) processId)
            ++count;
    XResClientIdsDestroy (numIds, ids);
    return count;
}

void DesktopProbe::sendDragEnter (WindowId target, WindowId source) const
{
    auto* d = asDisplay (display);
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = target;
    event.xclient.message_type = XInternAtom (d, "XdndEnter", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long) source;
    // The high byte holds the protocol version, 3, and bit 0 says the source offers more than
    // three types, so the target must read them from the source's XdndTypeList property.
    event.xclient.data.l[1] = (3L << 24) | 1L;
    XSendEvent (d, target, False, NoEventMask, &event);
    XSync (d, False);
}

DesktopProbe::WindowId DesktopProbe::makeDestroyedWindow() const
{
    auto* d = asDisplay (display);
    const auto window = XCreateSimpleWindow (d, DefaultRootWindow (d), 0, 0, 1, 1, 0, 0, 0);
    // The id is returned only after the window is destroyed and the destroy synced, so requests
    // naming it fail.
    XDestroyWindow (d, window);
    XSync (d, False);
    return window;
}
