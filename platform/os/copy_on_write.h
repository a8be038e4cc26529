#pragma once

#include <string>

// Whether the disk that holds a path keeps old copies of a file's blocks when the file is
// overwritten (a copy-on-write file system: Btrfs, ZFS): there an overwrite goes to new
// blocks, and the old ones stay until the file system reuses them.
namespace plat::os {

// True only for a file system known to write so; false for any other, and when the disk
// cannot be asked.
bool on_copy_on_write_disk(const std::string& path);

} // namespace plat::os
