#pragma once

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

// Counts how often other clients draw into given X windows (the windows of a plug-in's editor,
// which the host cannot look inside), through the X server's damage reports, on its own X
// connection and thread. A frame blitted as several rectangles in one go counts once. Only what
// is on screen is reported: windows must not cover one another to be counted in full.
class WindowPaintCounter
{
public:
    WindowPaintCounter();
    ~WindowPaintCounter();

    WindowPaintCounter (const WindowPaintCounter&) = delete;
    WindowPaintCounter& operator= (const WindowPaintCounter&) = delete;

    // False when there is no X display or it cannot report damage.
    bool isWorking() const noexcept { return display != nullptr && hasDamage; }

    // Starts counting for a window; call before start().
    void watch (unsigned long window);
    void start();

    // Frames drawn into each watched window so far, in the order they were added.
    std::vector<int> counts() const;

    // The innermost window under a window, following first children: the window a plug-in's
    // editor draws into, inside the host's window.
    static unsigned long innermostWindow (unsigned long window);

private:
    void run();

    struct Watched
    {
        unsigned long window = 0, damage = 0;
        std::unique_ptr<std::atomic<int>> frames = std::make_unique<std::atomic<int>> (0);
    };

    struct _XDisplay* display = nullptr;
    bool hasDamage = false;
    int damageEventBase = 0;
    std::vector<Watched> watched;
    std::atomic<bool> running { false };
    std::thread thread;
};
