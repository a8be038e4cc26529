#pragma once

#include <string>

#include "platform/os/last_error.h"
#include "platform/os/owned_fd.h"

// A file held under an exclusive lock for as long as its process has it open: a running
// process's record that another process may settle only once the first is gone. The lock goes
// with the process, so a killed one leaves its file unlocked for the next start. The file is
// read and written through the descriptor that holds the lock, never through its name again.
namespace plat::os {

class TLockedFile {
public:
    TLockedFile() = default;
    ~TLockedFile() { close(); }
    TLockedFile(const TLockedFile&) = delete;
    TLockedFile& operator=(const TLockedFile&) = delete;

    // Makes a new file (mode 0600) in `folder`, named after this process, six random letters
    // and `suffix`, for appending, and locks it. The name must still give that very file once
    // the lock is held: another process may have removed it meanwhile as a record it found
    // empty.
    TOsResult make_new(const std::string& folder, const std::string& suffix);
    // Opens the existing file at path, never through a link, for reading and writing, and
    // takes its lock without waiting: ERROR_SHARING_VIOLATION while a running process holds it.
    TOsResult open_existing(const std::string& path);
    bool is_open() const { return fd_.Valid(); }
    const std::string& path() const { return path_; }

    // Writes the text at the end, whole.
    TOsResult append(const std::string& text);
    // Flushes what was written to the disk itself.
    TOsResult sync();
    // The whole file.
    TOsResult read_all(std::string& text) const;
    // Makes the text the whole file.
    TOsResult rewrite(const std::string& text);
    // Makes the file empty.
    TOsResult empty();
    // Removes the file's name, then closes it.
    TOsResult remove();
    // Closes the descriptor. In a child made by fork this lets go of the parent's file without
    // touching the parent's lock.
    void close();

private:
    TOwnedFd fd_;
    std::string path_;
};

// Takes the exclusive lock of the folder itself (its inode, whatever name reaches it) without
// waiting, held by `held` for as long as the process keeps it: ERROR_SHARING_VIOLATION while
// another process holds it. A link is not followed.
TOsResult lock_folder(const std::string& folder, TOwnedFd& held);

// Has `forget` run in every child this process makes by fork from now on, so that the child
// lets go of what is the parent's (its locked files above all).
[[nodiscard]] bool on_fork_child(void (*forget)());

} // namespace plat::os
