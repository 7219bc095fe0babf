#pragma once

#include <sched.h>
#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

// Pins every thread of this process to one CPU while it lives (threads started meanwhile
// inherit that from the thread that starts them), so that the message thread, the audio thread
// and every helper thread compete for that one CPU, whatever the machine. Each thread gets its
// former CPU set back at the end; threads started meanwhile get the process's former set.
//
// Pinning can fail (a sandbox that forbids it, a CPU set the process may not use): a case that
// relies on one CPU asks whyNotPinned(), which reads back what the kernel has in force.
class ScopedOneCpu
{
public:
    ScopedOneCpu();
    ~ScopedOneCpu();

    ScopedOneCpu (const ScopedOneCpu&) = delete;
    ScopedOneCpu& operator= (const ScopedOneCpu&) = delete;

    // The CPU chosen for every thread, or -1 when none could be chosen.
    int cpu() const noexcept { return chosenCpu; }

    // Empty when every thread of this process now runs on the chosen CPU alone, as
    // sched_getaffinity reports it; otherwise which threads do not, and why.
    std::string whyNotPinned() const;

private:
    static std::vector<pid_t> threadsOfThisProcess();

    cpu_set_t processCpus {};
    std::vector<std::pair<pid_t, cpu_set_t>> formerCpus;
    int chosenCpu = -1;
    std::string pinningErrors; // what the calls that should have pinned reported
};
