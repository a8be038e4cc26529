#include "platform/os/last_error.h"

#include <cerrno>
#include <cstring>

namespace plat::os {

namespace {
thread_local unsigned last_error_codE = ERROR_SUCCESS;
thread_local int last_errnO = 0;
} // namespace

unsigned last_error() { return last_error_codE; }

void set_last_error(unsigned code) {
    last_error_codE = code;
    last_errnO = 0;
}

unsigned set_last_error_from_errno(int err) {
    unsigned code = 1000 + static_cast<unsigned>(err);
    switch (err) {
    case 0: code = ERROR_SUCCESS; break;
    case ENOENT: code = ERROR_FILE_NOT_FOUND; break;
    case ENOTDIR: code = ERROR_PATH_NOT_FOUND; break;
    case EACCES: case EPERM: case EROFS: code = ERROR_ACCESS_DENIED; break;
    case EBUSY: case ETXTBSY: code = ERROR_SHARING_VIOLATION; break;
    case ENOSPC: case EDQUOT: code = ERROR_DISK_FULL; break;
    case EEXIST: case ENOTEMPTY: code = ERROR_ALREADY_EXISTS; break;
    default: break;
    }
    last_error_codE = code;
    last_errnO = err;
    return code;
}

std::string last_error_text(unsigned code) {
    switch (code) {
    case ERROR_SUCCESS: return "The operation completed successfully.";
    case ERROR_FILE_NOT_FOUND: return std::strerror(ENOENT);
    case ERROR_PATH_NOT_FOUND: return std::strerror(ENOTDIR);
    case ERROR_ACCESS_DENIED: return std::strerror(EACCES);
    case ERROR_SHARING_VIOLATION: return std::strerror(EBUSY);
    case ERROR_DISK_FULL: return std::strerror(ENOSPC);
    case ERROR_ALREADY_EXISTS: return std::strerror(EEXIST);
    default: break;
    }
    if (code > 1000)
        return std::strerror(static_cast<int>(code - 1000));
    return "Error " + std::to_string(code);
}

} // namespace plat::os
