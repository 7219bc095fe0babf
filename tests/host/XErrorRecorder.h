#pragma once

#include <vector>

// While it lives, the process's X error handler (the one X calls for an error of any
// connection that does not handle it otherwise, as a host's toolkit installs it) records each
// error and lets the process go on. The former handler comes back at the end.
class XErrorRecorder
{
public:
    struct Error
    {
        const void* display;
        int errorCode, requestCode;
    };

    XErrorRecorder();
    ~XErrorRecorder();

    XErrorRecorder (const XErrorRecorder&) = delete;
    XErrorRecorder& operator= (const XErrorRecorder&) = delete;

    // The errors so far, oldest first.
    std::vector<Error> errors() const;

private:
    int (*formerHandler) (void*, void*) = nullptr;
};
