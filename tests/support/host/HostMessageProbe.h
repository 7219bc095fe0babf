#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// What a host's own work sees of its message loop: from its own thread, posts a message to the
// host's message queue at a fixed interval for a given time, and records how long each message
// waited until the message thread ran it.
class HostMessageProbe
{
public:
    HostMessageProbe (double secondsToPost, int intervalMilliseconds = 50);
    ~HostMessageProbe();

    HostMessageProbe (const HostMessageProbe&) = delete;
    HostMessageProbe& operator= (const HostMessageProbe&) = delete;

    // The longest wait in milliseconds; a message that has not run yet counts with the time it
    // has waited so far.
    double worstWaitMilliseconds() const;
    int numPosted() const;
    int numRun() const;

private:
    struct Log
    {
        std::mutex lock;
        std::vector<double> postedAt, ranAt; // ms; ranAt is negative until the message ran
    };

    void post();

    std::shared_ptr<Log> log = std::make_shared<Log>();
    std::atomic<bool> posting { true };
    std::thread thread;
};
