/*
 * Folders are compared with same_file rather than by their text, against the home folder and its
 * parents for both kinds of folder, and against volume tops for the program folder.
 */
#include "setup/uninstall/unfit_folders.h"

#include "foundation/files/native_path.h"
#include "platform/os/file_ops.h"
#include "platform/os/user_dirs.h"
#include "platform/os/volumes.h"

bool is_home_or_above(const std::string& folder) {
    // An empty path is not refused here, so both callers test for it themselves.
    if (folder.empty())
        return false;
    // Tested apart because the walk below never runs when home_folder() gives an empty path.
    if (plat::os::same_file(folder, "/"))
        return true;
    std::string above = plat::os::home_folder();
    while (!above.empty()) {
        if (plat::os::same_file(folder, above))
            return true;
        const size_t slash = above.rfind('/');
        if (slash == std::string::npos || above == "/")
            break;
        // "/home/ada" becomes "/home", then "/" (slash at 0), which is compared before the loop
        // ends.
        above = slash == 0 ? "/" : above.substr(0, slash);
    }
    return false;
}

bool unfit_program_folder(const std::string& folder) {
    if (folder.empty() || is_home_or_above(folder))
        return true;
    // A disk the table does not list (a stick mounted by hand) has a top folder too.
    if (plat::os::is_mount_top(folder))
        return true;
    for (const plat::os::TVolume& volume : plat::os::volume_table())
        if (plat::os::same_file(folder, volume.mount_point) || plat::os::same_file(folder, volume.root))
            return true;
    return false;
}

bool fit_data_folder(const TString& folder) { return folder.IsAny() && !is_home_or_above(native_path(folder)); }
