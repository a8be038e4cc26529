#pragma once

#include <string>

// The last-error code of the calling thread, with the values the system tests.
namespace plat::os {

enum TErrorCode : unsigned {
    ERROR_SUCCESS = 0,
    ERROR_FILE_NOT_FOUND = 2,
    ERROR_PATH_NOT_FOUND = 3,
    ERROR_ACCESS_DENIED = 5,
    ERROR_SHARING_VIOLATION = 32,
    ERROR_DISK_FULL = 112,
    ERROR_ALREADY_EXISTS = 183,
};

unsigned last_error();
void set_last_error(unsigned code);
// Sets the code that matches an errno value and returns it.
unsigned set_last_error_from_errno(int err);
// The text of a code, in the words of strerror where one matches.
std::string last_error_text(unsigned code);

} // namespace plat::os
