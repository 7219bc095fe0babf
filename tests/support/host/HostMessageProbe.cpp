/*
 * A worker thread posts to the message queue every interval until the time is up or the destructor
 * clears posting. Each post reserves a slot in the shared log under its mutex, and the queued
 * message stamps its run time into that slot. The readers take the same mutex.
 */
#include "HostMessageProbe.h"

#include <chrono>

namespace
{
    double nowMilliseconds() { return juce::Time::getMillisecondCounterHiRes(); }
}

HostMessageProbe::HostMessageProbe (double secondsToPost, int intervalMilliseconds)
{
    thread = std::thread ([this, secondsToPost, intervalMilliseconds]
    {
        const auto period = std::chrono::milliseconds (intervalMilliseconds);
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double> (secondsToPost);
        // One second at 50 ms posts 20 messages; the first is posted at once.
        for (auto next = std::chrono::steady_clock::now(); posting && next < end; next += period)
        {
            std::this_thread::sleep_until (next);
            post();
        }
    });
}

HostMessageProbe::~HostMessageProbe()
{
    posting = false;
    // Can wait up to one interval while the thread sleeps.
    thread.join();
}

void HostMessageProbe::post()
{
    // Taken under the lock, so each message fills its own slot however many posts follow before it
    // runs.
    size_t index;
    {
        const std::lock_guard<std::mutex> hold (log->lock);
        index = log->postedAt.size();
        log->postedAt.push_back (nowMilliseconds());
        log->ranAt.push_back (-1.0);
    }
    // The log outlives the probe for as long as a message still refers to it.
    juce::MessageManager::callAsync ([log = log, index]
    {
        const std::lock_guard<std::mutex> hold (log->lock);
        log->ranAt[index] = nowMilliseconds();
    });
}

double HostMessageProbe::worstWaitMilliseconds() const
{
    const double now = nowMilliseconds();
    const std::lock_guard<std::mutex> hold (log->lock);
    double worst = 0.0;
    for (size_t i = 0; i < log->postedAt.size(); ++i)
        worst = juce::jmax (worst, (log->ranAt[i] < 0.0 ? now : log->ranAt[i]) - log->postedAt[i]);
    return worst;
}

int HostMessageProbe::numPosted() const
{
    const std::lock_guard<std::mutex> hold (log->lock);
    return (int) log->postedAt.size();
}

int HostMessageProbe::numRun() const
{
    const std::lock_guard<std::mutex> hold (log->lock);
    int run = 0;
    for (const double t : log->ranAt)
        run += t >= 0.0 ? 1 : 0;
    return run;
}
