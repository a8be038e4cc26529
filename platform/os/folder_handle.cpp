#include "platform/os/folder_handle.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "platform/os/file_faults.h"
#include "platform/os/folder_at.h"
#include "platform/os/folder_listing.h"
#include "platform/os/folder_parts.h"

namespace plat::os {

TEntryId entry_of(const TFile& file) {
    struct stat st {};
    if (!file.is_open() || ::fstat(file.fd(), &st) != 0)
        return {};
    return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

void TFolderHandle::close() {
    fd_.Reset();
    path_.clear();
}

TOsResult TFolderHandle::open(const std::string& folder) {
    close();
    const std::string given = folder.empty() ? std::string(".") : folder;
    const int fd = ::open(given.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        TOsResult failed = TOsResult::from_errno(errno, "cannot open the folder " + given);
        if (failed.code == ERROR_FILE_NOT_FOUND)
            set_last_error(failed.code = ERROR_PATH_NOT_FOUND);
        return failed;
    }
    fd_.Reset(fd);
    path_ = given;
    while (path_.size() > 1 && path_.back() == '/')
        path_.pop_back();
    return TOsResult::success();
}

TOsResult TFolderHandle::open_in(int folder_fd, const std::string& name, const std::string& shown) {
    close();
    fd_ = open_folder_parts(folder_fd, name);
    if (!fd_.Valid())
        return TOsResult::from_errno(errno, "cannot open " + shown);
    path_ = shown;
    while (path_.size() > 1 && path_.back() == '/')
        path_.pop_back();
    return TOsResult::success();
}

std::string TFolderHandle::shown(const std::string& name) const {
    return path_ == "/" ? "/" + name : path_ + "/" + name;
}

TOsResult TFolderHandle::make_own_folder(const std::string& name, TFolderHandle& made) const {
    made.close();
    if (::mkdirat(fd_.Get(), name.c_str(), 0700) != 0)
        return TOsResult::from_errno(errno, "cannot create the folder " + shown(name));
    if (TOsResult r = made.open_in(fd_.Get(), name, shown(name)); !r)
        return r;
    struct stat st {};
    std::vector<std::string> names;
    if (::fstat(made.fd(), &st) != 0 || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0 ||
        !list_names_at(made.fd(), made.path(), names) || !names.empty()) {
        made.close();
        return TOsResult::failure(ERROR_ACCESS_DENIED,
                                  "cannot use the folder " + shown(name) + ": it is no longer the folder made");
    }
    return TOsResult::success();
}

TEntryId TFolderHandle::id() const {
    struct stat st {};
    if (!fd_.Valid() || ::fstat(fd_.Get(), &st) != 0)
        return {};
    return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

TOsResult TFolderHandle::create_new(const std::string& name, TFile& file, unsigned mode) const {
    // O_EXCL refuses any existing name, a link above all; O_NOFOLLOW says so twice.
    return file.open_at(fd_.Get(), name, shown(name), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, mode);
}

bool TFolderHandle::entry(const std::string& name, TEntryId& id, bool* regular) const {
    struct stat st {};
    if (!fd_.Valid() || ::fstatat(fd_.Get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    id = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
    if (regular)
        *regular = S_ISREG(st.st_mode);
    return true;
}

bool TFolderHandle::names(const std::string& name, const TEntryId& id) const {
    TEntryId now;
    bool regular = false;
    return id.inode != 0 && entry(name, now, &regular) && regular && now == id;
}

TOsResult TFolderHandle::rename_new(const std::string& from, const std::string& to) const {
    return rename_at_no_replace(fd_.Get(), from, to, shown(from), shown(to));
}

TOsResult TFolderHandle::remove_known(const std::string& name, const TEntryId& id) const {
    if (!names(name, id))
        return TOsResult::failure(ERROR_ACCESS_DENIED, "cannot remove " + shown(name) + ": it is not the file made");
    return remove_file_at(fd_.Get(), name, shown(name));
}

TOsResult TFolderHandle::remove_given_up(const std::string& name, const TEntryId& id) const {
    TEntryId now;
    if (!entry(name, now) || now != id)
        return TOsResult::failure(ERROR_ACCESS_DENIED,
                                  "cannot remove " + shown(name) + ": it is not the entry given up");
    if (::unlinkat(fd_.Get(), name.c_str(), 0) == 0 ||
        (errno == EISDIR && ::unlinkat(fd_.Get(), name.c_str(), AT_REMOVEDIR) == 0))
        return TOsResult::success();
    return TOsResult::from_errno(errno, "cannot remove " + shown(name));
}

TOsResult TFolderHandle::remove_empty_known(const std::string& name, const TEntryId& id) const {
    TEntryId now;
    if (!entry(name, now) || now != id)
        return TOsResult::failure(ERROR_ACCESS_DENIED, "cannot remove " + shown(name) + ": it is not the folder made");
    if (::unlinkat(fd_.Get(), name.c_str(), AT_REMOVEDIR) != 0)
        return TOsResult::from_errno(errno, "cannot remove " + shown(name));
    return TOsResult::success();
}

TOsResult TFolderHandle::sync() const {
    if (!fd_.Valid())
        return TOsResult::failure(ERROR_INVALID_HANDLE, "cannot flush a folder that is not open");
    if (TFileFaults* faults = file_faults())
        if (unsigned code = faults->before_sync(path_))
            return TOsResult::failure(code, "cannot flush " + path_ + " to disk: " + last_error_text(code));
    if (::fsync(fd_.Get()) != 0 && errno != EINVAL)
        return TOsResult::from_errno(errno, "cannot flush " + path_ + " to disk");
    return TOsResult::success();
}

} // namespace plat::os
