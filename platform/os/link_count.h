#pragma once

#include <cstdint>

#include "platform/os/last_error.h"

// How many names (hard links) a file has. A file of more than one name is reachable through
// each of them: whoever removes one name must leave the contents whole for the others.
namespace plat::os {

// The names of the file open as fd, as the file system counts them now.
TOsResult name_count(int fd, uint64_t& names);

} // namespace plat::os
