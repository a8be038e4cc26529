#pragma once

#include <string>

#include "platform/os/file.h"
#include "platform/os/last_error.h"

// Renames, removals and unnamed files inside a folder held open by its descriptor: what is
// done there stays there, whatever happens meanwhile to the path that led to the folder (a
// name swapped for a link leads nowhere). `shown` paths are what messages and the test faults
// see. The rules of the named calls hold: no rename replaces anything, and a file without its
// owner write bit is not removed.
namespace plat::os {

// Renames `from` to `to`, both entries of the folder open as folder_fd, never replacing `to`.
TOsResult rename_at_no_replace(int folder_fd, const std::string& from, const std::string& to,
                               const std::string& shown_from, const std::string& shown_to);
// Moves `from` of the folder open as from_fd to `to` of the folder open as to_fd, never
// replacing `to`: a name swapped on the way in either folder's path leads nowhere.
TOsResult rename_between_no_replace(int from_fd, const std::string& from, int to_fd, const std::string& to,
                                    const std::string& shown_from, const std::string& shown_to);
// Swaps `from` of the folder open as from_fd and `to` of the folder open as to_fd in one step:
// both must exist.
TOsResult exchange_between(int from_fd, const std::string& from, int to_fd, const std::string& to,
                           const std::string& shown_from, const std::string& shown_to);
// Removes the file (or link) `name` of the folder open as folder_fd; a folder is refused.
TOsResult remove_file_at(int folder_fd, const std::string& name, const std::string& shown);

// Opens a new file without a name in `folder` (mode 0600), for reading and writing: nothing of
// it is seen in the folder, and a kill leaves nothing behind. `unsupported` tells a failure
// because the file system has no such files. `shown` is what path() gives.
TOsResult open_unnamed(const std::string& folder, const std::string& shown, TFile& file, bool& unsupported);
// Gives the open unnamed file its name `path` on the same file system; an existing path is
// never replaced. The folder's new entry is flushed to the disk before it returns.
TOsResult link_unnamed(const TFile& file, const std::string& path);

} // namespace plat::os
