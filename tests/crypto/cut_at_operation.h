#pragma once

// A run cut as a kill cuts it, at any one of its writes, flushes, renames and removals: the
// child process that makes the run ends there, and its parent learns how many it made.

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <string>

#include "platform/os/file_faults.h"

// Ends the process, as a kill would, at its nth write, flush, rename or removal; with n at 0 it
// only counts them, into `seen`, which the parent reads after the child ended.
class TKillAtOperation : public plat::os::TFileFaults {
public:
    TKillAtOperation(long n, std::atomic<long>* seen) : n_(n), seen_(seen) { plat::os::set_file_faults(this); }
    size_t before_write(const std::string&, size_t n) override {
        count();
        return n;
    }
    unsigned before_sync(const std::string&) override { return count(); }
    unsigned before_rename(const std::string&, const std::string&) override { return count(); }
    unsigned before_remove(const std::string&) override { return count(); }

private:
    unsigned count() {
        const long at = ++*seen_;
        if (at == n_)
            ::_exit(0);
        return 0;
    }
    long n_;
    std::atomic<long>* seen_;
};

// A counter the child process writes and the parent reads.
class TSharedCount {
public:
    TSharedCount()
        : count_(static_cast<std::atomic<long>*>(
              ::mmap(nullptr, sizeof(std::atomic<long>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0))) {
        *count_ = 0;
    }
    ~TSharedCount() { ::munmap(count_, sizeof(std::atomic<long>)); }
    TSharedCount(const TSharedCount&) = delete;
    TSharedCount& operator=(const TSharedCount&) = delete;
    std::atomic<long>* get() { return count_; }

private:
    std::atomic<long>* count_;
};
