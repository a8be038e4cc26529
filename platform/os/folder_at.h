#pragma once

#include <string>

#include "platform/os/file.h"
#include "platform/os/folder_handle.h"
#include "platform/os/last_error.h"

// Every move, exchange, removal and flush of an entry inside a folder held open by its
// descriptor, each written once here: what is done there stays there, whatever happens
// meanwhile to the path that led to the folder (a name swapped for a link leads nowhere).
// `shown` paths are what messages and the test faults see. The rules of the named calls hold:
// no rename replaces anything unless it says so, and a file without its owner write bit is not
// removed. The calls work on the disks people carry and mount (FAT, exFAT and NTFS sticks,
// network and FUSE mounts), which lack some of what a Linux file system has.
namespace plat::os {

// Renames `from` to `to`, both entries of the folder open as folder_fd, never replacing `to`.
TOsResult rename_at_no_replace(int folder_fd, const std::string& from, const std::string& to,
                               const std::string& shown_from, const std::string& shown_to);
// Moves `from` of the folder open as from_fd to `to` of the folder open as to_fd, never
// replacing `to`: a name swapped on the way in either folder's path leads nowhere.
TOsResult rename_between_no_replace(int from_fd, const std::string& from, int to_fd, const std::string& to,
                                    const std::string& shown_from, const std::string& shown_to);
// Swaps `from` of the folder open as from_fd and `to` of the folder open as to_fd in one step:
// both must exist. `unsupported` (when given) tells a failure because the file system knows no
// such swap: the caller may then set the old entry aside instead.
TOsResult exchange_between(int from_fd, const std::string& from, int to_fd, const std::string& to,
                           const std::string& shown_from, const std::string& shown_to, bool* unsupported = nullptr);
// Moves the regular file `from`, while it is still the entry `made`, over `to` in one step,
// replacing what `to` is: only the atomic file and replace_file, once the new content is
// complete, call it.
TOsResult rename_over_at(int from_fd, const std::string& from, int to_fd, const std::string& to,
                         const std::string& shown_from, const std::string& shown_to, const TEntryId& made);
// Removes the file (or link) `name` of the folder open as folder_fd; a folder is refused.
TOsResult remove_file_at(int folder_fd, const std::string& name, const std::string& shown);
// Removes `name` of the folder open as folder_fd, a file of any mode, a link or an empty folder,
// when it is still the entry `id`, never following a link: one the user agreed to give up.
TOsResult remove_given_up_at(int folder_fd, const std::string& name, const std::string& shown, const TEntryId& id);
// Removes the empty folder `name` of the folder open as folder_fd when it is still the entry `id`.
TOsResult remove_empty_folder_at(int folder_fd, const std::string& name, const std::string& shown, const TEntryId& id);

// Flushes the entries of the folder open as folder_fd (names made, moved or removed in it) to
// the disk: until then a power cut can undo a rename that has already returned. A file system
// that has no folder flush (it answers EINVAL or ENOTSUP: shared folders of virtual machines,
// some network and FUSE mounts) keeps its entries as well as it can without one: that is no
// failure, and the diagnostic log says so once. Any other answer fails with the folder's name.
TOsResult flush_folder(int folder_fd, const std::string& shown);

// Opens a new file without a name in `folder` (mode 0600), for reading and writing: nothing of
// it is seen in the folder, and a kill leaves nothing behind. `unsupported` tells a failure
// because the file system has no such files. `shown` is what path() gives.
TOsResult open_unnamed(const std::string& folder, const std::string& shown, TFile& file, bool& unsupported);
// Gives the open unnamed file its name `path` on the same file system; an existing path is
// never replaced. The folder's new entry is flushed to the disk before it returns.
TOsResult link_unnamed(const TFile& file, const std::string& path);

} // namespace plat::os
