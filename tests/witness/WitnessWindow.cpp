// Another application on the same X display as the host under test: a plain Xlib window that
// takes the keyboard focus when it starts and at every click in it, as a simple application
// does, and writes what it receives to a log file, one line each:
//
//   ready <window> <x> <y>   mapped and focused, its window and where it lies on the screen
//   key <keysym>             a key was pressed while it had the focus
//
// Usage: vqs_key_witness <log file> <x> <y> <width> <height>. It runs until it is terminated.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <time.h>

namespace
{
    volatile std::sig_atomic_t stopRequested = 0;

    void requestStop (int) { stopRequested = 1; }

    void writeLine (const char* path, const char* text)
    {
        if (std::FILE* log = std::fopen (path, "a"))
        {
            std::fputs (text, log);
            std::fputc ('\n', log);
            std::fclose (log);
        }
    }

    Window createWitnessWindow (Display* display, int x, int y, int width, int height)
    {
        const auto screen = DefaultScreen (display);
        const auto window = XCreateSimpleWindow (display, RootWindow (display, screen), x, y,
                                                 (unsigned) width, (unsigned) height, 0,
                                                 BlackPixel (display, screen), WhitePixel (display, screen));
        XStoreName (display, window, "key witness");

        XSizeHints size {};
        size.flags = USPosition | USSize;
        size.x = x;
        size.y = y;
        size.width = width;
        size.height = height;
        XSetWMNormalHints (display, window, &size);

        XWMHints hints {};
        hints.flags = InputHint;
        hints.input = True;
        XSetWMHints (display, window, &hints);

        XSelectInput (display, window, KeyPressMask | ButtonPressMask | StructureNotifyMask);
        return window;
    }

    void takeFocus (Display* display, Window window, Time time)
    {
        XSetInputFocus (display, window, RevertToParent, time);
        XFlush (display);
    }
}

int main (int argc, char** argv)
{
    if (argc != 6)
    {
        std::fprintf (stderr, "usage: %s <log file> <x> <y> <width> <height>\n", argv[0]);
        return 2;
    }

    std::signal (SIGTERM, requestStop);
    const char* logPath = argv[1];
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return 1;

    const auto window = createWitnessWindow (display, std::atoi (argv[2]), std::atoi (argv[3]),
                                             std::atoi (argv[4]), std::atoi (argv[5]));
    XMapRaised (display, window);

    bool ready = false;
    while (stopRequested == 0)
    {
        if (XPending (display) == 0)
        {
            // A short nap instead of a blocking wait, so that SIGTERM is seen at once.
            struct timespec nap { 0, 5 * 1000 * 1000 };
            nanosleep (&nap, nullptr);
            continue;
        }

        XEvent event;
        XNextEvent (display, &event);

        if (event.type == MapNotify && ! ready)
        {
            // Where a window manager has placed it: the tests click in it.
            int rootX = 0, rootY = 0;
            Window child = 0;
            XTranslateCoordinates (display, window, DefaultRootWindow (display), 0, 0, &rootX, &rootY, &child);
            takeFocus (display, window, CurrentTime);
            XSync (display, False);

            char line[128];
            std::snprintf (line, sizeof (line), "ready %lu %d %d", (unsigned long) window, rootX, rootY);
            writeLine (logPath, line);
            ready = true;
        }
        else if (event.type == ButtonPress)
        {
            takeFocus (display, window, event.xbutton.time);
        }
        else if (event.type == KeyPress)
        {
            char line[64];
            std::snprintf (line, sizeof (line), "key %lu", (unsigned long) XLookupKeysym (&event.xkey, 0));
            writeLine (logPath, line);
        }
    }

    XCloseDisplay (display);
    return 0;
}
