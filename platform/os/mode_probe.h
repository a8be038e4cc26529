#pragma once

#include <string>

// Whether a disk keeps the permission bits asked for, told by a file or folder of the caller's
// own, open as fd (at `shown`, for the test faults) and made with `own_mode`: FAT, exFAT and NTFS sticks show the bits
// their mount gives every entry (0755, 0777, or 0700 with a umask of 077) whatever is asked, and whoever holds the disk
// reads it all the same.
namespace plat::os {

bool keeps_no_modes(int fd, const std::string& shown, unsigned own_mode);

} // namespace plat::os
