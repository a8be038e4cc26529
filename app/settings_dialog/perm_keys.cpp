// The key work of the settings dialog: the sample pair made the user's, the key files
// renamed after a change of name, and the private keys enciphered again under a new master
// password without ever leaving a key under a password nobody knows.

#include <string>
#include <vector>

#include "app/settings_dialog/perm_dialog.h"
#include "crypto/container/container.h"
#include "crypto/keys/key_names.h"
#include "crypto/names/derived_names.h"
#include "foundation/diag/debug_msg.h"
#include "foundation/diag/failure.h"
#include "foundation/diag/messages.h"
#include "foundation/files/file_search.h"
#include "foundation/files/file_utils.h"
#include "foundation/files/native_path.h"
#include "platform/os/atomic_file.h"
#include "platform/os/file_ops.h"
#include "records/program/history.h"
#include "records/program/sample_pair.h"
#include "records/program/settings_record.h"

namespace {

// Every name of the working folder that matches, taken before any of them is changed; false,
// with the system's reason in `why`, when the folder could not be read: then not every such
// file is among them.
bool files_matching(const TString& pattern, std::vector<TString>& names, TString& why) {
    names.clear();
    TString found;
    while (file_search(found, pattern.Str_ptr(), false))
        names.push_back(found);
    why = file_search_failure();
    return why.IsEmpty();
}

// "Cannot decrypt file:" and the like, titled "Problem:"; true when the user goes on.
bool go_on_after(const char16_t* what, const TString& file, const TString& err) {
    TString text(what);
    text << u"\n  " << file << u"\n\nContinue ?\n" << err;
    return msg_box(text.Str_ptr(), u"Problem:", mb::YESNO | mb::ICONQUESTION) == mb::IDYES;
}

void keys_were(TString& text, int n) { text << n << u" private " << (n == 1 ? u"key was" : u"keys were"); }

// The history is rewritten on itself; the untouched copy beside it goes back over it when
// any key fails, so it is never half under each password.
constexpr char16_t HISTORY_KEEP[] = u"History.phf.prev";

// why gets the system's reason when the copy cannot be made, which is no matter of the password.
bool reencipher_history(TString& previous, std::string& why) {
    const std::string history = native_path(filE[2]);
    const std::string keep = native_path(HISTORY_KEEP);
    if (!plat::os::path_exists(history))
        return true;
    // A copy an earlier attempt left is stale; one that will not go makes the copy below
    // fail, and the change is refused.
    (void)plat::os::remove_file(keep);
    if (const plat::os::TOsResult copied = plat::os::copy_to_new_file(history, keep); !copied) {
        why = copied.message;
        return false;
    }
    if (update_history(previous)) {
        // The history is whole under the new password; a copy that stays is cleared next time.
        (void)plat::os::remove_file(keep);
        return true;
    }
    bool in_place = false;
    const plat::os::TOsResult restored = plat::os::replace_file(keep, history, &in_place);
    if (!restored && in_place) {
        TString text(u"The history was put back as it was:\n   ");
        text << filE[2] << u"\nbut the disk did not confirm that it is saved, so it may not survive a power cut.\n";
        append_native(text, restored.message);
        info_box(text.Str_ptr(), nullptr);
    } else if (!restored) {
        // The untouched copy stays beside it, so the user can still put it back.
        TString text(u"The history could not be put back as it was:\n   ");
        text << filE[2] << u"\nIts copy under the previous master password is:\n   " << HISTORY_KEEP << u"\n";
        append_native(text, restored.message);
        info_box(text.Str_ptr(), nullptr);
    }
    return false;
}

} // namespace

bool rewrite_private_key_file(TString& container, TString& previousMasterPassword, TString& err) {
    TString key(previousMasterPassword);
    TString path(container);
    TString none;
    if (!decrypt_file(none, path, key, true, err, nullptr))
        return false;
    // The plain name from the container's own name, so the new container replaces this one
    // even when the file was renamed after it was written.
    TString plain(container);
    if (!orig_suffix_quiet(plain, true)) {
        err = u"Cannot extract the original of the file name";
        return false;
    }
    TString master(master_pW);
    // The key is in memory now; the container being replaced is the one just read.
    return encrypt_file(none, plain, master, 'V', true, err, true, nullptr);
}

bool TPermDialog::reencipher_keys(int& r) {
    std::vector<TString> containers;
    TString unread;
    // A key left out would stay under the previous password, which is then forgotten.
    if (!files_matching(TString(u"*_vkey.zve"), containers, unread)) {
        restore_master_pw();
        prev_master_pw = u"";
        TString text(u"The master password was not changed:\n   the private keys could not be listed.\n   ");
        text << unread;
        info_box(text.Str_ptr(), this);
        return false;
    }
    // Every key must open with the previous password before any is rewritten.
    std::vector<bool> passed_over(containers.size(), false);
    TString refused;
    for (size_t i = 0; i < containers.size() && refused.IsEmpty(); ++i) {
        TString key(prev_master_pw), path(containers[i]), none, err;
        if (decrypt_file(none, path, key, true, err, nullptr))
            continue;
        if (go_on_after(u"Cannot decrypt file:", containers[i], err))
            passed_over[i] = true;
        else
            refused = containers[i];
    }
    std::string why;
    if (refused.IsEmpty() && !reencipher_history(prev_master_pw, why))
        refused = filE[2];
    if (!refused.IsEmpty()) {
        restore_master_pw();
        prev_master_pw = u"";
        TString text(u"The master password was not changed:\n   ");
        text << refused;
        if (why.empty()) {
            text << u"\ncannot be decrypted with the current one.";
        } else {
            text << u"\ncannot be copied before it is rewritten:";
            append_reason(text, why);
        }
        info_box(text.Str_ptr(), this);
        return false;
    }
    TString still_old;
    for (size_t i = 0; i < containers.size(); ++i) {
        ++r;
        if (passed_over[i])
            continue;
        TString path(containers[i]), err;
        if (!rewrite_private_key(path, prev_master_pw, err))
            still_old << u"\n   " << containers[i];
    }
    if (!still_old.IsEmpty()) {
        TString text(u"These keys are still under the previous master password:");
        text << still_old;
        info_box(text.Str_ptr(), this);
    }
    return true;
}

void TPermDialog::UpdateKeys() {
    if (profile_namE.IsEmpty())
        return;
    TString P, V;
    int n = 0;
    if (sample_keys)
        n = RenameSample(P, V);
    int r = 0;
    if (!prev_master_pw.IsEmpty() && !reencipher_keys(r))
        return;
    int e = 0;
    std::vector<TString> plain_keys;
    TString unread;
    if (!files_matching(TString(u"*.vkey"), plain_keys, unread)) {
        TString text(u"No private key was encrypted with the new master password:\n   the keys could not be "
                     u"listed.\n   ");
        text << unread;
        info_box(text.Str_ptr(), this);
        return;
    }
    for (const TString& plain : plain_keys) {
        ++e;
        TString path(plain), err;
        if (!encrypt_private(path, err) && !go_on_after(u"Cannot encrypt file:", plain, err))
            return;
    }
    TString report;
    if (!prev_master_pw.IsEmpty() && r > 0) {
        keys_were(report, r);
        report << u" re-encrypted with the new master password";
    }
    if (e > 0) {
        if (!report.IsEmpty())
            report << u"\n";
        if (!sample_keys || n < 0) {
            keys_were(report, e);
            report << u" encrypted with the new master password";
        } else {
            TString encrypted(V);
            change_suffix(encrypted, "zve");
            report << (n < 2 ? u"Your" : u"Another")
                   << u" public/private key pair has been setup\nand consists of two files:\na public key:\n  " << P
                   << u"\nand an encrypted private key:\n  " << encrypted;
        }
    }
    if (!sample_keys && r == 0 && e == 0)
        report = u"No private keys were found";
    if (!report.IsEmpty())
        info_box(report.Str_ptr(), this);
}

int TPermDialog::RenameSample(TString& publicName, TString& privateName) {
    // Without names known to be free (the reason shown), the sample pair keeps its own. The
    // count comes from the public name.
    const int n = get_key_name(publicName, "bkey");
    if (n < 0 || get_key_name(privateName, "vkey") < 0)
        return -1;
    const bool public_moved = rename_file(SAMPLE_BKEY, publicName.Str_ptr());
    const bool private_moved = rename_file(SAMPLE_VKEY, privateName.Str_ptr());
    TString base(publicName);
    base.Truncate(base.Length() > 5 ? base.Length() - 5 : 0);
    if (!init_history(base))
        debug_msg(u"Cannot initialize History.phf", 1);
    if (!public_moved || !private_moved) {
        TString text(public_moved || private_moved ? u"This file is missing:\n" : u"These files are missing:\n");
        if (!public_moved)
            text << u"   " << SAMPLE_BKEY << u"\n";
        if (!private_moved)
            text << u"   " << SAMPLE_VKEY << u"\n";
        info_box(text.Str_ptr(), this);
    }
    return n;
}

void TPermDialog::RenameKeys() {
    // A profile without a name has no key files named after it.
    if (prev_user_name.IsEmpty())
        return;
    TString previous(prev_user_name), current(profile_namE);
    const TString old_base(format_key_name(previous));
    const TString new_base(format_key_name(current));
    if (old_base.Eq(new_base, 1))
        return;
    int found = 0, renamed = 0;
    for (const char16_t* suffix : {u"*_vkey.zve", u"*.bkey"}) {
        TString pattern(old_base);
        pattern << suffix;
        std::vector<TString> keys;
        TString unread;
        if (!files_matching(pattern, keys, unread)) {
            TString text(u"Cannot rename every key from:\n   ");
            text << old_base << u"... to: " << new_base << u"...\n   " << unread;
            debug_msg(text.Str_ptr(), 1);
            return;
        }
        for (const TString& name : keys) {
            ++found;
            if (name.FindStr(old_base.Str_ptr()) != 0)
                continue;
            TString to(new_base);
            to << (name.Str_ptr() + old_base.Length());
            if (rename_file(name.Str_ptr(), to.Str_ptr()))
                ++renamed;
        }
    }
    TString names(u" from:\n   ");
    names << old_base << u"... to: " << new_base << u"...";
    TString text;
    if (renamed == found) {
        text << found << u" keys have been renamed" << names;
        info_box(text.Str_ptr(), this);
        return;
    }
    if (renamed == 0)
        text << u"Cannot rename any keys. (" << found << u" found)";
    else
        text << u"Only renamed " << renamed << u"/" << found << u" keys";
    text << names;
    debug_msg(text.Str_ptr(), 1);
}
