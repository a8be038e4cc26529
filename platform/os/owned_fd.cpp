#include "platform/os/owned_fd.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace plat::os {

TOwnedFd::TOwnedFd(TOwnedFd&& other) noexcept : fD(std::exchange(other.fD, -1)) {}

TOwnedFd& TOwnedFd::operator=(TOwnedFd&& other) noexcept {
    if (this != &other) {
        Reset();
        fD = std::exchange(other.fD, -1);
    }
    return *this;
}

void TOwnedFd::Reset(int fd) {
    // Nothing is learnt from this close: a holder that must know says Close().
    if (fD >= 0 && fD != fd)
        ::close(fD);
    fD = fd;
}

int TOwnedFd::Close() {
    if (fD < 0)
        return 0;
    // The descriptor is gone even when close fails: it is never closed twice.
    const int rc = ::close(std::exchange(fD, -1));
    return rc == 0 ? 0 : errno;
}

TOwnedFd TOwnedFd::Duplicate() const {
    if (fD < 0) {
        errno = EBADF;
        return TOwnedFd();
    }
    return TOwnedFd(::fcntl(fD, F_DUPFD_CLOEXEC, 0));
}

} // namespace plat::os
