/*
 * Makes one folder from a UTF-16 path and reports the outcome as a letter.
 */
#include "app/backup/create_folder.h"

#include "foundation/files/native_path.h"
#include "foundation/text/tstring.h"
#include "platform/os/file_ops.h"
#include "platform/os/last_error.h"

char create_folder(const char16_t* path, std::string* why) {
    // A null or empty path ends here, and why is left untouched.
    if (!path || !*path)
        return '?';
    const std::string native = native_path(TString(path));
    const plat::os::TOsResult made = plat::os::make_one_folder(native, 0700);
    if (made)
        return 'Y';
    // A plain file may hold the name too: only a folder counts as 'E'.
    if (made.code == plat::os::ERROR_ALREADY_EXISTS && plat::os::is_folder(native))
        return 'E';
    if (why)
        *why = made.message;
    return '?';
}
