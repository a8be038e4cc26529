#include "platform/zip/listed_file.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <utility>

#include "platform/os/file_faults.h"
#include "platform/os/folder_parts.h"

namespace plat::zip {

namespace {

constexpr int READ_FLAGS = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

// The same one part at a time, where the kernel has no resolution of its own that refuses
// links: the folders on the way, then the file in the last of them.
plat::os::TOwnedFd open_by_parts(int root, const std::string& relative) {
    const size_t slash = relative.rfind('/');
    if (slash == std::string::npos)
        return plat::os::TOwnedFd(::openat(root, relative.c_str(), READ_FLAGS));
    const plat::os::TOwnedFd folder = plat::os::open_folder_parts(root, std::string_view(relative).substr(0, slash));
    if (!folder.Valid())
        return plat::os::TOwnedFd();
    return plat::os::TOwnedFd(::openat(folder.Get(), relative.c_str() + slash + 1, READ_FLAGS));
}

// The path below root, with no link anywhere on the way and never above root.
plat::os::TOwnedFd open_beneath(int root, const std::string& relative) {
    open_how how{};
    how.flags = READ_FLAGS;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    for (int attempt = 0; attempt < 8; ++attempt) {
        const long fd = ::syscall(SYS_openat2, root, relative.c_str(), &how, sizeof how);
        if (fd >= 0)
            return plat::os::TOwnedFd(static_cast<int>(fd));
        // A rename elsewhere on the file system meanwhile: the kernel asks to be asked again.
        if (errno == EAGAIN)
            continue;
        // No such call (an older kernel, or one a sandbox refuses): the folders one by one.
        if (errno == ENOSYS || errno == EPERM || errno == E2BIG)
            return open_by_parts(root, relative);
        return plat::os::TOwnedFd();
    }
    return plat::os::TOwnedFd();
}

} // namespace

TListedOpen open_listed(const TListedFile& file) {
    plat::os::swap_point(plat::os::TSwapPoint::PackBeforeWrite, file.shown);
    TListedOpen opened;
    plat::os::TOwnedFd fd = file.root ? open_beneath(file.root->fd(), file.relative)
                                      : plat::os::TOwnedFd(::open(file.relative.c_str(), READ_FLAGS));
    if (!fd.Valid()) {
        // A link on the way, the file's own name included, is refused as the system words it.
        opened.error = errno;
        opened.what = "cannot open";
        return opened;
    }
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) != file.size ||
        (file.id.inode != 0 &&
         plat::os::TEntryId{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)} != file.id)) {
        opened.changed = true;
        opened.what = "changed while it was packed:";
        return opened;
    }
    opened.fd = std::move(fd);
    return opened;
}

} // namespace plat::zip
