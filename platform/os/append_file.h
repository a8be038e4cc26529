#pragma once

// Appending to a log-like file: each call opens, appends and closes, so a crash loses at
// most the entry being written and other readers see whole entries.

#include <string>
#include <string_view>

#include "platform/os/last_error.h"

namespace plat::os {

// Appends `bytes` to the file at `path` (UTF-8), creating it with mode 0600 when it does not
// exist; an existing one readable by others becomes the owner's alone. A file without its
// owner's write bit is refused as access denied, even for root; a symbolic link, a FIFO or
// a device in the file's place is refused too. Sets the thread's last-error code.
TOsResult append_file(const std::string& path, std::string_view bytes);

} // namespace plat::os
