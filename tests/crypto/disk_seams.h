#pragma once

// Disks as the next start may find them: the same disk under another number the kernel gave it
// (a stick in another port, a loop image on another loop device), or one that numbers its
// inodes anew at each mount (FAT, exFAT, a FUSE mount).

#include <cstdint>

#include "platform/os/entry_identity.h"

class TDiskSeam : public plat::os::TDiskFaults {
public:
    TDiskSeam() : previous_(plat::os::set_disk_faults(this)) {}
    ~TDiskSeam() override { (void)plat::os::set_disk_faults(previous_); }
    TDiskSeam(const TDiskSeam&) = delete;
    TDiskSeam& operator=(const TDiskSeam&) = delete;

private:
    plat::os::TDiskFaults* previous_;
};

class TOtherDeviceNumber : public TDiskSeam {
public:
    uint64_t device_seen(uint64_t device) override { return device + 17; }
};

// Inodes numbered anew: the same entry has another number at the next mount.
class TInodesNumberedAnew : public TDiskSeam {
public:
    explicit TInodesNumberedAnew(uint64_t shift) : shift_(shift) {}
    uint64_t inode_seen(uint64_t inode) override { return inode + shift_; }
    bool lasting_inodes(bool) override { return false; }

private:
    uint64_t shift_;
};
