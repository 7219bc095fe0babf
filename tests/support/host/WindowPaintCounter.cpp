/*
 * Counts X damage reports per watched window on its own display connection. The constructor opens
 * the connection and checks for the Damage extension. Each watch call creates a damage object.
 * start flushes those requests and launches run, which reads events and bumps the counter of the
 * window whose damage object reported. run reads the watched vector without a lock, so windows are
 * added only before start.
 */
#include "WindowPaintCounter.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <poll.h>

WindowPaintCounter::WindowPaintCounter()
{
    display = XOpenDisplay (nullptr);
    int errorBase = 0;
    if (display != nullptr)
        hasDamage = XDamageQueryExtension (display, &damageEventBase, &errorBase) != 0;
}

WindowPaintCounter::~WindowPaintCounter()
{
    // Cleared before the join: run checks the flag at least every 20 ms, because its poll times
    // out.
    running = false;
    if (thread.joinable())
        thread.join();
    // Closing the connection frees its damage objects, also of windows that are gone already.
    if (display != nullptr)
        XCloseDisplay (display);
}

void WindowPaintCounter::watch (unsigned long window)
{
    Watched w;
    w.window = window;
    // One report each time the window's damage goes from nothing to something; the counter
    // clears it after each report, so the blits of one frame, which arrive together, count once.
    if (isWorking())
        w.damage = XDamageCreate (display, window, XDamageReportNonEmpty);
    watched.push_back (std::move (w));
}

void WindowPaintCounter::start()
{
    if (! isWorking())
        return;
    // Flushes the XDamageCreate requests so the server holds every damage object before the thread
    // starts reading events.
    XSync (display, False);
    running = true;
    thread = std::thread ([this] { run(); });
}

void WindowPaintCounter::run()
{
    pollfd connection { ConnectionNumber (display), POLLIN, 0 };
    while (running)
    {
        if (XPending (display) == 0)
        {
            // Waits at most 20 ms for server data, so a cleared running flag is noticed soon even
            // when no event comes.
            poll (&connection, 1, 20);
            continue;
        }

        XEvent event;
        XNextEvent (display, &event);
        if (event.type != damageEventBase + XDamageNotify)
            continue;

        const auto& notify = reinterpret_cast<const XDamageNotifyEvent&> (event);
        for (auto& w : watched)
        {
            if (w.damage == notify.damage)
            {
                // The counter is atomic because counts() reads it from another thread.
                ++*w.frames;
                // Subtracting with None clears all damage, so the next drawing raises a new
                // report.
                XDamageSubtract (display, w.damage, None, None);
            }
        }
    }
}

std::vector<int> WindowPaintCounter::counts() const
{
    std::vector<int> result;
    for (const auto& w : watched)
        result.push_back (w.frames->load());
    return result;
}

// Uses a short-lived connection of its own. It returns the given window unchanged when no display
// opens, and otherwise descends through first children until a window has none or the query fails.
unsigned long WindowPaintCounter::innermostWindow (unsigned long window)
{
    Display* d = XOpenDisplay (nullptr);
    if (d == nullptr)
        return window;

    for (;;)
    {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int numChildren = 0;
        if (XQueryTree (d, window, &root, &parent, &children, &numChildren) == 0 || numChildren == 0)
        {
            if (children != nullptr)
                XFree (children);
            break;
        }
        window = children[0];
        XFree (children);
    }
    XCloseDisplay (d);
    return window;
}
