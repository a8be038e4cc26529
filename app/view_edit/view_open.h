#pragma once

// Opening a decrypted copy in the program the desktop gives its type: the default
// application of its MIME type from the mimeapps.list chain, started directly (never through
// a shell) with the copy as one argument, in the copy's folder and in a process group of its
// own, so that the whole group can be ended when the time runs out.

#include <string>

#include "platform/os/process.h"

// Types that would run rather than open: desktop entries, programs, scripts.
bool runnable_type(const std::string& mime_type);

// Starts the viewer of the copy; false (nothing started) when the type is refused, when no
// application is set for it or when it cannot be started.
bool open_in_default_application(const std::string& copy, plat::os::TProcess& process);
