/*
 * Spawns a command line with posix_spawnp and keeps its pid. isRunning polls with a non-blocking
 * waitpid and clears the pid once the child is reaped. terminate, which the destructor also runs,
 * sends SIGTERM, polls every 10 ms, then sends SIGKILL.
 */
#include "ChildProgram.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>

extern char** environ;

ChildProgram::ChildProgram (const std::vector<std::string>& commandLine)
{
    std::vector<char*> argv;
    for (const auto& arg : commandLine)
        argv.push_back (const_cast<char*> (arg.c_str()));
    argv.push_back (nullptr);

    // An empty command line leaves argv holding only the terminating null, so nothing is spawned
    // and pid stays -1.
    if (argv.size() < 2 || posix_spawnp (&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        pid = -1;
}

ChildProgram::~ChildProgram()
{
    terminate();
}

bool ChildProgram::isRunning()
{
    if (pid <= 0)
        return false;

    int status = 0;
    if (waitpid (pid, &status, WNOHANG) == pid)
        pid = -1;
    return pid > 0;
}

void ChildProgram::terminate()
{
    if (! isRunning())
        return;

    kill (pid, SIGTERM);
    for (int waited = 0; waited < 2000 && isRunning(); waited += 10)
    {
        const timespec nap { 0, 10 * 1000 * 1000 };
        nanosleep (&nap, nullptr);
    }

    if (isRunning())
    {
        kill (pid, SIGKILL);
        waitpid (pid, nullptr, 0);
        pid = -1;
    }
}
