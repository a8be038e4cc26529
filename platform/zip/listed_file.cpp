#include "platform/zip/listed_file.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include "platform/os/file_faults.h"

namespace plat::zip {

namespace {

constexpr int READ_FLAGS = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
constexpr int FOLDER_FLAGS = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// The same one part at a time, where the kernel has no resolution of its own that refuses
// links: each folder on the way opened from the one above it.
int open_by_parts(int root, const std::string& relative) {
    int at = root;
    size_t from = 0;
    for (size_t slash = relative.find('/'); slash != std::string::npos; slash = relative.find('/', from)) {
        const int next = ::openat(at, relative.substr(from, slash - from).c_str(), FOLDER_FLAGS);
        const int err = errno;
        if (at != root)
            ::close(at);
        if (next < 0) {
            errno = err;
            return -1;
        }
        at = next;
        from = slash + 1;
    }
    const int fd = ::openat(at, relative.c_str() + from, READ_FLAGS);
    const int err = errno;
    if (at != root)
        ::close(at);
    errno = err;
    return fd;
}

// The path below root, with no link anywhere on the way and never above root.
int open_beneath(int root, const std::string& relative) {
    open_how how{};
    how.flags = READ_FLAGS;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    for (int attempt = 0; attempt < 8; ++attempt) {
        const long fd = ::syscall(SYS_openat2, root, relative.c_str(), &how, sizeof how);
        if (fd >= 0)
            return static_cast<int>(fd);
        // A rename elsewhere on the file system meanwhile: the kernel asks to be asked again.
        if (errno == EAGAIN)
            continue;
        // No such call (an older kernel, or one a sandbox refuses): the folders one by one.
        if (errno == ENOSYS || errno == EPERM || errno == E2BIG)
            return open_by_parts(root, relative);
        return -1;
    }
    return -1;
}

} // namespace

TListedOpen open_listed(const TListedFile& file) {
    plat::os::swap_point(plat::os::TSwapPoint::PackBeforeWrite, file.shown);
    TListedOpen opened;
    const int fd = file.root ? open_beneath(file.root->fd(), file.relative) : ::open(file.relative.c_str(), READ_FLAGS);
    if (fd < 0) {
        // A link on the way, the file's own name included, is refused as the system words it.
        opened.error = errno;
        opened.what = "cannot open";
        return opened;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) != file.size ||
        (file.id.inode != 0 &&
         plat::os::TEntryId{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)} != file.id)) {
        ::close(fd);
        opened.changed = true;
        opened.what = "changed while it was packed:";
        return opened;
    }
    opened.fd = fd;
    return opened;
}

} // namespace plat::zip
