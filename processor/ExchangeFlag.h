#pragma once

#include <atomic>
#include <thread>

// A try-lock guarding one exchange block between the audio thread and the message thread.
// Neither side ever waits on it: whoever finds it taken skips its update or tick.
class ExchangeFlag
{
public:
    bool tryTake() noexcept
    {
        int expected = 0;
        return flag.compare_exchange_strong (expected, 1, std::memory_order_acquire, std::memory_order_relaxed);
    }

    void release() noexcept { flag.exchange (0, std::memory_order_release); }

    bool isTaken() const noexcept { return flag.load (std::memory_order_relaxed) != 0; }

    // Only for code that is not on the audio thread (prepareToPlay): waits out a reader's
    // short copy before clearing the block behind the flag.
    void takeWaiting() noexcept
    {
        while (! tryTake())
            std::this_thread::yield();
    }

private:
    std::atomic<int> flag { 0 };
};

// Holds a flag for the lifetime of a scope when tryTake succeeded.
class ExchangeFlagScope
{
public:
    explicit ExchangeFlagScope (ExchangeFlag& f) noexcept : flag (f), taken (f.tryTake()) {}
    ~ExchangeFlagScope() { if (taken) flag.release(); }
    ExchangeFlagScope (const ExchangeFlagScope&) = delete;
    ExchangeFlagScope& operator= (const ExchangeFlagScope&) = delete;

    bool isTaken() const noexcept { return taken; }

private:
    ExchangeFlag& flag;
    const bool taken;
};
