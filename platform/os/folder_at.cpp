#include "platform/os/folder_at.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/os/file_faults.h"
#include "platform/os/file_ops.h"

namespace plat::os {

TOsResult rename_at_no_replace(int folder_fd, const std::string& from, const std::string& to,
                               const std::string& shown_from, const std::string& shown_to) {
    return rename_between_no_replace(folder_fd, from, folder_fd, to, shown_from, shown_to);
}

TOsResult rename_between_no_replace(int from_fd, const std::string& from, int to_fd, const std::string& to,
                                    const std::string& shown_from, const std::string& shown_to) {
    if (TFileFaults* faults = file_faults())
        if (unsigned code = faults->before_rename(shown_from, shown_to))
            return TOsResult::failure(code,
                                      "cannot rename " + shown_from + " to " + shown_to + ": " + last_error_text(code));
    if (::renameat2(from_fd, from.c_str(), to_fd, to.c_str(), RENAME_NOREPLACE) == 0)
        return TOsResult::success();
    int err = errno;
    struct stat st {};
    if (err == EINVAL && ::fstatat(from_fd, from.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)) {
        // A file system without the no-replace flag: a hard link cannot replace either.
        if (::linkat(from_fd, from.c_str(), to_fd, to.c_str(), 0) == 0) {
            ::unlinkat(from_fd, from.c_str(), 0);
            return TOsResult::success();
        }
        err = errno;
    }
    return TOsResult::from_errno(err, "cannot rename " + shown_from + " to " + shown_to);
}

TOsResult exchange_between(int from_fd, const std::string& from, int to_fd, const std::string& to,
                           const std::string& shown_from, const std::string& shown_to) {
    if (TFileFaults* faults = file_faults())
        if (unsigned code = faults->before_rename(shown_from, shown_to))
            return TOsResult::failure(code, "cannot exchange " + shown_from + " and " + shown_to + ": " +
                                                last_error_text(code));
    if (::renameat2(from_fd, from.c_str(), to_fd, to.c_str(), RENAME_EXCHANGE) == 0)
        return TOsResult::success();
    return TOsResult::from_errno(errno, "cannot exchange " + shown_from + " and " + shown_to);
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
