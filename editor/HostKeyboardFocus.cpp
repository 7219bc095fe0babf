// On X11, the framework's own declarations of the X library, which it loads at run time: the
// module does not link the X library itself.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "HostKeyboardFocus.h"

#if JUCE_LINUX || JUCE_BSD
namespace
{
    juce::X11Symbols& x11() { return *juce::X11Symbols::getInstance(); }

    // A window of the host may be gone by the time it is asked about: the error that X then
    // reports is expected, and must not reach a handler that ends the process.
    int ignoreError (Display*, XErrorEvent*) { return 0; }

    struct ErrorTrap
    {
        explicit ErrorTrap (Display* d) : display (d), previous (x11().xSetErrorHandler (ignoreError)) {}
        ~ErrorTrap()
        {
            x11().xSync (display, False);
            x11().xSetErrorHandler (previous);
        }

        Display* display;
        int (*previous) (Display*, XErrorEvent*);
    };
}

// The X keyboard focus, on a connection of its own: which window holds it, whether that is a
// window of this plug-in, and handing it back.
struct HostKeyboardFocus::WindowSystem
{
    WindowSystem() : display (x11().xOpenDisplay (nullptr)) {}
    ~WindowSystem()
    {
        if (display != nullptr)
            x11().xCloseDisplay (display);
    }

    Window focusWindow() const
    {
        Window focus = None;
        int revertTo = 0;
        x11().xGetInputFocus (display, &focus, &revertTo);
        return focus;
    }

    // A window of one of the plug-in's own windows (its editor, a popup menu), or inside one.
    bool isPluginWindow (Window window) const
    {
        while (window != None && window != PointerRoot)
        {
            for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
                if ((Window) (juce::pointer_sized_uint) juce::ComponentPeer::getPeer (i)->getNativeHandle() == window)
                    return true;

            Window root = None, parent = None;
            Window* children = nullptr;
            unsigned int numChildren = 0;
            if (x11().xQueryTree (display, window, &root, &parent, &children, &numChildren) == 0)
                return false;
            if (children != nullptr)
                x11().xFree (children);
            if (window == root)
                return false;
            window = parent;
        }
        return false;
    }

    bool holdsNothing (Window window) const
    {
        return window == None || window == PointerRoot || window == x11().xDefaultRootWindow (display);
    }

    // While the focus is with the host, remembers where.
    void rememberHostWindow()
    {
        const ErrorTrap trap (display);
        const auto focus = focusWindow();
        if (! holdsNothing (focus) && ! isPluginWindow (focus))
            hostWindow = focus;
    }

    // When a click left the focus with the plug-in (or, once a popup menu closed, with
    // nothing, so that keys would go to whatever window is under the pointer), back to the
    // host's window, if that still exists.
    void giveFocusBack()
    {
        if (hostWindow == None)
            return;

        const ErrorTrap trap (display);
        const auto focus = focusWindow();
        if (focus == hostWindow || ! (holdsNothing (focus) || isPluginWindow (focus)))
            return;

        XWindowAttributes attributes;
        if (x11().xGetWindowAttributes (display, hostWindow, &attributes) == 0 || attributes.map_state != IsViewable)
            return;

        x11().xSetInputFocus (display, hostWindow, RevertToParent, CurrentTime);
        x11().xFlush (display);
    }

    Display* display;
    Window hostWindow = None;
};
#else
struct HostKeyboardFocus::WindowSystem
{
    void rememberHostWindow() {}
    void giveFocusBack() {}
};
#endif

HostKeyboardFocus::HostKeyboardFocus()
{
   #if JUCE_LINUX || JUCE_BSD
    windowSystem = std::make_unique<WindowSystem>();
    if (windowSystem->display == nullptr)
        windowSystem.reset();
   #endif

    if (windowSystem != nullptr)
        juce::Desktop::getInstance().addGlobalMouseListener (this);
}

HostKeyboardFocus::~HostKeyboardFocus()
{
    stopTimer();
    juce::Desktop::getInstance().removeGlobalMouseListener (this);
}

void HostKeyboardFocus::keepFocusOff (juce::Component& root)
{
    root.setWantsKeyboardFocus (false);
    root.setMouseClickGrabsKeyboardFocus (false);
    for (auto* child : root.getChildren())
        keepFocusOff (*child);
}

// The pointer comes into the plug-in before it clicks there: the focus is still the host's.
void HostKeyboardFocus::mouseEnter (const juce::MouseEvent&)
{
    windowSystem->rememberHostWindow();
}

// The click is over; a combo box may have opened its menu meanwhile.
void HostKeyboardFocus::mouseUp (const juce::MouseEvent&)
{
    startTimer (20);
}

// A popup menu is a modal component while it is open.
void HostKeyboardFocus::timerCallback()
{
    if (juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0)
        return;

    stopTimer();
    windowSystem->giveFocusBack();
}
