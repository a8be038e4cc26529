/*
 * Holds files and folders under exclusive flock locks and does a locked file's reading and writing
 * through the descriptor that carries the lock. make_new and open_existing first close what was
 * held, and fill fd_ and path_ only once the lock is taken, so a failed call leaves the object
 * closed. The other operations need one of the two to have succeeded.
 */
#include "platform/os/locked_file.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>
#include <vector>

#include "platform/os/file_faults.h"

namespace plat::os {

TOsResult TLockedFile::make_new(const std::string& folder, const std::string& suffix) {
    close();
    const std::string pattern = folder + "/" + std::to_string(::getpid()) + "-XXXXXX" + suffix;
    // mkostemps writes the chosen letters over the six X's, so it needs a writable copy ending in
    // a null. It finds them by the suffix length: "412-XXXXXX.rec" is given 4.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    TOwnedFd fd(::mkostemps(buf.data(), static_cast<int>(suffix.size()), O_CLOEXEC | O_APPEND));
    if (!fd.Valid())
        return TOsResult::from_errno(errno, "cannot make a file in " + folder);
    struct stat mine {
    }, named{};
    // Between making the file and locking it another process may remove it. Comparing inode and
    // device of the descriptor with those of the name shows whether the name still leads here.
    if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0 || ::fstat(fd.Get(), &mine) != 0 || ::stat(buf.data(), &named) != 0 ||
        mine.st_ino != named.st_ino || mine.st_dev != named.st_dev) {
        const int err = errno;
        return TOsResult::from_errno(err != 0 ? err : ENOENT, std::string("cannot lock ") + buf.data());
    }
    fd_ = std::move(fd);
    path_ = buf.data();
    return TOsResult::success();
}

TOsResult TLockedFile::open_existing(const std::string& path) {
    close();
    // Appended to at its end, as its own process did: a line never overwrites what is there.
    TOwnedFd fd(::open(path.c_str(), O_RDWR | O_APPEND | O_CLOEXEC | O_NOFOLLOW));
    if (!fd.Valid())
        return TOsResult::from_errno(errno, "cannot open " + path);
    if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0)
        return TOsResult::from_errno(errno, "cannot lock " + path);
    fd_ = std::move(fd);
    path_ = path;
    return TOsResult::success();
}

TOsResult lock_folder(const std::string& folder, TOwnedFd& held) {
    TOwnedFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW));
    if (!fd.Valid())
        return TOsResult::from_errno(errno, "cannot open the folder " + folder);
    if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0)
        return TOsResult::from_errno(errno, "cannot lock the folder " + folder);
    // `held` changes only on success. A second call for a folder this process already holds fails
    // too, since flock treats two separate opens as rivals.
    held = std::move(fd);
    return TOsResult::success();
}

TOsResult TLockedFile::append(const std::string& text) {
    if (TFileFaults* faults = file_faults(); faults && faults->before_write(path_, text.size()) < text.size())
        return TOsResult::from_errno(ENOSPC, "cannot write " + path_);
    // A short write sets no errno. Cleared beforehand, a 0 afterwards means just that, and it is
    // reported as a full disk.
    errno = 0;
    if (::write(fd_.Get(), text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        return TOsResult::from_errno(errno != 0 ? errno : ENOSPC, "cannot write " + path_);
    return TOsResult::success();
}

TOsResult TLockedFile::sync() {
    if (TFileFaults* faults = file_faults())
        if (const unsigned code = faults->before_sync(path_))
            return TOsResult::failure(code, "cannot flush " + path_ + " to disk: " + last_error_text(code));
    if (::fsync(fd_.Get()) != 0)
        return TOsResult::from_errno(errno, "cannot flush " + path_ + " to disk");
    return TOsResult::success();
}

TOsResult TLockedFile::read_all(std::string& text) const {
    text.clear();
    char buf[4096];
    ssize_t n = 0;
    // The length read so far is the next offset: a file of 10000 bytes is read at 0, 4096 and
    // 8192, and the read at 10000 gives 0 and ends the loop.
    while ((n = ::pread(fd_.Get(), buf, sizeof buf, static_cast<off_t>(text.size()))) > 0)
        text.append(buf, static_cast<size_t>(n));
    if (n < 0)
        return TOsResult::from_errno(errno, "cannot read " + path_);
    return TOsResult::success();
}

TOsResult TLockedFile::rewrite(const std::string& text) {
    // Emptying must come first: the descriptor is open with O_APPEND, and Linux then writes at the
    // end even for pwrite with offset 0.
    if (TOsResult r = empty(); !r)
        return r;
    errno = 0;
    if (::pwrite(fd_.Get(), text.data(), text.size(), 0) != static_cast<ssize_t>(text.size()))
        return TOsResult::from_errno(errno != 0 ? errno : ENOSPC, "cannot write " + path_);
    return TOsResult::success();
}

TOsResult TLockedFile::empty() {
    if (::ftruncate(fd_.Get(), 0) != 0)
        return TOsResult::from_errno(errno, "cannot empty " + path_);
    return TOsResult::success();
}

TOsResult TLockedFile::remove() {
    // The name goes while the lock is still held, and the file is closed even when unlink fails.
    // The message is built before close() clears path_.
    TOsResult r = TOsResult::success();
    if (::unlink(path_.c_str()) != 0)
        r = TOsResult::from_errno(errno, "cannot remove " + path_);
    close();
    return r;
}

void TLockedFile::close() {
    // Only the descriptor: the lock belongs to the open file, which a forked parent still has.
    fd_.Reset();
    path_.clear();
}

bool on_fork_child(void (*forget)()) { return ::pthread_atfork(nullptr, nullptr, forget) == 0; }

} // namespace plat::os
