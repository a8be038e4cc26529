/*
 * Works on files and folders by path through direct system calls, and reports failures as results
 * that name the path and the reason. Questions about a path start from a stat, which fill_info
 * puts into the form callers see. Deletes refuse some things the system itself would let through,
 * such as a read-only file, and a whole tree is emptied by a walk over an open folder whose
 * visitor decides entry by entry. Moves never replace: a regular file that must cross file systems
 * is copied to a new name and flushed, and only then loses its old one.
 */
#include "platform/os/file_ops.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/os/archive_mark.h"
#include "platform/os/file.h"
#include "platform/os/file_faults.h"
#include "platform/os/folder_at.h"
#include "platform/os/folder_handle.h"
#include "platform/os/folder_walk.h"
#include "platform/os/owned_fd.h"
#include "platform/os/path_parts.h"

namespace plat::os {

namespace {

// read_only looks at the owner's write bit alone, so it says the same for root, and mode 0464
// counts as read-only although the group may write. Times become nanoseconds: 2 s and 5 ns give
// 2000000005, with the seconds widened to 64 bits before they are multiplied.
void fill_info(const struct stat& st, TFileInfo& info) {
    info.exists = true;
    info.is_folder = S_ISDIR(st.st_mode);
    info.is_regular = S_ISREG(st.st_mode);
    info.is_link = S_ISLNK(st.st_mode);
    info.read_only = !(st.st_mode & S_IWUSR);
    info.owner_exec = (st.st_mode & S_IXUSR) != 0;
    info.own = st.st_uid == ::geteuid();
    info.names = st.st_nlink;
    info.size = st.st_size;
    info.mtime_ns = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    info.atime_ns = static_cast<int64_t>(st.st_atim.tv_sec) * 1000000000 + st.st_atim.tv_nsec;
    info.device = st.st_dev;
    info.inode = st.st_ino;
}

// Asks the fault seam, when there is one, for an error to report in place of the removal; 0 lets
// the removal go on.
unsigned fault_remove(const std::string& path) {
    if (TFileFaults* faults = file_faults())
        return faults->before_remove(path);
    return 0;
}

// What a tree delete does with each entry it meets: a read-only file is not removed, which
// keeps its folder too but stops nothing else; every entry that can go, goes. A regular file is
// handed to before_file (when given) by its path just before it is removed; one that is gone
// afterwards needs no removing.
class TTreeRemoval : public TWalkVisitor {
public:
    explicit TTreeRemoval(const TBeforeRemoval& before_file) : before_filE(before_file) {}

    TWalkAnswer entry(const TFolderEntry& entry, TOsResult& why) override {
        const bool regular = entry.kind == TEntryKind::File;
        if (regular && entry.read_only) {
            why = TOsResult::failure(ERROR_ACCESS_DENIED, "cannot remove " + entry.shown + ": the file is read-only");
            return TWalkAnswer::Failed;
        }
        // Both refusals come before the hand-over below, so a file that is going to stay never
        // reaches before_file, which may overwrite it.
        if (unsigned code = fault_remove(entry.shown)) {
            why = TOsResult::failure(code, "cannot remove " + entry.shown + ": " + last_error_text(code));
            return TWalkAnswer::Failed;
        }
        // Links are not handed over: a caller that overwrote through one would change the file it
        // points at.
        if (before_filE && regular)
            before_filE(entry.shown);
        return TWalkAnswer::Remove;
    }

    // True whatever failed, so one entry that cannot go does not end the walk.
    bool failed(const TFolderEntry&, TWalkFailure, const TOsResult&) override { return true; }

private:
    // A reference to the caller's function, which must outlive the walk; an empty one means
    // nothing is handed over.
    const TBeforeRemoval& before_filE;
};

} // namespace

TOsResult file_info(const std::string& path, TFileInfo& info, bool follow_links) {
    // Emptied first, so a failed call leaves no values of an earlier file behind.
    info = {};
    struct stat st {};
    int rc = follow_links ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
    if (rc != 0) {
        // ENOTDIR counts as missing too: with a regular file at a, nothing can exist at a/b. The
        // last error still keeps the reason.
        if (errno == ENOENT || errno == ENOTDIR) {
            set_last_error_from_errno(errno);
            return {};
        }
        return TOsResult::from_errno(errno, "cannot read the attributes of " + path);
    }
    fill_info(st, info);
    return TOsResult::success();
}

bool path_exists(const std::string& path) {
    TFileInfo info;
    return file_info(path, info) && info.exists;
}

bool is_folder(const std::string& path) {
    TFileInfo info;
    return file_info(path, info) && info.is_folder;
}

bool is_private_folder(const std::string& path) {
    struct stat st {};
    // 077 covers the bits of the group and of others: 0700 passes, while 0750 leaves 050 and
    // fails. lstat keeps out a link to a folder, and a path that cannot be read answers false.
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 077) == 0;
}

bool may_add_entries(const std::string& folder) {
    if (!is_folder(folder))
        return false;
    // Write permission alone is not enough: making or removing a name also needs the right to
    // search the folder.
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        set_last_error_from_errno(errno);
        return false;
    }
    return true;
}

// Links are followed, so a link and its target are one file here. If either path cannot be read
// the answer is false, even for two equal strings.
bool same_file(const std::string& a, const std::string& b) {
    struct stat sa {
    }, sb{};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

TOsResult get_file_attributes(const std::string& path, unsigned& attributes) {
    attributes = 0;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return TOsResult::from_errno(errno, "cannot read the attributes of " + path);
    if (!(st.st_mode & S_IWUSR))
        attributes |= FILE_ATTRIBUTE_READONLY;
    if (S_ISDIR(st.st_mode))
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    // Hidden goes by the path as given, so for a link its own name counts, not the target's.
    std::string name = name_part(path);
    if (!name.empty() && name[0] == '.' && name != "." && name != "..")
        attributes |= FILE_ATTRIBUTE_HIDDEN;
    if (S_ISREG(st.st_mode)) {
        bool marked = true;
        if (TOsResult r = archive_marked(path, marked); !r)
            return r;
        if (marked)
            attributes |= FILE_ATTRIBUTE_ARCHIVE;
    }
    // NORMAL never joins another bit: a writable, unmarked notes.txt gives 0x80, while a
    // read-only, marked .notes gives 0x01 + 0x02 + 0x20 = 0x23.
    if (!attributes)
        attributes = FILE_ATTRIBUTE_NORMAL;
    return TOsResult::success();
}

TOsResult set_file_attributes(const std::string& path, unsigned attributes) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return TOsResult::from_errno(errno, "cannot read the attributes of " + path);
    if (TOsResult r = set_read_only(path, (attributes & FILE_ATTRIBUTE_READONLY) != 0); !r)
        return r;
    // The archive mark is changed on regular files only. If that step fails, the read-only change
    // already made stays.
    if (!S_ISREG(st.st_mode))
        return TOsResult::success();
    return (attributes & FILE_ATTRIBUTE_ARCHIVE) ? set_archive(path) : clear_archive(path);
}

TOsResult set_read_only(const std::string& path, bool read_only) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return TOsResult::from_errno(errno, "cannot read the attributes of " + path);
    mode_t mode = st.st_mode & 07777;
    // Setting takes the write bit from everybody, clearing gives it back to the owner alone: 0666
    // becomes 0444 and then 0644. When nothing would change, chmod is not called.
    mode_t wanted = read_only ? (mode & ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH)) : (mode | S_IWUSR);
    if (wanted != mode && ::chmod(path.c_str(), wanted) != 0)
        return TOsResult::from_errno(errno, "cannot change the read-only attribute of " + path);
    return TOsResult::success();
}

TOsResult set_permissions(const std::string& path, unsigned mode) {
    if (::chmod(path.c_str(), static_cast<mode_t>(mode & 07777)) != 0)
        return TOsResult::from_errno(errno, "cannot change the permissions of " + path);
    return TOsResult::success();
}

TOsResult remove_file(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return TOsResult::from_errno(errno, "cannot remove " + path);
    if (S_ISDIR(st.st_mode))
        return TOsResult::failure(ERROR_ACCESS_DENIED, "cannot remove " + path + ": it is a folder");
    // unlink asks for rights on the folder, not on the file, so without this check a read-only
    // file would go.
    if (S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR))
        return TOsResult::failure(ERROR_ACCESS_DENIED, "cannot remove " + path + ": the file is read-only");
    if (unsigned code = fault_remove(path))
        return TOsResult::failure(code, "cannot remove " + path + ": " + last_error_text(code));
    if (::unlink(path.c_str()) != 0)
        return TOsResult::from_errno(errno, "cannot remove " + path);
    return TOsResult::success();
}

TOsResult remove_tree(const std::string& path) { return remove_tree_with(path, {}); }

TOsResult remove_tree_with(const std::string& path, const TBeforeRemoval& before_file) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return TOsResult::from_errno(errno, "cannot remove " + path);
    if (!S_ISDIR(st.st_mode)) {
        // before_file may remove the file itself, so when one was given, ENOENT from the unlink
        // below counts as done.
        if (before_file && S_ISREG(st.st_mode))
            before_file(path);
        // A link to a folder goes itself; what it points at stays.
        if (::unlink(path.c_str()) != 0 && !(before_file && errno == ENOENT))
            return TOsResult::from_errno(errno, "cannot remove " + path);
        return TOsResult::success();
    }
    // O_NOFOLLOW makes the open fail if the folder was swapped for a link since the lstat, so the
    // walk cannot start inside the link's target.
    TOwnedFd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.Valid())
        return TOsResult::from_errno(errno, "cannot open " + path);
    const std::string shown = without_slash(path);
    TTreeRemoval removal(before_file);
    TOsResult emptied = walk_at(fd.Get(), shown, removal);
    fd.Reset();
    // The walk's own failure is returned, as rmdir would only say that the folder is not empty.
    if (!emptied)
        return emptied;
    return remove_empty_folder(path);
}

TOsResult remove_empty_folder(const std::string& path) {
    if (::rmdir(path.c_str()) != 0)
        return TOsResult::from_errno(errno, "cannot remove " + path);
    return TOsResult::success();
}

TOsResult add_owner_rights(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return TOsResult::from_errno(errno, "cannot read " + path);
    // chmod follows links, so a link is refused before it can change its target. The owner check
    // holds for root as well, whom chmod would not stop.
    if (S_ISLNK(st.st_mode) || st.st_uid != ::geteuid())
        return TOsResult::from_errno(EPERM, "not the user's own: " + path);
    // A folder needs all three owner bits to be listed, changed and entered; a file gets no
    // execute bit. So a file of 0444 becomes 0644, and a folder of 0500 becomes 0700.
    const mode_t wanted = S_ISDIR(st.st_mode) ? S_IRWXU : (S_IRUSR | S_IWUSR);
    if ((st.st_mode & wanted) == wanted)
        return TOsResult::success();
    if (::chmod(path.c_str(), (st.st_mode & 07777) | wanted) != 0)
        return TOsResult::from_errno(errno, "cannot change the rights of " + path);
    return TOsResult::success();
}

TOsResult make_one_folder(const std::string& path, unsigned mode) {
    // The process's umask takes bits away from mode: 0777 under a umask of 022 makes a folder of
    // 0755.
    if (::mkdir(path.c_str(), mode) != 0)
        return TOsResult::from_errno(errno, "cannot make folder " + path);
    return TOsResult::success();
}

TOsResult make_folders(const std::string& path, unsigned mode) {
    if (path.empty())
        return TOsResult::failure(ERROR_PATH_NOT_FOUND, "cannot make a folder without a name");
    // Each prefix that ends before a slash or at the end is made in turn: /a/b gives /a, then
    // /a/b. Starting at 1 skips a leading slash, which would give an empty name.
    for (size_t at = 1; at <= path.size(); ++at) {
        if (at != path.size() && path[at] != '/')
            continue;
        std::string part = path.substr(0, at);
        if (::mkdir(part.c_str(), mode) != 0 && errno != EEXIST)
            return TOsResult::from_errno(errno, "cannot make folder " + part);
    }
    // EEXIST was accepted above for whatever holds the name, so the last part may still be a file.
    if (!is_folder(path))
        return TOsResult::failure(ERROR_PATH_NOT_FOUND, "cannot make folder " + path + ": a file is in the way");
    return TOsResult::success();
}

TOsResult make_private_file(const std::string& path) {
    TFile file;
    // O_EXCL fails on any existing name, a link included, so no earlier content or looser mode is
    // taken over.
    if (TOsResult r = file.open_flags(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600); !r)
        return r;
    return file.close();
}

TOsResult try_writing_into(const std::string& folder) {
    const TOwnedFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.Valid())
        return TOsResult::from_errno(errno, "cannot open the folder " + folder);
    if (const TOwnedFd nameless(::openat(dir.Get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600)); nameless.Valid())
        return TOsResult::success();
    // A disk without nameless files says so; any other answer is the disk's own.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        return TOsResult::from_errno(errno, "cannot write into the folder " + folder);
    // The process number keeps two processes that check the same folder at once from meeting on
    // one name. Create and remove both go through dir, so they act on the same folder even if its
    // path changes in between.
    const std::string name = ".zelvane-write-check-" + std::to_string(::getpid());
    const TOwnedFd named(::openat(dir.Get(), name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!named.Valid())
        return TOsResult::from_errno(errno, "cannot write into the folder " + folder);
    if (::unlinkat(dir.Get(), name.c_str(), 0) != 0)
        return TOsResult::from_errno(errno, "cannot remove " + folder + "/" + name);
    return TOsResult::success();
}

TOsResult make_private_folder(const std::string& parent, const std::string& prefix, std::string& made) {
    std::string pattern = parent + "/" + prefix + "XXXXXX";
    // mkdtemp writes the chosen letters over the X's in place, so it needs a writable buffer with
    // its own end mark. made is set only on success.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!::mkdtemp(buf.data()))
        return TOsResult::from_errno(errno, "cannot make a private folder in " + parent);
    made = buf.data();
    return TOsResult::success();
}

TOsResult copy_to_new_file(const std::string& from, const std::string& to) {
    TFile in;
    if (TOsResult r = in.open(from, "rb"); !r)
        return r;
    struct stat st {};
    if (::fstat(in.fd(), &st) != 0)
        return TOsResult::from_errno(errno, "cannot read " + from);
    TFile out;
    // A failure here returns without the clean-up below: the name may belong to someone else's
    // file. The mode stays 0600 while the content is being written.
    if (TOsResult r = out.open_flags(to, O_WRONLY | O_CREAT | O_EXCL, 0600); !r)
        return r;
    // Used only once this call has created the new file, so the unlink removes its own partial
    // copy. The error code is set again last, as closing may have changed it.
    auto fail = [&](TOsResult r) {
        (void)out.close();
        ::unlink(to.c_str());
        set_last_error(r.code);
        return r;
    };
    std::vector<char> buf(size_t{256} * 1024);
    for (;;) {
        size_t got = in.read(buf.data(), buf.size());
        // Checked before the end of the file, since a failed read can also return 0 bytes and
        // would pass for a complete copy.
        if (in.failed())
            return fail(TOsResult::failure(last_error(), "cannot read " + from));
        if (got == 0)
            break;
        if (out.write(buf.data(), got) != got)
            return fail(TOsResult::failure(last_error() ? last_error() : ERROR_DISK_FULL,
                                           "cannot write " + to + ": " + last_error_text(last_error())));
    }
    // The content must be on the disk before success is reported, because rename_no_replace
    // removes the original on the strength of it.
    if (TOsResult r = out.sync(); !r)
        return fail(std::move(r));
    // The times are set after the last write, which would change them again. st was taken before
    // the first read, so the access time is the one from before this copy.
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::futimens(out.fd(), times);
    // A copy of a file that holds keys, passwords or records is the user's alone, whatever
    // the original allowed.
    const bool private_copy = is_private_file_name(from) || is_private_file_name(to);
    ::fchmod(out.fd(), st.st_mode & (private_copy ? 07700 : 07777));
    // A close can still report a failed write, so the copy is dropped then too.
    if (TOsResult r = out.close(); !r) {
        ::unlink(to.c_str());
        return r;
    }
    return TOsResult::success();
}

TOsResult rename_no_replace(const std::string& from, const std::string& to) {
    // Each name is looked up in its folder, held open for the move, as every move of the layer is.
    TFolderHandle from_folder;
    TFolderHandle to_folder;
    const std::string from_entry = without_slash(from);
    const std::string to_entry = without_slash(to);
    if (TOsResult r = from_folder.open(folder_part(from_entry)); !r)
        return TOsResult::failure(r.code, "cannot rename " + from + " to " + to + ": " + last_error_text(r.code));
    if (TOsResult r = to_folder.open(folder_part(to_entry)); !r)
        return TOsResult::failure(r.code, "cannot rename " + from + " to " + to + ": " + last_error_text(r.code));
    TOsResult moved = rename_between_no_replace(from_folder.fd(), name_part(from_entry), to_folder.fd(),
                                                name_part(to_entry), from, to);
    struct stat st {};
    // Only a move refused for crossing file systems goes on to a copy, and only for a regular
    // file; a folder or link gets the refusal back.
    if (moved || last_errno() != EXDEV || ::lstat(from.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return moved;
    if (TOsResult r = copy_to_new_file(from, to); !r)
        return r;
    if (::unlink(from.c_str()) != 0) {
        // Kept before the second unlink can change errno. Taking the copy away leaves the file
        // under its old name alone.
        int unlink_err = errno;
        ::unlink(to.c_str());
        return TOsResult::from_errno(unlink_err, "cannot move " + from + " to " + to);
    }
    return TOsResult::success();
}

TOsResult sync_dir(const std::string& folder) {
    TFolderHandle held;
    if (TOsResult r = held.open(folder); !r)
        return r;
    return flush_folder(held.fd(), folder);
}

TOsResult sync_dir_of(const std::string& path) { return sync_dir(folder_part(path)); }

TOsResult truncate_file(const std::string& path, int64_t length) {
    TFile file;
    if (TOsResult r = file.open(path, "r+b"); !r)
        return r;
    if (TOsResult r = file.truncate(length); !r)
        return r;
    return file.close();
}

TOsResult set_file_times(const std::string& path, int64_t atime_ns, int64_t mtime_ns) {
    auto at = [](int64_t ns) {
        struct timespec t {};
        t.tv_sec = static_cast<time_t>(ns / 1000000000);
        t.tv_nsec = static_cast<long>(ns % 1000000000);
        // Division rounds toward zero, but tv_nsec must not be negative: -1 ns gives 0 s and -1
        // ns, which becomes -1 s and 999999999 ns.
        if (t.tv_nsec < 0) {
            t.tv_nsec += 1000000000;
            --t.tv_sec;
        }
        return t;
    };
    const struct timespec times[2] = {at(atime_ns), at(mtime_ns)};
    if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0)
        return TOsResult::from_errno(errno, "cannot set the times of " + path);
    return TOsResult::success();
}

} // namespace plat::os
