/*
 * Keeps a last-error code and the errno behind it for each thread, and translates between errno
 * values, codes and texts. The TOsResult makers set the thread's state as they build a result, so
 * the returned code and last_error() agree at that moment. Making a success also resets the state,
 * which wipes an earlier failure on the same thread.
 */
#include "platform/os/last_error.h"

#include "platform/os/state_resets.h"

#include <cerrno>
#include <cstring>

namespace plat::os {

namespace {
thread_local unsigned last_error_codE = ERROR_SUCCESS;
thread_local int last_errnO = 0;
// The tests' own thread: the resets run there.
[[maybe_unused]] const bool error_reset = add_state_reset([] { set_last_error(0); });
} // namespace

unsigned last_error() { return last_error_codE; }

int last_errno() { return last_errnO; }

// Clears the errno too, so last_errno() cannot return a value left from an earlier failure beside
// a code set directly.
void set_last_error(unsigned code) {
    last_error_codE = code;
    last_errnO = 0;
}

// Several errno values share a code, so the way back is not exact; last_errno() keeps the precise
// value.
unsigned error_code_from_errno(int err) {
    switch (err) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case EBADF: return ERROR_INVALID_HANDLE;
    case EBUSY:
    case ETXTBSY:
    // What a non-blocking lock attempt gives when someone else holds the lock.
    case EWOULDBLOCK: return ERROR_SHARING_VIOLATION;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return ERROR_DISK_FULL;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case ENOMEDIUM: return ERROR_NOT_READY;
    case EMEDIUMTYPE: return ERROR_UNRECOGNIZED_MEDIA;
    // An errno without a code of its own is moved up by 1000, so EIO, 5 on Linux, becomes 1005 and
    // last_error_text can turn it back.
    default: return 1000 + static_cast<unsigned>(err);
    }
}

unsigned set_last_error_from_errno(int err) {
    last_error_codE = error_code_from_errno(err);
    last_errnO = err;
    return last_error_codE;
}

// Codes that stand for several errno values get the text of one: ERROR_DISK_FULL reads as ENOSPC
// even when EFBIG caused it.
std::string last_error_text(unsigned code) {
    switch (code) {
    case ERROR_SUCCESS: return "The operation completed successfully.";
    case ERROR_FILE_NOT_FOUND: return std::strerror(ENOENT);
    case ERROR_PATH_NOT_FOUND: return std::strerror(ENOTDIR);
    case ERROR_TOO_MANY_OPEN_FILES: return std::strerror(EMFILE);
    case ERROR_ACCESS_DENIED: return std::strerror(EACCES);
    case ERROR_INVALID_HANDLE: return std::strerror(EBADF);
    case ERROR_INVALID_DATA: return "The data is invalid.";
    case ERROR_NO_MORE_FILES: return "There are no more files.";
    case ERROR_WAIT_TIMEOUT: return std::strerror(ETIMEDOUT);
    case ERROR_WRITE_PROTECT: return std::strerror(EROFS);
    case ERROR_NOT_READY: return std::strerror(ENOMEDIUM);
    case ERROR_SHARING_VIOLATION: return std::strerror(EBUSY);
    case ERROR_INVALID_PARAMETER: return std::strerror(EINVAL);
    case ERROR_DISK_FULL: return std::strerror(ENOSPC);
    case ERROR_INVALID_NAME: return "The file name is not valid.";
    case ERROR_DIR_NOT_EMPTY: return std::strerror(ENOTEMPTY);
    case ERROR_ALREADY_EXISTS: return std::strerror(EEXIST);
    case ERROR_FILENAME_EXCED_RANGE: return std::strerror(ENAMETOOLONG);
    case ERROR_UNRECOGNIZED_MEDIA: return std::strerror(EMEDIUMTYPE);
    case ERROR_INVALID_WINDOW_HANDLE: return "Invalid window handle.";
    default: break;
    }
    // Undoes the shift by 1000. The codes 1400 and 1785 also lie in this range, so the switch has
    // to catch them first.
    if (code > 1000 && code < 1000 + 4096)
        return std::strerror(static_cast<int>(code - 1000));
    return "Error " + std::to_string(code);
}

TOsResult TOsResult::success() {
    set_last_error(ERROR_SUCCESS);
    return {};
}

TOsResult TOsResult::failure(unsigned code, std::string message) {
    set_last_error(code);
    return {code, std::move(message)};
}

TOsResult TOsResult::from_errno(int err, const std::string& what) {
    unsigned code = set_last_error_from_errno(err);
    // The text comes from the errno itself, so the message still tells EPERM from EACCES though
    // both give ERROR_ACCESS_DENIED.
    return {code, what + ": " + std::strerror(err)};
}

} // namespace plat::os
