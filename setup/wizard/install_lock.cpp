/*
 * Keeps at most one folder locked: taking a new one lets the old lock go first. Only a sharing
 * violation counts as busy, so a missing folder or another lock failure lets the install go on.
 */
#include "setup/wizard/install_lock.h"

#include "foundation/files/file_utils.h"
#include "foundation/files/native_path.h"
#include "platform/os/locked_file.h"

TInstallLock::TTake TInstallLock::Take(const TString& folder) {
    // Asking again for the held folder keeps its lock, with no gap for another installer.
    if (lock_.Valid() && folder_ == folder)
        return TTake::taken;
    Release();
    if (!is_a_folder(folder.Str_ptr()))
        return TTake::taken;
    // A link of the user's to the folder is followed: the lock is the folder's.
    const std::string target = native_path(folder) + "/.";
    if (plat::os::lock_folder(target, lock_).code == plat::os::ERROR_SHARING_VIOLATION)
        return TTake::busy;
    folder_ = folder;
    return TTake::taken;
}

void TInstallLock::Release() {
    lock_.Reset();
    folder_ = u"";
}

TString install_busy_text(const TString& folder) {
    TString text(u"Another installer of Data Zelvane is already at\nwork on the folder:\n   ");
    text << folder << u"\n\nLet it finish (or close it), then click Install\nagain, or choose another folder.";
    return text;
}
