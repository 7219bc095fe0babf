#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// A program the test starts as a process of its own (another X client on the test's display,
// a window manager), with the test's environment. Terminated with SIGTERM when it goes out of
// scope, or when the test says so.
class ChildProgram
{
public:
    // Starts the program, found on PATH unless the name holds a slash.
    explicit ChildProgram (const std::vector<std::string>& commandLine);
    ~ChildProgram();

    ChildProgram (const ChildProgram&) = delete;
    ChildProgram& operator= (const ChildProgram&) = delete;

    bool wasStarted() const noexcept { return pid > 0; }
    bool isRunning();

    // SIGTERM, then waits up to two seconds for the process to end (SIGKILL after that).
    void terminate();

private:
    pid_t pid = -1;
};
