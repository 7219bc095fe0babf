/*
 * Opens its own connection to the default X display for each grab and copies a rectangle of the
 * root window into pixels, closing the connection on every return path.
 */
#include "ScreenGrab.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

bool grabScreen (int x, int y, int width, int height, std::vector<std::uint32_t>& pixels)
{
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;

    // Waits until the server has finished the requests already sent before the image is read.
    XSync (display, False);
    XImage* image = XGetImage (display, DefaultRootWindow (display), x, y, (unsigned) width, (unsigned) height,
                               AllPlanes, ZPixmap);
    if (image == nullptr)
    {
        XCloseDisplay (display);
        return false;
    }

    pixels.resize ((size_t) width * (size_t) height);
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col)
            pixels[(size_t) row * (size_t) width + (size_t) col] = 0xFF000000u | (std::uint32_t) (XGetPixel (image, col, row) & 0xFFFFFFu);

    XDestroyImage (image);
    XCloseDisplay (display);
    return true;
}
