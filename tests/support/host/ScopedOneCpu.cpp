/*
 * Pins every thread listed in /proc/self/task to one CPU for the object's lifetime. The
 * constructor takes the calling thread's CPU set as the process's set and picks the highest CPU in
 * it. It then saves each thread's old set and narrows it to that CPU. The destructor lists the
 * threads again: recorded threads get their saved set back, and any other thread gets the process
 * set. whyNotPinned compares what the kernel now reports against the same one-CPU set.
 */
#include "ScopedOneCpu.h"

#include <dirent.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace
{
    // The constructor and whyNotPinned both build the one-CPU set here, so the set that is checked
    // is the set that was applied.
    cpu_set_t onlyCpu (int cpu)
    {
        cpu_set_t one;
        CPU_ZERO (&one);
        CPU_SET (cpu, &one);
        return one;
    }

    // The CPUs of a set as a list: "0-3,6".
    std::string cpuList (const cpu_set_t& cpus)
    {
        std::string list;
        for (int c = 0; c < CPU_SETSIZE; ++c)
        {
            if (! CPU_ISSET (c, &cpus))
                continue;
            // Extends the run while the next CPU is also set. For CPUs 0, 1, 2, 3 and 6, the first
            // pass appends "0-3" and moves c to 3, and a later pass appends ",6".
            int last = c;
            while (last + 1 < CPU_SETSIZE && CPU_ISSET (last + 1, &cpus))
                ++last;
            list += (list.empty() ? "" : ",") + std::to_string (c) + (last > c ? "-" + std::to_string (last) : "");
            c = last;
        }
        return list.empty() ? "none" : list;
    }

    std::string callFailed (const char* call, pid_t tid, int error)
    {
        return std::string (call) + " for thread " + std::to_string (tid) + " failed: " + std::strerror (error) + "\n";
    }
}

ScopedOneCpu::ScopedOneCpu()
{
    CPU_ZERO (&processCpus);
    // Passing 0 reads the calling thread's set. On failure chosenCpu stays -1, so the destructor
    // restores nothing.
    if (sched_getaffinity (0, sizeof (processCpus), &processCpus) != 0)
    {
        pinningErrors = callFailed ("sched_getaffinity", getpid(), errno);
        return;
    }

    // The last CPU this process may use: the first ones tend to take the machine's interrupts.
    for (int c = CPU_SETSIZE - 1; c >= 0 && chosenCpu < 0; --c)
        if (CPU_ISSET (c, &processCpus))
            chosenCpu = c;
    if (chosenCpu < 0)
    {
        pinningErrors = "this process may run on no CPU\n";
        return;
    }

    const cpu_set_t one = onlyCpu (chosenCpu);
    for (const pid_t tid : threadsOfThisProcess())
    {
        cpu_set_t former;
        CPU_ZERO (&former);
        // The former set is read before the thread is narrowed, and a thread is recorded for
        // restoring only when the narrowing succeeded.
        if (sched_getaffinity (tid, sizeof (former), &former) != 0)
            continue; // the thread has ended

        // ESRCH means the thread ended after it was listed, so it is not reported.
        if (sched_setaffinity (tid, sizeof (one), &one) == 0)
            formerCpus.emplace_back (tid, former);
        else if (errno != ESRCH)
            pinningErrors += callFailed ("sched_setaffinity", tid, errno);
    }
}

ScopedOneCpu::~ScopedOneCpu()
{
    if (chosenCpu < 0)
        return;

    // A thread missing from formerCpus started after the constructor, or was not pinned, and it
    // gets the process set back; results are not checked.
    for (const pid_t tid : threadsOfThisProcess())
    {
        const cpu_set_t* cpus = &processCpus;
        for (const auto& [formerTid, former] : formerCpus)
            if (formerTid == tid)
                cpus = &former;
        sched_setaffinity (tid, sizeof (*cpus), cpus);
    }
}

std::string ScopedOneCpu::whyNotPinned() const
{
    if (chosenCpu < 0)
        return pinningErrors;

    const auto threads = threadsOfThisProcess();
    // An empty list cannot confirm any thread, so it counts as not pinned.
    if (threads.empty())
        return "the threads of this process cannot be listed (/proc/self/task)\n";

    const cpu_set_t one = onlyCpu (chosenCpu);
    std::string unpinned;
    for (const pid_t tid : threads)
    {
        cpu_set_t inForce;
        CPU_ZERO (&inForce);
        if (sched_getaffinity (tid, sizeof (inForce), &inForce) != 0)
        {
            if (errno != ESRCH) // an ended thread runs nowhere
                unpinned += callFailed ("sched_getaffinity", tid, errno);
        }
        else if (! CPU_EQUAL (&inForce, &one))
        {
            unpinned += "thread " + std::to_string (tid) + " may run on CPUs " + cpuList (inForce)
                      + ", not on CPU " + std::to_string (chosenCpu) + " alone\n";
        }
    }
    // When every thread reads back as pinned, errors gathered by the constructor are dropped.
    if (unpinned.empty())
        return {};
    return pinningErrors + unpinned;
}

// Each entry name that does not start with a dot is a thread id. A directory that cannot be opened
// gives an empty list.
std::vector<pid_t> ScopedOneCpu::threadsOfThisProcess()
{
    std::vector<pid_t> tids;
    if (DIR* tasks = opendir ("/proc/self/task"))
    {
        while (const dirent* entry = readdir (tasks))
            if (entry->d_name[0] != '.')
                tids.push_back ((pid_t) std::atoi (entry->d_name));
        closedir (tasks);
    }
    return tids;
}
