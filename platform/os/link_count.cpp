/*
 * Reads the hard link count of an open descriptor with fstat; on failure `names` stays 0 beside
 * the error.
 */
#include "platform/os/link_count.h"

#include <sys/stat.h>

#include <cerrno>

namespace plat::os {

TOsResult name_count(int fd, uint64_t& names) {
    names = 0;
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return TOsResult::from_errno(errno, "cannot read the file's status");
    names = st.st_nlink;
    return TOsResult::success();
}

} // namespace plat::os
