#include "platform/os/copy_on_write.h"

#include <linux/magic.h>
#include <sys/vfs.h>

namespace plat::os {

namespace {

// ZFS on Linux has no entry in the kernel's list of file system types.
constexpr unsigned long ZFS_SUPER_MAGIC = 0x2FC12FC1UL;

} // namespace

bool on_copy_on_write_disk(const std::string& path) {
    struct statfs fs {};
    if (::statfs(path.c_str(), &fs) != 0)
        return false;
    const auto type = static_cast<unsigned long>(fs.f_type);
    return type == static_cast<unsigned long>(BTRFS_SUPER_MAGIC) || type == ZFS_SUPER_MAGIC;
}

} // namespace plat::os
