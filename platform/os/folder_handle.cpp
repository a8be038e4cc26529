#include "platform/os/folder_handle.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "platform/os/disk_limits.h"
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

namespace {

// The folder's status as its file system shows it (a test may stand in for a disk that shows
// every entry with one fixed mode).
bool folder_status(int fd, const std::string& shown, struct stat& st) {
    if (::fstat(fd, &st) != 0)
        return false;
    if (const unsigned fixed = disk_answers(shown).fixed_mode)
        st.st_mode = (st.st_mode & ~07777u) | fixed;
    return true;
}

} // namespace

TOsResult TFolderHandle::make_own_folder(const std::string& name, TFolderHandle& made, bool* modes_kept) const {
    made.close();
    if (modes_kept)
        *modes_kept = true;
    if (::mkdirat(fd_.Get(), name.c_str(), 0700) != 0)
        return TOsResult::from_errno(errno, "cannot create the folder " + shown(name));
    if (TOsResult r = made.open_in(fd_.Get(), name, shown(name)); !r)
        return r;
    // The folder made is this user's, empty, and the very entry its name gives. Where the file
    // system stores modes it is also closed to others; where it stores none, nobody's folder
    // there is, and that is all it can be judged by.
    struct stat st {};
    std::vector<std::string> names;
    TEntryId named;
    bool kept = true;
    bool ours = folder_status(made.fd(), made.path(), st) && st.st_uid == ::geteuid() && entry(name, named) &&
                named == made.id() && list_names_at(made.fd(), made.path(), names) && names.empty();
    // A stick mounted with a umask of 077 shows 0700 as readily as one of 022 shows 0755: the
    // disk is asked, and what the folder shows after is what it is judged by.
    if (ours) {
        kept = !keeps_no_modes(made.fd(), made.path(), 0700);
        ours = folder_status(made.fd(), made.path(), st);
    }
    if (!ours || (kept && (st.st_mode & 077) != 0)) {
        made.close();
        return TOsResult::failure(ERROR_ACCESS_DENIED,
                                  "cannot use the folder " + shown(name) + ": it is no longer the folder made");
    }
    if (modes_kept)
        *modes_kept = kept;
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
    return remove_given_up_at(fd_.Get(), name, shown(name), id);
}

TOsResult TFolderHandle::remove_empty_known(const std::string& name, const TEntryId& id) const {
    return remove_empty_folder_at(fd_.Get(), name, shown(name), id);
}

TOsResult TFolderHandle::sync() const { return flush_folder(fd_.Get(), path_); }

} // namespace plat::os
