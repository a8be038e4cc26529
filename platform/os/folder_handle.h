#pragma once

#include <cstdint>
#include <string>

#include "platform/os/file.h"
#include "platform/os/last_error.h"
#include "platform/os/owned_fd.h"

// A folder held open by its descriptor, for the work files made in it: they are made there
// exclusively (never through a link), known by the device and inode of the descriptor that
// made them, and renamed there only once the name is seen to be that very file. What others
// do meanwhile to the names of a folder they may write to then leads nowhere.
namespace plat::os {

// An entry as the file system knows it, whatever its name is now.
struct TEntryId {
    uint64_t device = 0;
    uint64_t inode = 0;
    bool operator==(const TEntryId&) const = default;
};

// The entry the open file is (0, 0 when it is not open).
TEntryId entry_of(const TFile& file);

class TFolderHandle {
public:
    TFolderHandle() = default;
    TFolderHandle(TFolderHandle&&) noexcept = default;
    TFolderHandle& operator=(TFolderHandle&&) noexcept = default;
    TFolderHandle(const TFolderHandle&) = delete;
    TFolderHandle& operator=(const TFolderHandle&) = delete;

    TOsResult open(const std::string& folder);
    // Opens the folder `name` of the folder open as folder_fd, never through a link (a name of
    // several parts part by part); `shown` is its path.
    TOsResult open_in(int folder_fd, const std::string& name, const std::string& shown);
    bool is_open() const { return fd_.Valid(); }
    void close();
    int fd() const { return fd_.Get(); }
    // The folder as given, without a trailing '/' ("." for none).
    const std::string& path() const { return path_; }
    // The path that messages and the test faults see for an entry of the folder.
    std::string shown(const std::string& name) const;

    // Makes the new folder `name` here (0700) and opens it as `made`, never through a link. It
    // must then be an empty folder of this user's that nobody else may enter, or it is not the
    // one made (another user who may write here swapped the name) and the call fails. On a
    // file system that stores no modes (FAT, exFAT, NTFS sticks) nobody can be kept out: the
    // folder is then judged by its owner, its emptiness and its entry, and `modes_kept` (when
    // given) is false: whoever holds the disk can read what goes in.
    TOsResult make_own_folder(const std::string& name, TFolderHandle& made, bool* modes_kept = nullptr) const;
    // The entry the open folder itself is.
    TEntryId id() const;
    // Makes the new file `name` here (mode `mode`), refusing a name that exists, even as a
    // link; `file` is open for writing on it.
    TOsResult create_new(const std::string& name, TFile& file, unsigned mode = 0600) const;
    // The entry `name` names here, not following a link; false when there is none.
    bool entry(const std::string& name, TEntryId& id, bool* regular = nullptr) const;
    // Whether `name` here is the regular file `id` (not a link, not another file).
    bool names(const std::string& name, const TEntryId& id) const;
    // Renames `from` to `to` here, never replacing `to`.
    TOsResult rename_new(const std::string& from, const std::string& to) const;
    // Removes the file `name` here when it is still the entry `id`.
    TOsResult remove_known(const std::string& name, const TEntryId& id) const;
    // Removes `name` here, a file of any mode, a link or an empty folder, when it is still the
    // entry `id`, never following a link: one the user agreed to give up (a namesake a merge
    // replaced).
    TOsResult remove_given_up(const std::string& name, const TEntryId& id) const;
    // Removes the empty folder `name` here when it is still the entry `id`.
    TOsResult remove_empty_known(const std::string& name, const TEntryId& id) const;
    // Flushes the folder's entries to the disk, as flush_folder does.
    TOsResult sync() const;

private:
    TOwnedFd fd_;
    std::string path_;
};

} // namespace plat::os
