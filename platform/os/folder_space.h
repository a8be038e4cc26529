#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/os/last_error.h"

// The room on the file system that holds a folder, asked of that file system through the
// folder's descriptor: a disk mounted anywhere (a second disk at ~/data, a stick at ~/mnt) is
// judged by itself, never by the volume whose root is a prefix of its name.
namespace plat::os {

struct TFolderSpace {
    uint64_t free = 0; // bytes the user may still write
    uint64_t size = 0; // bytes the file system holds in all
};

TOsResult folder_space(int folder_fd, TFolderSpace& space);

// What an unpacking or a decrypt leaves free on a disk of DISK_SIZE bytes: 5 %, at most 1 GB.
// A disk filled to the last byte fails the user's other programs and the file system's own
// records, and a small archive can claim far more than it is worth.
uint64_t unpack_reserve(uint64_t disk_size);

// Tests: file systems that stand mounted on the given folders. A folder at or below one of
// them, on the same device, is judged by the closest; nullopt asks the real file systems again.
struct TMountedSpace {
    std::string mount_point;
    TFolderSpace space;
};
void set_mounted_spaces(std::optional<std::vector<TMountedSpace>> mounts);

} // namespace plat::os
