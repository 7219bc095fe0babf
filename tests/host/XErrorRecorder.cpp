/*
 * While an XErrorRecorder lives, a process-wide X error handler appends each error's display,
 * error code and request code to a function-static list under a mutex. The handler returns 0, so
 * the process goes on. The constructor clears the list before installing the handler and keeps the
 * former one, the destructor puts the former handler back, and errors() returns a copy taken under
 * the lock.
 */
#include "XErrorRecorder.h"

#include <X11/Xlib.h>

#include <mutex>

namespace
{
    // X calls the handler as a plain function, so what it records has to live outside any object.
    std::mutex& recordLock()
    {
        static std::mutex lock;
        return lock;
    }

    std::vector<XErrorRecorder::Error>& record()
    {
        static std::vector<XErrorRecorder::Error> errors;
        return errors;
    }

    int recordError (Display* display, XErrorEvent* event)
    {
        const std::lock_guard<std::mutex> guard (recordLock());
        record().push_back ({ display, event->error_code, event->request_code });
        return 0;
    }

    using Handler = int (*) (Display*, XErrorEvent*);
}

XErrorRecorder::XErrorRecorder()
{
    {
        const std::lock_guard<std::mutex> guard (recordLock());
        record().clear();
    }
    // The header stores the former handler with void* parameters, so it is cast here and cast back
    // to the Xlib type in the destructor.
    formerHandler = reinterpret_cast<int (*) (void*, void*)> (XSetErrorHandler (recordError));
}

XErrorRecorder::~XErrorRecorder()
{
    XSetErrorHandler (reinterpret_cast<Handler> (formerHandler));
}

std::vector<XErrorRecorder::Error> XErrorRecorder::errors() const
{
    const std::lock_guard<std::mutex> guard (recordLock());
    return record();
}
