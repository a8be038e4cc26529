#include "platform/os/folder_space.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <utility>

#include "platform/os/folder_handle.h"
#include "platform/os/owned_fd.h"

namespace plat::os {
namespace {

std::mutex mountS_mutex;
std::optional<std::vector<TMountedSpace>> mounteD_spaces;

// Returns a copy, so the lock is not held during the file system calls that follow.
std::optional<std::vector<TMountedSpace>> mounted_spaces() {
    std::lock_guard<std::mutex> lock(mountS_mutex);
    return mounteD_spaces;
}

TEntryId id_of(const struct stat& st) { return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)}; }

struct TStandIn {
    TEntryId root;
    TFolderSpace space;
};

// Mount points are looked up afresh on each query and compared by device and inode, so the
// spelling of a path does not matter. One that is missing or no folder is left out.
std::vector<TStandIn> stand_ins(const std::vector<TMountedSpace>& mounts) {
    std::vector<TStandIn> found;
    for (const TMountedSpace& m : mounts) {
        struct stat st {};
        if (::stat(m.mount_point.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            found.push_back({id_of(st), m.space});
    }
    return found;
}

// Deeper than any real tree: a walk up that has not ended by then is not a real one.
constexpr int MAX_DEPTH = 4096;

// The stand-in the folder lies at or below, walking up by "..": a device that changes on the
// way, or the root, ends the walk, as a real mount point would.
std::optional<TFolderSpace> stood_in_for(int folder_fd, const std::vector<TStandIn>& mounts) {
    // A duplicate, because the walk closes its descriptor at each step up and the caller's must
    // stay open.
    TOwnedFd here(::fcntl(folder_fd, F_DUPFD_CLOEXEC, 0));
    for (int depth = 0; here.Get() >= 0 && depth < MAX_DEPTH; ++depth) {
        struct stat st {};
        if (::fstat(here.Get(), &st) != 0)
            return std::nullopt;
        for (const TStandIn& m : mounts)
            if (m.root == id_of(st))
                return m.space;
        TOwnedFd up(::openat(here.Get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
        struct stat above {};
        // At the root ".." leads back to the same folder, which the equal ids show.
        if (up.Get() < 0 || ::fstat(up.Get(), &above) != 0 || above.st_dev != st.st_dev || id_of(above) == id_of(st))
            return std::nullopt;
        here = std::move(up);
    }
    return std::nullopt;
}

} // namespace

TOsResult folder_space(int folder_fd, TFolderSpace& space) {
    space = {};
    if (const std::optional<std::vector<TMountedSpace>> mounts = mounted_spaces())
        if (const std::optional<TFolderSpace> found = stood_in_for(folder_fd, stand_ins(*mounts))) {
            space = *found;
            return TOsResult::success();
        }
    struct statvfs vfs {};
    if (::fstatvfs(folder_fd, &vfs) != 0)
        return TOsResult::from_errno(errno, "cannot ask the file system of the folder how much room it has");
    // f_bavail leaves out blocks reserved for privileged users, and both counts are in units of
    // f_frsize: 1000 blocks of 4096 bytes are 4096000 bytes. Widening before the multiplication
    // keeps large disks from overflowing where the fields are narrower.
    space.free = static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize;
    space.size = static_cast<uint64_t>(vfs.f_blocks) * vfs.f_frsize;
    return TOsResult::success();
}

void set_mounted_spaces(std::optional<std::vector<TMountedSpace>> mounts) {
    std::lock_guard<std::mutex> lock(mountS_mutex);
    mounteD_spaces = std::move(mounts);
}

uint64_t unpack_reserve(uint64_t disk_size) {
    constexpr uint64_t cap = 1ULL << 30;
    constexpr uint64_t parts = 20;
    // A 4 GiB disk keeps about 205 MiB free; from 20 GiB on the cap of 1 GiB applies.
    return std::min(cap, disk_size / parts);
}

} // namespace plat::os
