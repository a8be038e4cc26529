/*
 * Takes an output from a fresh name through Create, Finish and Publish, in that order; a non-empty
 * path_ means the work file is still owned, so after a failed Finish or Publish the destructor's
 * Discard still removes it.
 */
#include "crypto/container/work_file.h"

#include <fcntl.h>

#include "crypto/erase/secure_erase.h"
#include "crypto/names/random_names.h"
#include "crypto/zipstep/zip_step.h"
#include "foundation/files/file_utils.h"
#include "foundation/files/native_path.h"
#include "platform/os/file.h"
#include "platform/os/file_ops.h"

bool TWorkFile::Create(const TString& target, const char* suffix) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        TString name;
        temp_file_name(name, target, suffix);
        plat::os::TFile made;
        // Exclusive creation: a name that appeared meanwhile is never taken over.
        if (!made.open_flags(native_path(name), O_WRONLY | O_CREAT | O_EXCL, 0600)) {
            // Only a name clash is worth another of the 16 tries; any other error ends the search
            // at once.
            if (plat::os::last_error() == plat::os::ERROR_ALREADY_EXISTS) continue;
            return false;
        }
        (void)made.close();
        path_ = name;
        if (file_.Open(path_.Str_ptr(), u"wb")) return true;
        (void)plat::os::remove_file(native_path(path_));
        path_ = u"";
        return false;
    }
    return false;
}

bool TWorkFile::Finish() {
    if (!file_.Close()) return false;
    plat::os::TFile synced;
    return synced.open(native_path(path_), "rb") && synced.sync() && synced.close();
}

bool TWorkFile::Publish(const TString& target) {
    if (!replace_target(path_, target)) return false;
    // Without this the destructor's Discard would go after the old work name.
    Release();
    return true;
}

void TWorkFile::Discard() {
    (void)file_.Close();
    if (!Created()) return;
    if (plain_) {
        // A copy, because erase_file may append a '/' to its argument and path_ is needed below.
        TString left(path_);
        (void)erase_file(left);
    }
    (void)plat::os::remove_file(native_path(path_));
    path_ = u"";
}
