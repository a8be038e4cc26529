#pragma once

#include <utility>

// A descriptor with one owner: closed when the owner lets go of it, whichever thread that is.
// Every holder of a descriptor in the layer, of a file or a folder, keeps it in one of these.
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
    bool Valid() const { return fD >= 0; }
    // Closes the one held, if any, and holds fd from now on.
    void Reset(int fd = -1);
    // Closes it now and says how that went: 0, or the errno of a close that failed (a write the
    // disk refused late, on some file systems). It is let go of either way.
    [[nodiscard]] int Close();
    // Hands the descriptor to a new owner that closes it itself (a folder stream that took
    // it, say) and holds none from now on.
    [[nodiscard]] int Release() { return std::exchange(fD, -1); }
    // Another descriptor of the same open file, held by its own owner; invalid with errno set
    // when the process may open no more.
    [[nodiscard]] TOwnedFd Duplicate() const;

private:
    int fD = -1;
};

} // namespace plat::os
