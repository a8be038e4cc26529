#include "platform/os/folder_at.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/os/disk_probe.h"
#include "platform/os/file_faults.h"
#include "platform/os/file_ops.h"
#include "platform/os/folder_listing.h"
#include "platform/os/layer_notes.h"
#include "platform/os/owned_fd.h"
#include "platform/os/path_parts.h"

namespace plat::os {

namespace {

bool same_entry(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

TEntryId id_of(const struct stat& st) { return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)}; }

// A rename with flags, as the disk that holds `shown` answers it.
int rename_flagged(int from_fd, const std::string& from, int to_fd, const std::string& to, unsigned flags,
                   const std::string& shown) {
    if (disk_answers(shown).no_rename_flags) {
        errno = EINVAL;
        return -1;
    }
    return ::renameat2(from_fd, from.c_str(), to_fd, to.c_str(), flags);
}

int hard_link(int from_fd, const std::string& from, int to_fd, const std::string& to, const std::string& shown) {
    if (disk_answers(shown).no_links) {
        errno = EPERM;
        return -1;
    }
    return ::linkat(from_fd, from.c_str(), to_fd, to.c_str(), 0);
}

// Whether `to` is still the entry `made` that holds the name for the move: of its kind, its
// size, and a folder still empty.
bool still_reserved(int to_fd, const std::string& to, const struct stat& made) {
    struct stat now {};
    if (::fstatat(to_fd, to.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 || !same_entry(now, made) ||
        (now.st_mode & S_IFMT) != (made.st_mode & S_IFMT))
        return false;
    return S_ISDIR(now.st_mode) ? empty_folder_at(to_fd, to) : now.st_size == made.st_size;
}

// Moves `from` over the entry `made` that holds the name `to` for it, while `to` is still
// that very entry; a failed move lets the name go again.
TOsResult move_over_reserved(int from_fd, const std::string& from, int to_fd, const std::string& to,
                             const struct stat& made, const std::string& what) {
    if (!still_reserved(to_fd, to, made))
        return TOsResult::failure(ERROR_ALREADY_EXISTS, what + ": the name was taken meanwhile");
    if (::renameat(from_fd, from.c_str(), to_fd, to.c_str()) == 0)
        return TOsResult::success();
    const int err = errno;
    if (still_reserved(to_fd, to, made))
        (void)::unlinkat(to_fd, to.c_str(), S_ISDIR(made.st_mode) ? AT_REMOVEDIR : 0);
    return TOsResult::from_errno(err, what);
}

// Without a rename that refuses to replace, nor hard links, the name `to` is taken first by
// an exclusive create of an empty entry of the kind `from` is: a name that exists, or that
// another process takes first, makes the create fail, so nothing is ever replaced but the
// empty entry made here.
TOsResult reserve_and_move(int from_fd, const std::string& from, const struct stat& source, int to_fd,
                           const std::string& to, const std::string& what) {
    struct stat made {};
    if (S_ISDIR(source.st_mode)) {
        if (::mkdirat(to_fd, to.c_str(), 0700) != 0 || ::fstatat(to_fd, to.c_str(), &made, AT_SYMLINK_NOFOLLOW) != 0)
            return TOsResult::from_errno(errno, what);
    } else {
        const TOwnedFd held(::openat(to_fd, to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!held.Valid() || ::fstat(held.Get(), &made) != 0)
            return TOsResult::from_errno(errno, what);
    }
    return move_over_reserved(from_fd, from, to_fd, to, made, what);
}

// Gives the regular file `from` the second name `to` (a link never replaces), then takes the
// first name away: only on a disk whose links are seen to be one file, so the name left is the
// whole file and no second name of it stays behind for an erase to overwrite through.
TOsResult link_and_unlink(int from_fd, const std::string& from, const struct stat& source, int to_fd,
                          const std::string& to, const std::string& shown_to, const std::string& what) {
    if (hard_link(from_fd, from, to_fd, to, shown_to) != 0)
        return TOsResult::from_errno(errno, what);
    if (::unlinkat(from_fd, from.c_str(), 0) != 0) {
        const int err = errno;
        // The new name goes again only while it is still a name of the file moved.
        struct stat linked {};
        if (::fstatat(to_fd, to.c_str(), &linked, AT_SYMLINK_NOFOLLOW) == 0 && same_entry(linked, source))
            (void)::unlinkat(to_fd, to.c_str(), 0);
        return TOsResult::from_errno(err, what);
    }
    return TOsResult::success();
}

// A file system that knows no rename flag (EINVAL) is moved on as its probe found it: a real
// hard link and the first name taken away; a plain rename where a rename never replaces; and
// elsewhere the name reserved first. A rename onto another name of the same file is never
// asked for: it is allowed to do nothing, and would leave both names.
TOsResult move_without_flags(int from_fd, const std::string& from, int to_fd, const std::string& to,
                             const std::string& shown_to, const std::string& what) {
    struct stat source {};
    if (::fstatat(from_fd, from.c_str(), &source, AT_SYMLINK_NOFOLLOW) != 0)
        return TOsResult::from_errno(errno, what);
    if (!S_ISREG(source.st_mode) && !S_ISDIR(source.st_mode))
        return TOsResult::from_errno(EINVAL, what);
    const TDiskAbilities disk = disk_abilities(to_fd, folder_part(shown_to));
    if (S_ISREG(source.st_mode) && disk.links_one_file)
        return link_and_unlink(from_fd, from, source, to_fd, to, shown_to, what);
    if (disk.probed && !disk.rename_replaces) {
        if (::renameat(from_fd, from.c_str(), to_fd, to.c_str()) != 0)
            return TOsResult::from_errno(errno == ENOTEMPTY ? EEXIST : errno, what);
        return TOsResult::success();
    }
    return reserve_and_move(from_fd, from, source, to_fd, to, what);
}

} // namespace

TOsResult rename_at_no_replace(int folder_fd, const std::string& from, const std::string& to,
                               const std::string& shown_from, const std::string& shown_to) {
    return rename_between_no_replace(folder_fd, from, folder_fd, to, shown_from, shown_to);
}

TOsResult rename_between_no_replace(int from_fd, const std::string& from, int to_fd, const std::string& to,
                                    const std::string& shown_from, const std::string& shown_to) {
    const std::string what = "cannot rename " + shown_from + " to " + shown_to;
    if (TFileFaults* faults = file_faults())
        if (unsigned code = faults->before_rename(shown_from, shown_to))
            return TOsResult::failure(code, what + ": " + last_error_text(code));
    if (rename_flagged(from_fd, from, to_fd, to, RENAME_NOREPLACE, shown_to) == 0)
        return TOsResult::success();
    if (errno != EINVAL)
        return TOsResult::from_errno(errno, what);
    return move_without_flags(from_fd, from, to_fd, to, shown_to, what);
}

TOsResult exchange_between(int from_fd, const std::string& from, int to_fd, const std::string& to,
                           const std::string& shown_from, const std::string& shown_to, bool* unsupported) {
    if (unsupported)
        *unsupported = false;
    if (TFileFaults* faults = file_faults())
        if (unsigned code = faults->before_rename(shown_from, shown_to))
            return TOsResult::failure(code, "cannot exchange " + shown_from + " and " + shown_to + ": " +
                                                last_error_text(code));
    if (rename_flagged(from_fd, from, to_fd, to, RENAME_EXCHANGE, shown_to) == 0)
        return TOsResult::success();
    const int err = errno;
    if (unsupported)
        *unsupported = err == EINVAL || err == ENOTSUP;
    return TOsResult::from_errno(err, "cannot exchange " + shown_from + " and " + shown_to);
}

TOsResult rename_over_at(int from_fd, const std::string& from, int to_fd, const std::string& to,
                         const std::string& shown_from, const std::string& shown_to, const TEntryId& made) {
    if (TFileFaults* faults = file_faults())
        if (unsigned code = faults->before_rename(shown_from, shown_to))
            return TOsResult::failure(code, "cannot replace " + shown_to + ": " + last_error_text(code));
    // A name swapped meanwhile is not moved over the destination, whatever it now is.
    struct stat st {};
    if (::fstatat(from_fd, from.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) || id_of(st) != made)
        return TOsResult::failure(ERROR_ACCESS_DENIED,
                                  "cannot replace " + shown_to + ": " + shown_from + " is no longer the file made");
    if (::renameat(from_fd, from.c_str(), to_fd, to.c_str()) != 0)
        return TOsResult::from_errno(errno, "cannot replace " + shown_to);
    return TOsResult::success();
}

TOsResult remove_file_at(int folder_fd, const std::string& name, const std::string& shown) {
    struct stat st {};
    if (::fstatat(folder_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return TOsResult::from_errno(errno, "cannot remove " + shown);
    if (S_ISDIR(st.st_mode))
        return TOsResult::failure(ERROR_ACCESS_DENIED, "cannot remove " + shown + ": it is a folder");
    if (S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR))
        return TOsResult::failure(ERROR_ACCESS_DENIED, "cannot remove " + shown + ": the file is read-only");
    if (TFileFaults* faults = file_faults())
        if (unsigned code = faults->before_remove(shown))
            return TOsResult::failure(code, "cannot remove " + shown + ": " + last_error_text(code));
    if (::unlinkat(folder_fd, name.c_str(), 0) != 0)
        return TOsResult::from_errno(errno, "cannot remove " + shown);
    return TOsResult::success();
}

namespace {

// Removes `name` while it is still the entry `id`, never following a link; `only_folder` refuses
// anything but an (empty) folder. `not_it` says what it was to be.
TOsResult remove_entry_known(int folder_fd, const std::string& name, const std::string& shown, const TEntryId& id,
                             bool only_folder, const char* not_it) {
    struct stat st {};
    if (id.inode == 0 || ::fstatat(folder_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || id_of(st) != id)
        return TOsResult::failure(ERROR_ACCESS_DENIED, "cannot remove " + shown + ": it is not " + not_it);
    if (::unlinkat(folder_fd, name.c_str(), S_ISDIR(st.st_mode) || only_folder ? AT_REMOVEDIR : 0) != 0)
        return TOsResult::from_errno(errno, "cannot remove " + shown);
    return TOsResult::success();
}

} // namespace

TOsResult remove_given_up_at(int folder_fd, const std::string& name, const std::string& shown, const TEntryId& id) {
    return remove_entry_known(folder_fd, name, shown, id, false, "the entry given up");
}

TOsResult remove_empty_folder_at(int folder_fd, const std::string& name, const std::string& shown, const TEntryId& id) {
    return remove_entry_known(folder_fd, name, shown, id, true, "the folder made");
}

TOsResult flush_folder(int folder_fd, const std::string& shown) {
    if (folder_fd < 0)
        return TOsResult::failure(ERROR_INVALID_HANDLE, "cannot flush the folder " + shown + ": it is not open");
    if (TFileFaults* faults = file_faults())
        if (unsigned code = faults->before_sync(shown))
            return TOsResult::failure(code, "cannot flush the folder " + shown + " to disk: " + last_error_text(code));
    int err = disk_answers(shown).folder_flush_errno;
    if (err == 0 && ::fsync(folder_fd) != 0)
        err = errno;
    if (err == 0)
        return TOsResult::success();
    if (err == EINVAL || err == ENOTSUP) {
        layer_note_once("no folder flush", "The file system of " + shown + " cannot flush a folder to the disk (" +
                                               std::strerror(err) +
                                               "): its names last as long as that file system keeps them.");
        return TOsResult::success();
    }
    return TOsResult::from_errno(err, "cannot flush the folder " + shown + " to disk");
}

TOsResult open_unnamed(const std::string& folder, const std::string& shown, TFile& file, bool& unsupported) {
    unsupported = false;
    TOsResult r = file.open_at(AT_FDCWD, folder, shown, O_TMPFILE | O_RDWR, 0600);
    if (!r) {
        // Older kernels and some file systems know no unnamed files; they say so in one of these.
        const int err = last_errno();
        unsupported = err == EOPNOTSUPP || err == EISDIR || err == EINVAL;
    }
    return r;
}

TOsResult link_unnamed(const TFile& file, const std::string& path) {
    if (TFileFaults* faults = file_faults())
        if (unsigned code = faults->before_rename(file.path(), path))
            return TOsResult::failure(code, "cannot name " + path + ": " + last_error_text(code));
    // The file's entry in /proc names it for a caller without special rights; a hard link
    // never replaces an existing name.
    const std::string self = "/proc/self/fd/" + std::to_string(file.fd());
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) != 0) {
        int err = errno;
        if (err != ENOENT || ::linkat(file.fd(), "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) != 0)
            return TOsResult::from_errno(err == ENOENT ? errno : err, "cannot name " + path);
    }
    return sync_dir_of(path);
}

} // namespace plat::os
