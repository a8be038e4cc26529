#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "platform/os/last_error.h"

namespace plat::os {

// Flushes to the disk, in one step, everything written on the file system that holds the
// folder open as folder_fd (`shown` in messages): a call that wrote many files waits for the
// disk once instead of once for each. flushed(i), for i below count, names the files and
// folders the caller relies on; test faults see each of them as flushed.
TOsResult sync_file_system(int folder_fd, const std::string& shown, size_t count,
                           const std::function<std::string(size_t)>& flushed);

} // namespace plat::os
