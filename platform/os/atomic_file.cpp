#include "platform/os/atomic_file.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/os/file_faults.h"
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

TOsResult untrusted_link(const std::string& destination) {
    return TOsResult::failure(ERROR_ACCESS_DENIED,
                              "cannot replace " + destination + ": it is a link in a folder that others can write to");
}

void sync_folder(const std::string& destination) {
    int fd = ::open(folder_part(destination).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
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
    struct stat st {};
    bool exists = ::stat(destination_.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode))
        return TOsResult::failure(ERROR_ACCESS_DENIED, "cannot replace " + destination + ": not a regular file");
    if (exists && !(st.st_mode & S_IWUSR))
        return TOsResult::failure(ERROR_ACCESS_DENIED, "cannot replace " + destination + ": the file is read-only");
    if (mode == 0)
        mode = final_mode(is_private_file_name(destination) || is_private_file_name(destination_), exists, st);
    const std::string name = name_part(destination_);
    for (int attempt = 0; attempt < 8; ++attempt) {
        std::string suffix;
        if (!random_suffix(suffix))
            return TOsResult::failure(ERROR_ACCESS_DENIED,
                                      "cannot name a temporary file beside " + destination + ": no random source");
        temp_ = beside(destination_, "." + name + "." + suffix + ".tmp");
        // The temporary file is private while it fills; it gets its final mode before the rename.
        TOsResult r = file_.open_flags(temp_, O_WRONLY | O_CREAT | O_EXCL, 0600);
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
        if (r.code != ERROR_ALREADY_EXISTS)
            return r;
    }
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
    if (TFileFaults* faults = file_faults())
        if (unsigned code = faults->before_rename(temp_, destination_))
            return refuse(TOsResult::failure(code, "cannot replace " + destination_ + ": " + last_error_text(code)));
    // The name must still be the file that was written: one swapped meanwhile is not moved
    // over the destination.
    if (!temporary_is_made())
        return refuse(TOsResult::failure(ERROR_ACCESS_DENIED,
                                         "cannot replace " + destination_ + ": its temporary file was replaced"));
    if (::rename(temp_.c_str(), destination_.c_str()) != 0)
        return refuse(TOsResult::from_errno(errno, "cannot replace " + destination_));
    temp_.clear();
    sync_folder(destination_);
    return TOsResult::success();
}

bool TAtomicFile::temporary_is_made() const {
    struct stat st {};
    return ::lstat(temp_.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == made_device_ &&
           st.st_ino == made_inode_;
}

void TAtomicFile::abandon() {
    if (file_.is_open())
        (void)file_.close();
    if (!temp_.empty()) {
        // Only the file made here goes; whatever took its name meanwhile is not ours.
        if (temporary_is_made())
            ::unlink(temp_.c_str());
        temp_.clear();
    }
}

TOsResult atomic_write(const std::string& destination, std::string_view content, unsigned mode) {
    TAtomicFile file;
    if (TOsResult r = file.begin(destination, mode); !r)
        return r;
    if (TOsResult r = file.write(content); !r)
        return r;
    return file.commit();
}

TOsResult replace_file(const std::string& from, const std::string& destination) {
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
    struct stat a {
    }, b{};
    if (::stat(folder_part(from).c_str(), &a) != 0 || ::stat(folder_part(target).c_str(), &b) != 0 ||
        a.st_dev != b.st_dev || a.st_ino != b.st_ino)
        return fail(TOsResult::failure(ERROR_INVALID_PARAMETER,
                                       "cannot replace " + destination + ": " + from + " lies in another folder"));
    if ((source.st_mode & 077) && (is_private_file_name(destination) || is_private_file_name(target)))
        (void)::chmod(from.c_str(), source.st_mode & 07700);
    if (TFileFaults* faults = file_faults())
        if (unsigned code = faults->before_rename(from, target))
            return fail(TOsResult::failure(code, "cannot replace " + destination + ": " + last_error_text(code)));
    if (::rename(from.c_str(), target.c_str()) != 0)
        return fail(TOsResult::from_errno(errno, "cannot replace " + destination));
    sync_folder(target);
    set_last_error(ERROR_SUCCESS);
    return TOsResult::success();
}

} // namespace plat::os
