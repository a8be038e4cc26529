#pragma once

#include <string>

// What a disk a user carries (FAT, exFAT, NTFS) cannot keep that a Linux file system does,
// told by what the disk does, never by its name.
namespace plat::os {

// Whether the disk keeps the permission bits asked for, told by a file or folder of the
// caller's own, open as fd (at `shown`, for the test faults) and made with `own_mode`: such
// sticks show the bits their mount gives every entry (0755, 0777, or 0700 with a umask of
// 077) whatever is asked, and whoever holds the disk reads it all the same.
bool keeps_no_modes(int fd, const std::string& shown, unsigned own_mode);

// Whether a create or rename into the folder held as `parent`, which failed with `err`, failed
// for the name itself: a character the disk cannot store (exFAT through FUSE answers ENOENT,
// ntfs-3g EILSEQ, other drivers EINVAL), while the folder is still there.
bool name_refused(int parent, int err);

} // namespace plat::os
