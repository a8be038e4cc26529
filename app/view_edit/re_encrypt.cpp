// Finishing a view or edit: the copy goes back into the encrypted file when it was changed,
// or is erased when it was not, and the work folder goes with it.
#include "app/encrypt/save_extra.h"
#include "app/view_edit/view_edit.h"
#include "crypto/container/container.h"
#include "crypto/erase/secure_erase.h"
#include "crypto/keys/stored_keys.h"
#include "foundation/diag/debug_msg.h"
#include "foundation/diag/message_table.h"
#include "foundation/diag/messages.h"
#include "foundation/files/file_utils.h"
#include "foundation/files/native_path.h"
#include "foundation/text/tstring.h"
#include "platform/os/atomic_file.h"
#include "platform/os/file_ops.h"
#include "records/program/settings_record.h"
#include "records/program/settings_vars.h"

#include <cctype>

namespace {

constexpr short CRASHED_MSG = 390;

// The edited copy encrypted again beside the encrypted file, under its name. False when the
// run must stay pending (the problem has been reported).
bool encrypt_again() {
    TString key(PW_bkey);
    if (std::toupper(static_cast<unsigned char>(RE_type)) == 'S' && !decrypt_key(key, master_pW, true)) {
        debug_msg(u"The key kept for the edited file cannot be deciphered with the master password", 1);
        return false;
    }
    TString to_folder;
    get_dir(to_folder, OPEN_file.Str_ptr());
    TString result(TEMP_file);
    TString stored(ORIGINAL_path);
    TString error;
    if (!encrypt_file(to_folder, result, key, RE_type, false, error, true, &stored)) {
        if (error.IsEmpty())
            error = u"The edited file cannot be encrypted again";
        debug_msg(error.Str_ptr(), 1);
        return false;
    }
    // One step, never delete-then-rename: whatever happens, the encrypted file is there.
    if (!(result == OPEN_file)) {
        bool in_place = false;
        const plat::os::TOsResult moved =
            plat::os::replace_file(native_path(result), native_path(OPEN_file), &in_place);
        if (!moved && in_place) {
            // Saved, but not known to be on the disk: the run stays pending, with the copy it
            // encrypts again at the next start, rather than told as done.
            TString text(u"The edited file was encrypted to:\n   ");
            text << OPEN_file
                 << u"\nbut the disk did not confirm that it is saved, so it may not survive a power cut.\n"
                 << u"The decrypted copy is kept, to be encrypted again at the next start.\n";
            append_native(text, moved.message);
            debug_msg(text.Str_ptr(), 1);
            return false;
        }
        if (!moved) {
            // The copy is gone now, its content safe in the new file: the run is over.
            TString text(u"The edited file was encrypted to:\n   ");
            text << result << u"\nbut cannot replace:\n   " << OPEN_file << u"\n";
            append_native(text, moved.message);
            debug_msg(text.Str_ptr(), 1);
            return true;
        }
    }
    save_extra(OPEN_file);
    return true;
}

// Removes the work folder with everything in it; false when something stays.
bool remove_work_folder(const TString& folder) { return folder.IsEmpty() || delete_file(folder.Str_ptr()); }

} // namespace

void re_encrypt(bool after_crash) {
    if (OPEN_file.IsEmpty() || ORIGINAL_path.IsEmpty() || PW_bkey.IsEmpty())
        return;
    TString report;
    // Something of the decrypted copy stays on the disk: the user must hear of it even after
    // a normal run, which otherwise ends without a word.
    bool left_behind = false;
    bool erased = true;
    if (TEMP_file.IsEmpty() || !file_exists(TEMP_file.Str_ptr())) {
        // A work folder in memory does not survive a restart: nothing is left to encrypt
        // again, and trying at every start would not bring it back.
        report << u"The decrypted copy of:\n   " << OPEN_file
               << u"\nno longer exists, so any changes made to it are lost.\nThe encrypted file is unchanged.";
    } else if (view_copy_time(TEMP_file) == START_view) {
        TString copy(TEMP_file);
        erased = erase_file(copy);
        report = u"The encrypted file was viewed but not edited,\nso it will just be erased.";
    } else {
        if (!encrypt_again())
            return;
        report = u"The encrypted file was edited,\nso it was saved to the same file.";
    }
    TString folder;
    if (!TEMP_file.IsEmpty())
        get_dir(folder, TEMP_file.Str_ptr());
    if (!remove_work_folder(folder)) {
        left_behind = true;
        report << u"\nThe temporary folder:\n  " << folder
               << u"\ncan't be deleted, probably because the decrypted\nfile is still open - close it!";
    }
    // The folder's removal takes a copy the erase could not; only one that survived both stays.
    if (!erased && file_exists(TEMP_file.Str_ptr())) {
        left_behind = true;
        report << u"\nThe decrypted copy:\n  " << TEMP_file << u"\ncan't be erased - delete it yourself!";
    }
    if (after_crash) {
        TString crashed(emsG[CRASHED_MSG]);
        crashed.Replace(u"*FILE", OPEN_file.Str_ptr());
        crashed << report;
        report = crashed;
    }
    OPEN_file = u"";
    PW_bkey = u"";
    // The store reports a failed write itself; the run is over either way, and a record
    // still holding it would only finish it again at the next start.
    (void)save_zelvane_perm();
    if (!after_crash) {
        if (left_behind)
            info_box(report.Str_ptr(), nullptr);
        return;
    }
    info_box(report.Str_ptr(), nullptr);
    if (!remove_work_folder(folder)) {
        report << u"\n\nAnd manually delete the temporary folder.";
        info_box(report.Str_ptr(), nullptr);
    }
}
