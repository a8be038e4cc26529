#pragma once

#include <string>

// The last-error code of the calling thread, with the values the system tests. Every file
// operation of the layer sets it: 0 on success, the matching code on failure.
namespace plat::os {

enum TErrorCode : unsigned {
    ERROR_SUCCESS = 0,
    ERROR_FILE_NOT_FOUND = 2,
    ERROR_PATH_NOT_FOUND = 3,
    ERROR_TOO_MANY_OPEN_FILES = 4,
    ERROR_ACCESS_DENIED = 5,
    ERROR_INVALID_HANDLE = 6,
    ERROR_INVALID_DATA = 13,
    ERROR_NO_MORE_FILES = 18,
    ERROR_WRITE_PROTECT = 19,
    ERROR_NOT_READY = 21,
    ERROR_SHARING_VIOLATION = 32,
    ERROR_INVALID_PARAMETER = 87,
    ERROR_DISK_FULL = 112,
    ERROR_INVALID_NAME = 123,
    ERROR_DIR_NOT_EMPTY = 145,
    ERROR_ALREADY_EXISTS = 183,
    ERROR_WAIT_TIMEOUT = 258,
    ERROR_FILENAME_EXCED_RANGE = 206,
    ERROR_INVALID_WINDOW_HANDLE = 1400,
    ERROR_UNRECOGNIZED_MEDIA = 1785,
};

unsigned last_error();
void set_last_error(unsigned code);
// Sets the code that matches an errno value and returns it.
unsigned set_last_error_from_errno(int err);
// The code that matches an errno value, without setting it.
unsigned error_code_from_errno(int err);
// The errno behind the last code, 0 when it was set directly.
int last_errno();
// The text of a code, in the words of strerror where one matches.
std::string last_error_text(unsigned code);

// What an operation of the layer gives back: the code (0 = success) and, on failure, a
// message with its context ("cannot rename a to b: File exists"). Making a failure also
// sets the thread's last error, so callers that only read last_error() see the same code.
struct [[nodiscard]] TOsResult {
    unsigned code = ERROR_SUCCESS;
    std::string message;

    bool ok() const { return code == ERROR_SUCCESS; }
    explicit operator bool() const { return ok(); }

    static TOsResult success();
    static TOsResult failure(unsigned code, std::string message);
    // The failure for an errno value: "<what>: <strerror>".
    static TOsResult from_errno(int err, const std::string& what);
};

} // namespace plat::os
