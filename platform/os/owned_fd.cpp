#include "platform/os/owned_fd.h"

#include <unistd.h>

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

void TOwnedFd::Reset() {
    if (fD >= 0)
        ::close(fD);
    fD = -1;
}

} // namespace plat::os
