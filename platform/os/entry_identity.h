#pragma once

#include <cstdint>
#include <string>

// What names an entry and its disk so that the next start knows them again, whatever number
// the kernel gives the disk this time and whoever made entries there since: the entry by its
// inode with its birth time (or the file system's generation of it), the disk by what it
// carries (its file system's UUID, or the file system's own id), never by st_dev alone. On
// disks that keep no inode numbers across mounts (FAT, exFAT, FUSE mounts) the inode is not
// known at all, and callers judge an entry there by its random name and its size.
namespace plat::os {

struct TEntryStamp {
    bool exists = false;
    bool is_folder = false;
    bool is_regular = false;
    bool own = false;   // it belongs to this user
    uint64_t inode = 0; // 0 on a disk without lasting inode numbers
    uint64_t birth = 0; // birth time in ns or the generation; 0 when the disk keeps neither
    uint64_t size = 0;
    int64_t mtime_ns = 0;
    uint64_t names = 0;  // its hard links
    uint64_t device = 0; // the kernel's numbers of the disk and the entry this time: for the
    uint64_t number = 0; // calls that want them, never kept
};

// Whether `now` is the entry `made` was taken of: the same inode, born at the same moment when
// both know it. On a disk without lasting inode numbers (inode 0) any entry under the name is.
bool same_entry(const TEntryStamp& made, const TEntryStamp& now);
// Whether it is also as it was then: same modification time and, for a file, size.
bool unchanged_entry(const TEntryStamp& made, const TEntryStamp& now);

// The entry `name` of the folder open as folder_fd (or a path, with folder_fd AT_FDCWD), not
// following a link. A missing entry gives true with exists false.
bool stamp_at(int folder_fd, const std::string& name, TEntryStamp& stamp);
bool stamp_of(const std::string& path, TEntryStamp& stamp);
// The entry the path leads to, a link followed: a folder reached as the user reaches it.
bool stamp_followed(const std::string& path, TEntryStamp& stamp);
// The folder open as fd itself.
bool stamp_of_fd(int fd, TEntryStamp& stamp);

// What the disk carries that holds the open folder fd (or the path): "uuid:…" (the file system's
// own, asked of it, else udev's name of its device), "fsid:…" or "serial:…", else "source:…" or
// "dev:N" (the device mounted, or the kernel's number, as seen this time). `lasting_inodes` is false on a disk
// whose inode numbers are given anew at each mount.
struct TDiskId {
    std::string key;
    bool lasting_inodes = true;
};
bool disk_of_fd(int fd, TDiskId& disk);
bool disk_of(const std::string& path, TDiskId& disk);
// Whether the key names the disk only by what the kernel gave it this time (its number, or the
// device it was mounted from): another disk may come under the same key, and an entry not
// found under it says nothing of the disk the key was taken of.
bool weak_disk_key(const std::string& key);
// Whether a key the journal stored names this disk: a "dev:" key is the kernel's number.
bool same_disk(const std::string& stored, const TDiskId& now, uint64_t device_now);

// A digest of everything below the folder `name` of folder_fd: the names, kinds, inodes,
// modification times and (of files) sizes of its entries, at every depth. Whatever is added, removed,
// renamed or written below it changes it.
bool tree_digest_at(int folder_fd, const std::string& name, uint64_t& digest);
bool tree_digest_of(const std::string& path, uint64_t& digest);

// The seam where tests stand in for a disk that comes back under another number or with its
// inodes numbered anew (a stick in another port, an exFAT stick mounted again).
class TDiskFaults {
public:
    virtual ~TDiskFaults() = default;
    virtual uint64_t device_seen(uint64_t device) { return device; }
    virtual uint64_t inode_seen(uint64_t inode) { return inode; }
    // False: the disk keeps no inode numbers across mounts.
    virtual bool lasting_inodes(bool real) { return real; }
};
// Installing returns the faults replaced; null for none.
TDiskFaults* set_disk_faults(TDiskFaults* faults);

} // namespace plat::os
