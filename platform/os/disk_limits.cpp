#include "platform/os/disk_limits.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/os/file_faults.h"

namespace plat::os {

// Asked by taking the owner's write bit away for a moment, which shows nothing to anyone, and
// looking again: a disk that keeps modes shows the change, one that keeps none shows what it
// always shows. A disk that refuses the change keeps none either.
bool keeps_no_modes(int fd, const std::string& shown, unsigned own_mode) {
    // A disk the tests stand in for shows one mode for every entry.
    if (disk_answers(shown).fixed_mode != 0)
        return true;
    const auto own = static_cast<mode_t>(own_mode & 0700);
    const auto tighter = static_cast<mode_t>(own & 0500);
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return false;
    if ((st.st_mode & 077) == 0 && (st.st_mode & 0700) == own) {
        if (::fchmod(fd, tighter) != 0)
            return true;
        const bool changed = ::fstat(fd, &st) == 0 && (st.st_mode & 07777) == tighter;
        (void)::fchmod(fd, own);
        return !changed;
    }
    // Bits it was not made with: the disk's own, unless they go when the owner's alone are set.
    (void)::fchmod(fd, own);
    return ::fstat(fd, &st) == 0 && (st.st_mode & 07777) != own;
}

bool name_refused(int parent, int err) {
    if (err != EINVAL && err != EILSEQ && err != ENOENT)
        return false;
    // A folder removed meanwhile answers ENOENT too: that is no name's fault.
    struct stat st {};
    return ::fstat(parent, &st) == 0 && st.st_nlink > 0;
}

} // namespace plat::os
