#pragma once

// Real input for the virtual display: mouse and key events made by the X server itself
// (the XTest extension), so that they reach whichever window the server sends them to, as
// a user's would. Each call flushes; false when there is no display or no XTest.
class XTestInput
{
public:
    XTestInput();
    ~XTestInput();

    bool isAvailable() const noexcept { return display != nullptr; }

    // Moves the pointer straight to the screen point.
    bool moveTo (int screenX, int screenY);
    // Moves the pointer to the screen point, then presses and releases the left button there.
    bool clickAt (int screenX, int screenY);
    // Presses and releases the key of an X keysym (XK_Return, XK_space, ...).
    bool tapKey (unsigned long keysym);

private:
    void* display = nullptr;

    XTestInput (const XTestInput&) = delete;
    XTestInput& operator= (const XTestInput&) = delete;
};
