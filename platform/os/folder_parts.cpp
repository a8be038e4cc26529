#include "platform/os/folder_parts.h"

#include <fcntl.h>

#include <cerrno>
#include <string>

namespace plat::os {

namespace {

constexpr int FOLDER_FLAGS = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

} // namespace

TOwnedFd open_folder_parts(int from, std::string_view relative) {
    TOwnedFd at;
    size_t start = 0;
    for (;;) {
        const size_t slash = relative.find('/', start);
        const std::string part(relative.substr(start, slash == std::string_view::npos ? slash : slash - start));
        // An empty part ("a//b", a leading '/') names nothing: it is never taken as the folder itself.
        if (part.empty()) {
            errno = ENOENT;
            return TOwnedFd();
        }
        TOwnedFd next(::openat(at.Valid() ? at.Get() : from, part.c_str(), FOLDER_FLAGS));
        if (!next.Valid())
            return next;
        at = std::move(next);
        if (slash == std::string_view::npos)
            return at;
        start = slash + 1;
    }
}

} // namespace plat::os
