#include "platform/os/entry_identity.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/os/owned_fd.h"
#include "platform/os/state_resets.h"

namespace plat::os {

namespace {

// The file system's own UUID, asked of the open folder (kernels from 6.5 on); older headers lack it.
struct TFsUuid {
    uint8_t len;
    uint8_t uuid[16];
};
#ifdef FS_IOC_GETFSUUID
static_assert(FS_IOC_GETFSUUID == _IOR(0x15, 0, TFsUuid));
constexpr unsigned long GET_FS_UUID = FS_IOC_GETFSUUID;
#else
constexpr unsigned long GET_FS_UUID = _IOR(0x15, 0, TFsUuid);
#endif

TDiskFaults* faultS = nullptr;
[[maybe_unused]] const bool faults_reset = add_state_reset([] { faultS = nullptr; });

uint64_t device_seen(uint64_t device) { return faultS ? faultS->device_seen(device) : device; }

// File systems whose inode numbers are made up at each mount.
bool lasting_type(const struct statfs& fs) {
    constexpr long MSDOS = 0x4d44, EXFAT = 0x2011BAB0, FUSE = 0x65735546;
    const long type = static_cast<long>(fs.f_type);
    return type != MSDOS && type != EXFAT && type != FUSE;
}

bool lasting_inodes_of(const struct statfs& fs) {
    const bool lasting = lasting_type(fs);
    return faultS ? faultS->lasting_inodes(lasting) : lasting;
}

#ifndef STATX_MNT_ID_UNIQUE
#define STATX_MNT_ID_UNIQUE 0x4000U
#endif

// Whether a mount's numbers last is asked of its file system once per mount (the kernel's
// number of the mount is never given again), not once per entry stamped: on a FUSE mount each
// question is a trip to the program behind it.
std::mutex lastinG_lock;
std::map<uint64_t, bool> lastinG_of_mount;
[[maybe_unused]] const bool lasting_reset = add_state_reset([] {
    const std::lock_guard<std::mutex> hold(lastinG_lock);
    lastinG_of_mount.clear();
});

// The birth of an entry the file system keeps no birth time of: its generation, where the
// file system has one. Only folders and regular files are opened for it.
uint64_t generation_at(int folder_fd, const std::string& name, bool openable) {
    if (!openable)
        return 0;
    const int fd = ::openat(folder_fd, name.empty() ? "." : name.c_str(),
                            O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    const TOwnedFd held(fd);
    int generation = 0;
    if (::ioctl(fd, FS_IOC_GETVERSION, &generation) != 0)
        return 0;
    return static_cast<uint32_t>(generation);
}

// The file system that holds the entry `name` of folder_fd (the folder itself for no name).
bool file_system_of(int folder_fd, const std::string& name, struct statfs& fs) {
    if (folder_fd == AT_FDCWD)
        return ::statfs(name.empty() ? "." : name.c_str(), &fs) == 0;
    return ::fstatfs(folder_fd, &fs) == 0;
}

// Whether the numbers of the mount that holds the entry `sx` (the entry `name` of folder_fd) last.
bool lasting_at(int folder_fd, const std::string& name, const struct statx& sx) {
    const bool known_mount = (sx.stx_mask & STATX_MNT_ID_UNIQUE) != 0;
    bool lasting = false;
    bool found = false;
    if (known_mount) {
        const std::lock_guard<std::mutex> hold(lastinG_lock);
        if (auto it = lastinG_of_mount.find(sx.stx_mnt_id); it != lastinG_of_mount.end())
            lasting = it->second, found = true;
    }
    if (!found) {
        struct statfs fs {};
        if (!file_system_of(folder_fd, name, fs))
            return false;
        lasting = lasting_type(fs);
        if (known_mount) {
            const std::lock_guard<std::mutex> hold(lastinG_lock);
            lastinG_of_mount.emplace(sx.stx_mnt_id, lasting);
        }
    }
    return faultS ? faultS->lasting_inodes(lasting) : lasting;
}

bool stamp_with(int folder_fd, const std::string& name, int flags, TEntryStamp& stamp) {
    stamp = {};
    struct statx sx {};
    if (::statx(folder_fd, name.c_str(), flags, STATX_BASIC_STATS | STATX_BTIME | STATX_MNT_ID_UNIQUE, &sx) != 0)
        return errno == ENOENT || errno == ENOTDIR;
    stamp.exists = true;
    stamp.is_folder = S_ISDIR(sx.stx_mode);
    stamp.is_regular = S_ISREG(sx.stx_mode);
    stamp.own = sx.stx_uid == ::geteuid();
    stamp.size = sx.stx_size;
    stamp.mtime_ns = static_cast<int64_t>(sx.stx_mtime.tv_sec) * 1000000000 + sx.stx_mtime.tv_nsec;
    stamp.names = sx.stx_nlink;
    stamp.device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    stamp.number = sx.stx_ino;
    // Nothing is opened on a disk that makes its inode numbers up: a FUSE mount keeps a file
    // closed a moment ago as open, and hides it instead of removing it.
    if (!lasting_at(folder_fd, name, sx))
        return true;
    stamp.inode = faultS ? faultS->inode_seen(sx.stx_ino) : sx.stx_ino;
    if ((sx.stx_mask & STATX_BTIME) != 0)
        stamp.birth = static_cast<uint64_t>(sx.stx_btime.tv_sec) * 1000000000 + sx.stx_btime.tv_nsec;
    else
        stamp.birth = generation_at(folder_fd, name, stamp.is_folder || stamp.is_regular);
    return true;
}

// The UUID the file system that holds fd keeps in its superblock, as udev names it ("" where the
// kernel or the file system has none): ext4, XFS and btrfs answer without udev or the device.
std::string own_uuid_of(int fd) {
    TFsUuid got{};
    // A file system without one (tmpfs, overlay) may answer with zeros.
    if (::ioctl(fd, GET_FS_UUID, &got) != 0 || got.len == 0 || got.len > sizeof got.uuid ||
        std::all_of(got.uuid, got.uuid + got.len, [](uint8_t b) { return b == 0; }))
        return {};
    std::string text;
    char digits[3];
    for (size_t i = 0; i < got.len; ++i) {
        if (got.len == 16 && (i == 4 || i == 6 || i == 8 || i == 10))
            text += '-';
        std::snprintf(digits, sizeof digits, "%02x", got.uuid[i]);
        text += digits;
    }
    return text;
}

// The block device numbered `device`, by the UUID of its file system.
std::string uuid_of_device(dev_t device) {
    const std::string folder = "/dev/disk/by-uuid";
    DIR* listing = ::opendir(folder.c_str());
    if (!listing)
        return {};
    std::string found;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        struct stat st {};
        if (name[0] != '.' && ::stat((folder + "/" + name).c_str(), &st) == 0 && S_ISBLK(st.st_mode) &&
            st.st_rdev == device) {
            found = name;
            break;
        }
    }
    ::closedir(listing);
    return found;
}

// The block device a mount numbered `device` was mounted from ("" when none): a FUSE mount is
// numbered anew at each mount, and a disk's own number changes with the port it is in.
std::string source_of_mount(dev_t device) {
    std::ifstream mounts("/proc/self/mountinfo");
    const std::string wanted = std::to_string(major(device)) + ":" + std::to_string(minor(device)) + " ";
    for (std::string line; std::getline(mounts, line);) {
        size_t at = line.find(' ');
        at = at == std::string::npos ? at : line.find(' ', at + 1);
        if (at == std::string::npos || line.compare(at + 1, wanted.size(), wanted) != 0)
            continue;
        const size_t dash = line.find(" - ");
        const size_t source = dash == std::string::npos ? dash : line.find(' ', dash + 3);
        if (source == std::string::npos)
            return {};
        const std::string path = line.substr(source + 1, line.find(' ', source + 1) - source - 1);
        struct stat st {};
        return path.rfind("/dev/", 0) == 0 && ::stat(path.c_str(), &st) == 0 && S_ISBLK(st.st_mode) ? path : "";
    }
    return {};
}

// The serial number a FAT, exFAT or NTFS volume carries in its boot sector, where the device
// may be read ("" otherwise): what the volume is known by without udev's names.
std::string volume_serial(const std::string& device) {
    const int fd = ::open(device.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return {};
    const TOwnedFd held(fd);
    unsigned char boot[512] = {};
    if (::pread(fd, boot, sizeof boot, 0) != static_cast<ssize_t>(sizeof boot))
        return {};
    const auto is = [&boot](size_t at, const char* text) {
        return std::equal(text, text + std::char_traits<char>::length(text), boot + at);
    };
    const auto hex = [&boot](size_t at, size_t n) {
        std::string text;
        char digits[3];
        for (size_t i = n; i-- > 0;) {
            std::snprintf(digits, sizeof digits, "%02x", boot[at + i]);
            text += digits;
        }
        return text;
    };
    if (is(3, "EXFAT   "))
        return "exfat-" + hex(100, 4);
    if (is(3, "NTFS    "))
        return "ntfs-" + hex(72, 8);
    if (is(82, "FAT32   "))
        return "fat-" + hex(67, 4);
    if (is(54, "FAT1"))
        return "fat-" + hex(39, 4);
    return {};
}

void feed(uint64_t& digest, const void* data, size_t n) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) {
        digest ^= bytes[i];
        digest *= 1099511628211ULL;
    }
}

void feed_number(uint64_t& digest, uint64_t value) { feed(digest, &value, sizeof value); }

bool digest_folder(int fd, uint64_t& digest, int depth) {
    if (depth > 256)
        return false;
    const int listing_fd = ::dup(fd);
    if (listing_fd < 0)
        return false;
    DIR* listing = ::fdopendir(listing_fd);
    if (!listing) {
        ::close(listing_fd);
        return false;
    }
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(listing))
        if (std::string name = entry->d_name; name != "." && name != "..")
            names.push_back(std::move(name));
    ::closedir(listing);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        TEntryStamp stamp;
        if (!stamp_at(fd, name, stamp) || !stamp.exists)
            return false;
        feed(digest, name.data(), name.size() + 1);
        feed_number(digest, (stamp.is_folder ? 1U : 0U) | (stamp.is_regular ? 2U : 0U));
        // A folder's size is the file system's own business: NTFS gives another after a remount.
        const uint64_t size = stamp.is_folder ? 0 : stamp.size;
        for (const uint64_t value : {stamp.inode, stamp.birth, size, static_cast<uint64_t>(stamp.mtime_ns)})
            feed_number(digest, value);
        if (!stamp.is_folder)
            continue;
        const int child = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (child < 0)
            return false;
        const TOwnedFd held(child);
        if (!digest_folder(child, digest, depth + 1))
            return false;
        feed_number(digest, 0); // the end of a folder: a name moved up or down differs
    }
    return true;
}

} // namespace

bool same_entry(const TEntryStamp& made, const TEntryStamp& now) {
    if (!now.exists || made.inode == 0 || now.inode == 0)
        return now.exists;
    return made.inode == now.inode && (made.birth == 0 || now.birth == 0 || made.birth == now.birth);
}

bool unchanged_entry(const TEntryStamp& made, const TEntryStamp& now) {
    // What is below a folder is judged by its digest, never by the size the disk gives it.
    return same_entry(made, now) && (now.is_folder || made.size == now.size) && made.mtime_ns == now.mtime_ns;
}

bool stamp_at(int folder_fd, const std::string& name, TEntryStamp& stamp) {
    return stamp_with(folder_fd, name, AT_SYMLINK_NOFOLLOW, stamp);
}

bool stamp_of(const std::string& path, TEntryStamp& stamp) {
    return stamp_with(AT_FDCWD, path, AT_SYMLINK_NOFOLLOW, stamp);
}

bool stamp_followed(const std::string& path, TEntryStamp& stamp) { return stamp_with(AT_FDCWD, path, 0, stamp); }

bool stamp_of_fd(int fd, TEntryStamp& stamp) { return stamp_with(fd, "", AT_EMPTY_PATH, stamp); }

namespace {

// What a mount's disk is does not change while it is mounted: it is found once per mount (by
// the kernel's number of the mount, one never given again), not for every entry a merge
// journals, which would read the mount table and the device's first sector each time.
std::mutex disK_lock;
std::map<uint64_t, TDiskId> disK_of_mount;
[[maybe_unused]] const bool disks_reset = add_state_reset([] {
    const std::lock_guard<std::mutex> hold(disK_lock);
    disK_of_mount.clear();
});

bool unique_mount_of(int fd, uint64_t& mount) {
    struct statx sx {};
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_MNT_ID_UNIQUE, &sx) != 0 || !(sx.stx_mask & STATX_MNT_ID_UNIQUE))
        return false;
    mount = sx.stx_mnt_id;
    return true;
}

bool disk_of_fd_read(int fd, TDiskId& disk);

} // namespace

bool disk_of_fd(int fd, TDiskId& disk) {
    // The test faults stand in for disks by what they answer each time: nothing is kept then.
    uint64_t mount = 0;
    if (faultS || !unique_mount_of(fd, mount))
        return disk_of_fd_read(fd, disk);
    {
        const std::lock_guard<std::mutex> hold(disK_lock);
        if (auto found = disK_of_mount.find(mount); found != disK_of_mount.end()) {
            disk = found->second;
            return true;
        }
    }
    if (!disk_of_fd_read(fd, disk))
        return false;
    const std::lock_guard<std::mutex> hold(disK_lock);
    disK_of_mount.emplace(mount, disk);
    return true;
}

namespace {

bool disk_of_fd_read(int fd, TDiskId& disk) {
    struct stat st {};
    struct statfs fs {};
    if (::fstat(fd, &st) != 0 || ::fstatfs(fd, &fs) != 0)
        return false;
    disk.lasting_inodes = lasting_inodes_of(fs);
    if (const std::string uuid = own_uuid_of(fd); !uuid.empty()) {
        disk.key = "uuid:" + uuid;
        return true;
    }
    if (const std::string uuid = uuid_of_device(st.st_dev); !uuid.empty()) {
        disk.key = "uuid:" + uuid;
        return true;
    }
    // The file system's own id, where it is made from what the disk carries; FAT's, exFAT's and
    // XFS's are the device's number, and a FUSE mount has none.
    constexpr long XFS = 0x58465342;
    unsigned words[2] = {};
    static_assert(sizeof words == sizeof fs.f_fsid);
    std::copy_n(reinterpret_cast<const unsigned char*>(&fs.f_fsid), sizeof words,
                reinterpret_cast<unsigned char*>(words));
    if (lasting_inodes_of(fs) && static_cast<long>(fs.f_type) != XFS && (words[0] != 0 || words[1] != 0)) {
        char text[32];
        std::snprintf(text, sizeof text, "fsid:%08x%08x", words[0], words[1]);
        disk.key = text;
        return true;
    }
    const std::string source = source_of_mount(st.st_dev);
    struct stat device {};
    if (!source.empty() && ::stat(source.c_str(), &device) == 0)
        if (const std::string uuid = uuid_of_device(device.st_rdev); !uuid.empty()) {
            disk.key = "uuid:" + uuid;
            return true;
        }
    if (const std::string serial = source.empty() ? std::string() : volume_serial(source); !serial.empty()) {
        disk.key = "serial:" + serial;
        return true;
    }
    disk.key = source.empty() ? "dev:" + std::to_string(device_seen(st.st_dev)) : "source:" + source;
    return true;
}

} // namespace

bool disk_of(const std::string& path, TDiskId& disk) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const TOwnedFd held(fd);
    return disk_of_fd(fd, disk);
}

bool weak_disk_key(const std::string& key) { return key.rfind("dev:", 0) == 0 || key.rfind("source:", 0) == 0; }

bool same_disk(const std::string& stored, const TDiskId& now, uint64_t device_now) {
    if (stored.rfind("dev:", 0) == 0)
        return stored == "dev:" + std::to_string(device_seen(device_now));
    return stored == now.key;
}

bool tree_digest_at(int folder_fd, const std::string& name, uint64_t& digest) {
    const int fd = ::openat(folder_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    const TOwnedFd held(fd);
    digest = 14695981039346656037ULL;
    return digest_folder(fd, digest, 0);
}

bool tree_digest_of(const std::string& path, uint64_t& digest) { return tree_digest_at(AT_FDCWD, path, digest); }

TDiskFaults* set_disk_faults(TDiskFaults* faults) { return std::exchange(faultS, faults); }

} // namespace plat::os
