#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/last_error.h"

// The volume table that stands in for drive letters. The volume that holds the user's home
// folder is drive C (its root is the home folder, where the user's data lives); the mounts
// just below /media/<user>, /run/media/<user> and /mnt follow as D, E, ... in the order of
// their mount points. Tests install a table of their own.
namespace plat::os {

// Drive types with the numbers the system tests.
enum TDriveType : unsigned {
    DRIVE_UNKNOWN = 0,
    DRIVE_NO_ROOT_DIR = 1,
    DRIVE_REMOVABLE = 2,
    DRIVE_FIXED = 3,
    DRIVE_REMOTE = 4,
    DRIVE_CDROM = 5,
    DRIVE_RAMDISK = 6,
};

struct TVolume {
    char letter = 0;
    std::string root; // the folder that stands for the drive's root, without trailing '/'
    std::string mount_point;
    std::string device;
    std::string fs_type;
    std::string label;
    unsigned drive_type = DRIVE_FIXED;
    bool read_only = false;
    bool ready = true;   // false: no medium (an injected table may say so)
    uint32_t serial = 0; // 0: ask the file system
    // An injected table may state the free space; otherwise the file system is asked.
    uint64_t free_bytes = 0;
    bool free_known = false;
    // And its whole size.
    uint64_t size_bytes = 0;
    bool size_known = false;
};

// Builds the table from the text of /proc/self/mountinfo. `sysfs` is the root of /sys
// (removable devices are found below it), `user` the login name.
std::vector<TVolume> parse_mountinfo(std::string_view mountinfo, const std::string& home, const std::string& user,
                                     const std::string& sysfs = "/sys");

// Gives every volume but the home folder's the letter it had in earlier runs, found by its
// file-system UUID in the per-user settings store, and remembers the letters of volumes
// seen for the first time; a new volume takes a letter no absent one holds. `uuid_of`
// names a device's file system ("" when unknown). The table comes back in letter order.
void keep_volume_letters(std::vector<TVolume>& table, const std::function<std::string(const std::string&)>& uuid_of);
// The UUID of the file system on a device, from /dev/disk/by-uuid ("" when none).
std::string uuid_of_device(const std::string& device);

// The table in force: the injected one, else read afresh from the running system.
std::vector<TVolume> volume_table();
// Installs a table for tests; nullopt goes back to the running system.
void set_volume_table(std::optional<std::vector<TVolume>> table);

// The volume of a drive letter (any case), or of the one holding a path (by device).
std::optional<TVolume> volume_of_letter(char letter);
std::optional<TVolume> volume_of_path(const std::string& path);
// Whether the folder is the top folder of a mounted file system (its own device differs from
// the folder above it, or it is "/"), whether or not the volume table lists that mount.
bool is_mount_top(const std::string& folder);

// Bytes the user may still write on the volume.
TOsResult volume_free_space(const TVolume& volume, uint64_t& free_bytes);
// Bytes the volume holds in all.
TOsResult volume_size(const TVolume& volume, uint64_t& size_bytes);
// Whether the volume can be read, with its serial number; ERROR_NOT_READY without a medium.
TOsResult volume_information(const TVolume& volume, uint32_t& serial);

} // namespace plat::os
