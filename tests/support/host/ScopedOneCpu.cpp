#include "ScopedOneCpu.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>

ScopedOneCpu::ScopedOneCpu()
{
    CPU_ZERO (&processCpus);
    if (sched_getaffinity (0, sizeof (processCpus), &processCpus) != 0)
        return;

    // The last CPU this process may use: the first ones tend to take the machine's interrupts.
    for (int c = CPU_SETSIZE - 1; c >= 0 && pinnedCpu < 0; --c)
        if (CPU_ISSET (c, &processCpus))
            pinnedCpu = c;
    if (pinnedCpu < 0)
        return;

    cpu_set_t one;
    CPU_ZERO (&one);
    CPU_SET (pinnedCpu, &one);
    for (const pid_t tid : threadsOfThisProcess())
    {
        cpu_set_t former;
        CPU_ZERO (&former);
        if (sched_getaffinity (tid, sizeof (former), &former) == 0 && sched_setaffinity (tid, sizeof (one), &one) == 0)
            formerCpus.emplace_back (tid, former);
    }
}

ScopedOneCpu::~ScopedOneCpu()
{
    if (pinnedCpu < 0)
        return;

    for (const pid_t tid : threadsOfThisProcess())
    {
        const cpu_set_t* cpus = &processCpus;
        for (const auto& [formerTid, former] : formerCpus)
            if (formerTid == tid)
                cpus = &former;
        sched_setaffinity (tid, sizeof (*cpus), cpus);
    }
}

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
