#include "platform/os/atomic_file.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/os/file_faults.h"
#include "platform/os/folder_at.h"
#include "platform/os/path_parts.h"
#include "platform/os/random_bytes.h"

namespace plat::os {

namespace {

// A work name nobody can guess, so that no other process can place a file or link there
// first; the kernel's generator or nothing.
bool random_suffix(std::string& suffix) {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[8] = {};
    if (!kernel_random_bytes(bytes, sizeof bytes))
        return false;
    suffix.clear();
    for (unsigned char b : bytes)
        suffix += letters[b % 36];
    return true;
}

// A link is the user's word only when the user made it where nobody else could: the link
// and its folder are the user's own and no one else may write in that folder. A link that
// someone else planted there would otherwise turn a save into a write over any file of
// the user's.
bool trusted_link(const std::string& link, const struct stat& st) {
    const uid_t me = ::geteuid();
    struct stat folder {};
    return st.st_uid == me && ::stat(folder_part(link).c_str(), &folder) == 0 && folder.st_uid == me &&
           !(folder.st_mode & (S_IWGRP | S_IWOTH));
}

// Over a symbolic link the file it points to is replaced, never the link itself; the
// temporary file goes beside that file, so that the rename stays within its file system.
// False when a link on the way is not one to follow.
bool link_target(const std::string& path, std::string& target_out) {
    std::string current = path;
    for (int depth = 0; depth < 40; ++depth) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            target_out = current;
            return true;
        }
        if (!trusted_link(current, st))
            return false;
        std::string target(4096, '\0');
        const ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
        if (n <= 0 || static_cast<size_t>(n) >= target.size()) {
            target_out = current;
            return true;
        }
        target.resize(static_cast<size_t>(n));
        if (target[0] != '/') {
            target = beside(current, target);
        }
        current = target;
    }
    target_out = current;
    return true;
}

// The failure of a save that took its place but whose folder the disk did not confirm.
TOsResult not_confirmed(const std::string& destination, const TOsResult& flushed) {
    return TOsResult::failure(flushed.code, destination +
                                                " was saved, but the disk did not confirm it, so it may "
                                                "not survive a power cut: " +
                                                flushed.message);
}

TOsResult untrusted_link(const std::string& destination) {
    return TOsResult::failure(ERROR_ACCESS_DENIED,
                              "cannot replace " + destination + ": it is a link in a folder that others can write to");
}

// The process's file-creation mask. Reading it through umask() changes it for a moment,
// so the kernel's own report is asked first.
mode_t creation_mask() {
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[128];
        unsigned mask = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, f))
            found = std::sscanf(line, "Umask: %o", &mask) == 1;
        std::fclose(f);
        if (found)
            return static_cast<mode_t>(mask);
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

// A new file gets what open() would give it: the wanted mode less the creation mask. A file
// that holds keys, passwords or records is the user's alone; one that an older version or
// a copy left readable to others is made so again when it is rewritten.
unsigned final_mode(bool private_file, bool exists, const struct stat& st) {
    if (exists)
        return (st.st_mode & 07777) & (private_file ? ~077u : ~0u);
    return (private_file ? 0600u : 0666u) & ~static_cast<unsigned>(creation_mask());
}

} // namespace

TAtomicFile::~TAtomicFile() { abandon(); }

TOsResult TAtomicFile::begin(const std::string& destination, unsigned mode) {
    abandon();
    failure_ = {};
    if (!link_target(destination, destination_))
        return untrusted_link(destination);
    rename_refused_ = false;
    not_flushed_ = false;
    struct stat st {};
    bool exists = ::stat(destination_.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode))
        return TOsResult::failure(ERROR_ACCESS_DENIED, "cannot replace " + destination + ": not a regular file");
    if (exists && !(st.st_mode & S_IWUSR))
        return TOsResult::failure(ERROR_ACCESS_DENIED, "cannot replace " + destination + ": the file is read-only");
    if (mode == 0)
        mode = final_mode(is_private_file_name(destination) || is_private_file_name(destination_), exists, st);
    const std::string name = name_part(destination_);
    dest_name_ = name;
    // The folder is held from here to the flush after the rename: the temporary file is made,
    // renamed and flushed in the very folder checked, whatever its path leads to meanwhile.
    if (TOsResult r = folder_.open(folder_part(destination_)); !r)
        return r;
    for (int attempt = 0; attempt < 8; ++attempt) {
        std::string suffix;
        if (!random_suffix(suffix))
            return TOsResult::failure(ERROR_ACCESS_DENIED,
                                      "cannot name a temporary file beside " + destination + ": no random source");
        temp_name_ = "." + name + "." + suffix + ".tmp";
        temp_ = beside(destination_, temp_name_);
        // The temporary file is private while it fills; it gets its final mode before the rename.
        TOsResult r = file_.open_at(folder_.fd(), temp_name_, temp_, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
        if (r) {
            struct stat made {};
            (void)::fstat(file_.fd(), &made);
            made_device_ = made.st_dev;
            made_inode_ = made.st_ino;
            if (::fchmod(file_.fd(), mode) != 0) {
                TOsResult failed = TOsResult::from_errno(errno, "cannot set the mode of " + temp_);
                abandon();
                return failed;
            }
            return TOsResult::success();
        }
        temp_.clear();
        if (r.code != ERROR_ALREADY_EXISTS) {
            folder_.close();
            return r;
        }
    }
    folder_.close();
    return TOsResult::failure(ERROR_ALREADY_EXISTS, "cannot make a temporary file beside " + destination);
}

TOsResult TAtomicFile::write(const void* data, size_t n) {
    if (!file_.is_open())
        return failure_ ? TOsResult::failure(ERROR_INVALID_HANDLE, "cannot write " + destination_ + ": not begun")
                        : TOsResult::failure(failure_.code, failure_.message);
    if (file_.write(data, n) != n) {
        unsigned code = last_error() ? last_error() : ERROR_DISK_FULL;
        failure_ = TOsResult::failure(code, "cannot write " + destination_ + ": " + last_error_text(code));
        TOsResult failed = failure_;
        abandon();
        return failed;
    }
    return TOsResult::success();
}

TOsResult TAtomicFile::commit() {
    if (!file_.is_open())
        return failure_ ? TOsResult::failure(ERROR_INVALID_HANDLE, "cannot save " + destination_ + ": not begun")
                        : TOsResult::failure(failure_.code, failure_.message);
    auto fail = [this](TOsResult r) {
        abandon();
        set_last_error(r.code);
        return r;
    };
    if (TOsResult r = file_.sync(); !r)
        return fail(std::move(r));
    if (TOsResult r = file_.close(); !r)
        return fail(std::move(r));
    auto refuse = [&](TOsResult r) {
        rename_refused_ = true;
        return fail(std::move(r));
    };
    // The name must still be the file that was written: one swapped meanwhile is not moved
    // over the destination.
    if (TOsResult r = rename_over_at(folder_.fd(), temp_name_, folder_.fd(), dest_name_, temp_, destination_,
                                     {made_device_, made_inode_});
        !r)
        return refuse(std::move(r));
    temp_.clear();
    // The new content is the destination now, whatever the flush says; a save that the disk
    // did not confirm is told as such, never as done.
    TOsResult flushed = folder_.sync();
    folder_.close();
    if (!flushed) {
        not_flushed_ = true;
        return fail(not_confirmed(destination_, flushed));
    }
    return TOsResult::success();
}

bool TAtomicFile::temporary_is_made() const {
    struct stat st {};
    return folder_.is_open() && ::fstatat(folder_.fd(), temp_name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISREG(st.st_mode) && st.st_dev == made_device_ && st.st_ino == made_inode_;
}

void TAtomicFile::abandon() {
    if (file_.is_open())
        (void)file_.close();
    if (!temp_.empty()) {
        // Only the file made here goes; whatever took its name meanwhile is not ours.
        if (temporary_is_made())
            (void)remove_given_up_at(folder_.fd(), temp_name_, temp_, {made_device_, made_inode_});
        temp_.clear();
    }
    folder_.close();
}

TOsResult atomic_write(const std::string& destination, std::string_view content, unsigned mode) {
    TAtomicFile file;
    if (TOsResult r = file.begin(destination, mode); !r)
        return r;
    if (TOsResult r = file.write(content); !r)
        return r;
    return file.commit();
}

TOsResult replace_file(const std::string& from, const std::string& destination, bool* in_place) {
    if (in_place)
        *in_place = false;
    auto fail = [](TOsResult r) {
        set_last_error(r.code);
        return r;
    };
    std::string target;
    if (!link_target(destination, target))
        return fail(untrusted_link(destination));
    struct stat source {};
    if (::lstat(from.c_str(), &source) != 0)
        return fail(TOsResult::from_errno(errno, "cannot move " + from));
    if (!S_ISREG(source.st_mode))
        return fail(TOsResult::failure(ERROR_ACCESS_DENIED, "cannot move " + from + ": not a regular file"));
    struct stat old {};
    if (::stat(target.c_str(), &old) == 0) {
        if (!S_ISREG(old.st_mode))
            return fail(
                TOsResult::failure(ERROR_ACCESS_DENIED, "cannot replace " + destination + ": not a regular file"));
        if (!(old.st_mode & S_IWUSR))
            return fail(
                TOsResult::failure(ERROR_ACCESS_DENIED, "cannot replace " + destination + ": the file is read-only"));
    }
    // Within one folder the rename is a single step of one file system; elsewhere it would not be.
    TFolderHandle folder;
    TFolderHandle target_folder;
    if (!folder.open(folder_part(from)) || !target_folder.open(folder_part(target)) || folder.id().inode == 0 ||
        folder.id() != target_folder.id())
        return fail(TOsResult::failure(ERROR_INVALID_PARAMETER,
                                       "cannot replace " + destination + ": " + from + " lies in another folder"));
    if ((source.st_mode & 077) && (is_private_file_name(destination) || is_private_file_name(target)))
        (void)::chmod(from.c_str(), source.st_mode & 07700);
    const TEntryId moved{static_cast<uint64_t>(source.st_dev), static_cast<uint64_t>(source.st_ino)};
    if (TOsResult r = rename_over_at(folder.fd(), name_part(from), folder.fd(), name_part(target), from, target, moved);
        !r)
        return fail(std::move(r));
    if (in_place)
        *in_place = true;
    if (TOsResult r = folder.sync(); !r)
        return fail(not_confirmed(destination, r));
    set_last_error(ERROR_SUCCESS);
    return TOsResult::success();
}

} // namespace plat::os
