#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/os/owned_fd.h"
#include "platform/zip/unpack_plan.h"

namespace plat::zip {

// Descriptors of the folders of an unpack plan, opened one part at a time below the root's
// (openat with O_NOFOLLOW | O_DIRECTORY), so that each folder is reached from its parent and
// no path is walked again for every entry below it. The folders along the way are held open,
// the deepest ones only when the way is long: a path can be deeper than the process may hold
// descriptors, and a folder let go is opened again from the nearest one held.
class TFolderCursor {
public:
    TFolderCursor(int root_fd, const TUnpackPlan& plan);

    // The descriptor of folder node (0: the root), or -1 with errno set.
    int Open(uint32_t node);

private:
    int Level(size_t k);
    void Hold(size_t k, plat::os::TOwnedFd fd);

    int root_fD;
    const TUnpackPlan& plaN;
    std::vector<uint32_t> patH;          // the nodes from the root's child down to the last folder opened
    std::vector<plat::os::TOwnedFd> fdS; // their descriptors, none for one let go
    size_t helD = 0;
};

} // namespace plat::zip
