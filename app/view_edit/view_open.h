#pragma once

// Opening a decrypted copy in the program the desktop gives its type: the default
// application of its MIME type from the mimeapps.list chain, started directly (never through
// a shell) with the copy as one argument, in the copy's folder and in a process group of its
// own, so that the whole group can be ended when the time runs out.

#include <string>

#include "platform/os/process.h"

// Types that would run rather than open: desktop entries, programs, scripts.
bool runnable_type(const std::string& mime_type);

// How the start of a viewer ended; each cause of a copy left unopened is its own, since the
// user can do something different about each.
enum class TViewerStart {
    Started,
    Runnable,      // its type would run as a program
    NotRegular,    // the copy is not a regular file (or cannot be looked at: reason)
    NoApplication, // the desktop names no application for its type
    NotStarted,    // the application could not be started (reason)
};

struct TViewerOpen {
    TViewerStart start = TViewerStart::Started;
    std::string type;   // the copy's MIME type
    std::string reason; // the system's words, where a call of it failed
};

// Starts the viewer of the copy; nothing is started unless the result is Started.
TViewerOpen open_in_default_application(const std::string& copy, plat::os::TProcess& process);
