#include "platform/os/append_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/os/last_error.h"
#include "platform/os/owned_fd.h"

namespace plat::os {

namespace {

TOsResult failure(int err, const char* what, const std::string& path) {
    return TOsResult::from_errno(err, std::string("cannot ") + what + " " + path);
}

} // namespace

TOsResult append_file(const std::string& path, std::string_view bytes) {
    // A link in the log's place is not followed: the log lies in a folder that may not be
    // the user's alone, and a planted link would have the program append to any file of
    // the user's. Non-blocking only while opening, so that a FIFO there cannot stall it.
    TOwnedFd fd(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600));
    if (!fd.Valid())
        return failure(errno, "open", path);
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0)
        return failure(errno, "inspect", path);
    if (!S_ISREG(st.st_mode))
        return failure(EACCES, "append to what is not a file:", path);
    ::fcntl(fd.Get(), F_SETFL, ::fcntl(fd.Get(), F_GETFL) & ~O_NONBLOCK);
    // A log that an older version left readable to others is the user's alone from now on.
    if ((st.st_mode & 077) && st.st_uid == ::geteuid())
        (void)::fchmod(fd.Get(), st.st_mode & 07700);
    // The owner's write bit is the read-only attribute; root would otherwise write anyway.
    if (!(st.st_mode & S_IWUSR))
        return failure(EACCES, "append to read-only", path);
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd.Get(), p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return failure(errno, "write", path);
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    if (const int err = fd.Close(); err != 0)
        return failure(err, "close", path);
    return TOsResult::success();
}

} // namespace plat::os
