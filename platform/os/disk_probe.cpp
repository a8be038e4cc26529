#include "platform/os/disk_probe.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <tuple>
#include <unistd.h>

#include "platform/os/file_faults.h"
#include "platform/os/owned_fd.h"
#include "platform/os/random_bytes.h"
#include "platform/os/state_resets.h"
#include "platform/os/work_paths.h"

#ifndef STATX_MNT_ID_UNIQUE
#define STATX_MNT_ID_UNIQUE 0x4000U
#endif

namespace plat::os {

namespace {

// A mount of this run: its device, and the kernel's number of the mount, one never given again.
using TMountKey = std::tuple<uint32_t, uint32_t, uint64_t>;

std::mutex knowN_lock;
std::map<TMountKey, TDiskAbilities> knowN;
[[maybe_unused]] const bool known_reset = add_state_reset([] {
    const std::lock_guard<std::mutex> hold(knowN_lock);
    knowN.clear();
});

bool mount_of(int folder_fd, TMountKey& key) {
    struct statx st {};
    // A number that a later mount may be given again (older kernels) keys nothing: a stick
    // swapped for another would be taken for the first.
    if (::statx(folder_fd, "", AT_EMPTY_PATH, STATX_MNT_ID_UNIQUE, &st) != 0 || !(st.stx_mask & STATX_MNT_ID_UNIQUE))
        return false;
    key = {st.stx_dev_major, st.stx_dev_minor, st.stx_mnt_id};
    return true;
}

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The private folder the trials run in, and every name they make there, gone with it. It is
// in the journal of work files from before it exists until it is gone, so that a kill during
// the trials leaves nothing the next start does not remove.
class TTrialFolder {
public:
    TTrialFolder(int parent_fd, std::string name, std::string shown)
        : parent_(parent_fd), name_(std::move(name)), shown_(std::move(shown)) {}
    ~TTrialFolder() {
        if (!noted_)
            return;
        for (const char* made : {"a", "b", "c", "d", "e", "g", "x:y", "K", "k"})
            (void)::unlinkat(fd_.Get(), made, 0);
        fd_.Reset();
        if (!made_ || ::unlinkat(parent_, name_.c_str(), AT_REMOVEDIR) == 0)
            work_path_gone(shown_);
    }
    TTrialFolder(const TTrialFolder&) = delete;
    TTrialFolder& operator=(const TTrialFolder&) = delete;

    bool Make() {
        work_path_noted(shown_);
        noted_ = true;
        if (::mkdirat(parent_, name_.c_str(), 0700) != 0)
            return false;
        made_ = true;
        fd_.Reset(::openat(parent_, name_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        struct stat st {};
        if (!fd_.Valid() || ::fstat(fd_.Get(), &st) != 0)
            return false;
        work_path_named(shown_, static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino));
        return true;
    }
    int fd() const { return fd_.Get(); }

private:
    int parent_;
    std::string name_, shown_;
    TOwnedFd fd_;
    bool noted_ = false, made_ = false;
};

TOwnedFd make_file(int in, const char* name) {
    return TOwnedFd(::openat(in, name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
}

bool absent(int in, const char* name) {
    struct stat st {};
    return ::fstatat(in, name, &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT;
}

// Whether the byte written through `fd` is read through the name `other`.
bool reads_through(int fd, int in, const char* other, char byte) {
    if (::pwrite(fd, &byte, 1, 0) != 1 || ::fsync(fd) != 0)
        return false;
    const TOwnedFd read_fd(::openat(in, other, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    char got = 0;
    return read_fd.Valid() && ::pread(read_fd.Get(), &got, 1, 0) == 1 && got == byte;
}

// The file `a`, renamed to `c` (and then linked as `d`), shows what renames and links do.
void try_names(int in, const TDiskAnswers& answers, TDiskAbilities& disk) {
    const TOwnedFd held = make_file(in, "a");
    struct stat made {};
    struct stat seen {};
    if (!held.Valid() || ::fstat(held.Get(), &made) != 0)
        return;
    disk.probed = true;
    const char* at = "a";
    if (!answers.no_rename_flags && ::renameat2(in, "a", in, "b", RENAME_NOREPLACE) == 0) {
        disk.rename_flags = true;
        at = "b";
    }
    disk.lasting_inodes = ::renameat(in, at, in, "c") == 0 && ::fstatat(in, "c", &seen, AT_SYMLINK_NOFOLLOW) == 0 &&
                          same_file(seen, made);
    if (!answers.no_links && ::linkat(in, "c", in, "d", 0) == 0) {
        disk.links_one_file = reads_through(held.Get(), in, "d", '1') && reads_through(held.Get(), in, "c", '2');
        disk.numbers_by_path = ::fstatat(in, "d", &seen, AT_SYMLINK_NOFOLLOW) == 0 && !same_file(seen, made);
        if (disk.numbers_by_path)
            disk.lasting_inodes = false;
    }
    (void)::fchmod(held.Get(), 0600);
    disk.modes_kept = ::fstat(held.Get(), &seen) == 0 && (seen.st_mode & 07777) == 0600 && answers.fixed_mode == 0;
}

void try_replace_and_names(int in, TDiskAbilities& disk) {
    if (make_file(in, "e").Valid() && make_file(in, "g").Valid())
        disk.rename_replaces = ::renameat(in, "e", in, "g") == 0 && absent(in, "e");
    disk.colon_names = make_file(in, "x:y").Valid();
    disk.case_distinct = make_file(in, "K").Valid() && make_file(in, "k").Valid();
}

TDiskAbilities probe(int folder_fd, const std::string& shown) {
    TDiskAbilities disk;
    unsigned char tag[6];
    if (!kernel_random_bytes(tag, sizeof tag))
        return disk;
    std::string name = ".zve-";
    for (const unsigned char b : tag)
        name += "0123456789abcdef"[b >> 4], name += "0123456789abcdef"[b & 15];
    name += ".probe";
    TTrialFolder trial(folder_fd, name, shown == "/" ? "/" + name : shown + "/" + name);
    if (!trial.Make())
        return disk;
    try_names(trial.fd(), disk_answers(shown), disk);
    if (disk.probed)
        try_replace_and_names(trial.fd(), disk);
    return disk;
}

// What statfs calls the file systems whose entries may live on another machine or behind a
// program: FUSE (sshfs and the like), NFS, SMB and CIFS, 9P, Ceph, AFS.
bool mounted_through_something(int folder_fd) {
    struct statfs st {};
    if (::fstatfs(folder_fd, &st) != 0)
        return true;
    switch (static_cast<unsigned long>(st.f_type)) {
    case 0x65735546UL: // FUSE
    case 0x6969UL:     // NFS
    case 0x517BUL:     // SMB
    case 0xFE534D42UL: // SMB2
    case 0xFF534D42UL: // CIFS
    case 0x01021997UL: // 9P
    case 0x00C36400UL: // Ceph
    case 0x5346414FUL: // AFS
        return true;
    default: return false;
    }
}

} // namespace

bool swaps_undetectable_at(int folder_fd, const std::string& shown) {
    return mounted_through_something(folder_fd) && swaps_undetectable(disk_abilities(folder_fd, shown));
}

TDiskAbilities disk_abilities(int folder_fd, const std::string& shown) {
    // Disks that the tests stand in for answer by path, not by mount: they are tried each time.
    TMountKey key;
    if (file_faults() || !mount_of(folder_fd, key))
        return probe(folder_fd, shown);
    {
        const std::lock_guard<std::mutex> hold(knowN_lock);
        if (auto found = knowN.find(key); found != knowN.end())
            return found->second;
    }
    const TDiskAbilities disk = probe(folder_fd, shown);
    // A folder that could not be tried says nothing of its disk: the next folder tries again.
    if (disk.probed) {
        const std::lock_guard<std::mutex> hold(knowN_lock);
        knowN.emplace(key, disk);
    }
    return disk;
}

} // namespace plat::os
