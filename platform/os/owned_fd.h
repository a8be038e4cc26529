#pragma once

// A descriptor with one owner: closed when the owner lets go of it, whichever thread that is.
namespace plat::os {

class TOwnedFd {
public:
    TOwnedFd() = default;
    explicit TOwnedFd(int fd) : fD(fd) {}
    TOwnedFd(TOwnedFd&& other) noexcept;
    TOwnedFd& operator=(TOwnedFd&& other) noexcept;
    ~TOwnedFd() { Reset(); }
    TOwnedFd(const TOwnedFd&) = delete;
    TOwnedFd& operator=(const TOwnedFd&) = delete;

    int Get() const { return fD; }
    void Reset();

private:
    int fD = -1;
};

} // namespace plat::os
