/*
 * Flushes a whole file system with one syncfs call, after letting test faults fail any of the
 * named paths.
 */
#include "platform/os/file_system_sync.h"

#include <unistd.h>

#include <cerrno>

#include "platform/os/file_faults.h"

namespace plat::os {

TOsResult sync_file_system(int folder_fd, const std::string& shown, size_t count,
                           const std::function<std::string(size_t)>& flushed) {
    // The first fault ends the call before syncfs; without faults, flushed is never called.
    if (TFileFaults* faults = file_faults())
        for (size_t i = 0; i < count; ++i) {
            const std::string path = flushed(i);
            if (unsigned code = faults->before_sync(path))
                return TOsResult::failure(code, "cannot flush " + path + " to disk: " + last_error_text(code));
        }
    if (::syncfs(folder_fd) != 0)
        return TOsResult::from_errno(errno, "cannot flush " + shown + " to disk");
    return TOsResult::success();
}

} // namespace plat::os
