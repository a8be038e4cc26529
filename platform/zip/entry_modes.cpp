#include "platform/zip/entry_modes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/os/owned_fd.h"

namespace plat::zip {

mode_t restored_mode(const TZipEntry& entry) {
    if (entry.mode == 0)
        return entry.is_folder ? UNPACKED_FOLDER_MODE : UNPACKED_FILE_MODE;
    // What was decrypted stays readable to its owner whatever a maker stored (some store 0600
    // for folders): a file can be read, a folder opened.
    const mode_t owner = entry.mode & S_IRWXU;
    return entry.is_folder ? owner | S_IRUSR | S_IXUSR : owner | S_IRUSR;
}

TZipResult set_unpacked_mode(const std::string& path, mode_t mode, bool folder) {
    const int flags = O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | (folder ? O_DIRECTORY : 0);
    const plat::os::TOwnedFd fd(::open(path.c_str(), flags));
    if (!fd.Valid() || ::fchmod(fd.Get(), mode) != 0)
        return TZipResult::Fail("cannot set the permissions of " + path + ": " + std::strerror(errno));
    return {};
}

} // namespace plat::zip
