#pragma once

#include <sched.h>
#include <sys/types.h>

#include <utility>
#include <vector>

// Pins every thread of this process to one CPU while it lives (threads started meanwhile
// inherit that from the thread that starts them), so that the message thread, the audio thread
// and every helper thread compete for that one CPU, whatever the machine. Each thread gets its
// former CPU set back at the end; threads started meanwhile get the process's former set.
class ScopedOneCpu
{
public:
    ScopedOneCpu();
    ~ScopedOneCpu();

    ScopedOneCpu (const ScopedOneCpu&) = delete;
    ScopedOneCpu& operator= (const ScopedOneCpu&) = delete;

    // The CPU every thread runs on, or -1 when the threads could not be pinned.
    int cpu() const noexcept { return pinnedCpu; }

private:
    static std::vector<pid_t> threadsOfThisProcess();

    cpu_set_t processCpus {};
    std::vector<std::pair<pid_t, cpu_set_t>> formerCpus;
    int pinnedCpu = -1;
};
