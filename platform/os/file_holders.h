#pragma once

// Which processes of this user hold a file open, read from /proc. A program that was handed a
// document may keep it open long after the process that was started for it has ended.

#include <sys/types.h>

#include <string>
#include <vector>

namespace plat::os {

struct TFileHolder {
    pid_t pid = 0;
    std::string name; // the program's name as the kernel reports it
};

// Every process of the same user, other than this one, with a descriptor open on the file (the
// same device and inode); empty when none does or the file is missing.
std::vector<TFileHolder> processes_holding(const std::string& path);

} // namespace plat::os
