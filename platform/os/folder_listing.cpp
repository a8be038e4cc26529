/*
 * Reads the names in a folder through a descriptor and tells a failed read from the end of the
 * folder. list_names opens the folder by path, folder_empty_at part by part below an open parent,
 * and both leave the reading to list_names_at. empty_folder_at folds the outcome into one bool.
 */
#include "platform/os/folder_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/os/file_faults.h"
#include "platform/os/folder_parts.h"
#include "platform/os/owned_fd.h"

namespace plat::os {

namespace {

struct TCloseDir {
    void operator()(DIR* dir) const { ::closedir(dir); }
};
using TDirStream = std::unique_ptr<DIR, TCloseDir>;

bool is_dots(const char* name) { return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0; }

} // namespace

TOsResult list_names_at(int folder_fd, const std::string& shown, std::vector<std::string>& names) {
    names.clear();
    // A descriptor of its own, at the start: reading a folder moves the position of the
    // descriptor it reads, and the caller's may be read again.
    TOwnedFd own(::openat(folder_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!own.Valid())
        return TOsResult::from_errno(errno, "cannot list " + shown);
    // own keeps the descriptor until this succeeds, since a failed fdopendir does not take it
    // over.
    TDirStream dir(::fdopendir(own.Get()));
    if (!dir)
        return TOsResult::from_errno(errno, "cannot list " + shown);
    // The stream closes the descriptor with itself from here on.
    (void)own.Release();
    const int injected = file_faults() ? file_faults()->during_listing(shown) : 0;
    for (;;) {
        // readdir returns null both at the end and on an error; only errno tells them apart, so a
        // value left from earlier must be cleared before each call.
        errno = 0;
        const dirent* e = ::readdir(dir.get());
        if (!e)
            break;
        // An injected fault strikes part way: with "a" and "b" in the folder, "a" is already in
        // names when the call fails.
        if (injected != 0 && !names.empty())
            return TOsResult::from_errno(injected, "cannot list " + shown);
        if (!is_dots(e->d_name))
            names.emplace_back(e->d_name);
    }
    // A folder with too few entries to fail in the loop still gets its injected fault here.
    if (const int err = injected != 0 ? injected : errno; err != 0)
        return TOsResult::from_errno(err, "cannot list " + shown);
    return TOsResult::success();
}

TOsResult list_names(const std::string& folder, std::vector<std::string>& names) {
    names.clear();
    const TOwnedFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.Valid())
        return TOsResult::from_errno(errno, "cannot list " + folder);
    return list_names_at(fd.Get(), folder, names);
}

TOsResult folder_empty_at(int parent_fd, const std::string& name, const std::string& shown, bool& empty) {
    empty = false;
    const TOwnedFd folder = open_folder_parts(parent_fd, name);
    if (!folder.Valid())
        return TOsResult::from_errno(errno, "cannot open " + shown);
    std::vector<std::string> names;
    if (TOsResult r = list_names_at(folder.Get(), shown, names); !r)
        return r;
    // Reached only after a complete listing, so a partial read cannot pass for an empty folder.
    empty = names.empty();
    return TOsResult::success();
}

bool empty_folder_at(int parent_fd, const std::string& name) {
    bool empty = false;
    return folder_empty_at(parent_fd, name, name, empty) && empty;
}

} // namespace plat::os
