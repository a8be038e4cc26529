// The OK and View/Edit clicks of the decrypt dialog: the checks, each a balloon on the
// control concerned, the output folder, the engine under the item's key, and the result.

#include "app/decrypt/decrypt_dialog.h"
#include "app/decrypt/key_failure.h"
#include "app/dialog_helpers/dialog_helpers.h"
#include "app/view_edit/view_edit.h"
#include "crypto/container/container.h"
#include "crypto/keys/stored_keys.h"
#include "crypto/names/random_names.h"
#include "crypto/textblock/text_block.h"
#include "forms/controls/control_values.h"
#include "foundation/diag/failure.h"
#include "foundation/diag/message_table.h"
#include "foundation/diag/messages.h"
#include "foundation/files/file_utils.h"
#include "foundation/files/native_path.h"
#include "platform/os/file_ops.h"
#include "platform/os/state_resets.h"
#include "platform/vcl/tedit.h"
#include "platform/vcl/tscreen.h"
#include "records/program/settings_record.h"
#include "records/program/settings_vars.h"

namespace {

// A decrypt that failed for another cause than the key is told in a box of this title.
constexpr const char16_t* DECRYPT_ERROR_TITLE = u"Decrypt Error:";
constexpr int CHECK_KEY_MSG = 327;
constexpr int NO_PRIVATE_FITS_MSG = 328;
constexpr int NOT_ENCRYPTED_MSG = 329;
constexpr int CHOOSE_FILE_MSG = 338;
constexpr int NO_FILE_MSG = 339;
constexpr int NO_TEXT_MSG = 343;
constexpr int SAVE_TO_MSG = 393;

constexpr char16_t KEY_NOT_KEPT_TEXT[] = u"The key cannot be enciphered with the master password,\n"
                                         u"so the file is not opened for View/Edit:\n"
                                         u"the key would have to be kept in the clear.";

// The work folder of a View/Edit that did not get as far as the viewer.
void remove_work_folder(const TString& folder) {
    // The engine's work file erases a failed output itself: what can stay is the folder.
    if (!folder.IsEmpty())
        (void)plat::os::remove_tree(native_path(folder));
}

} // namespace

TViewEditRun view_edit_seam;
[[maybe_unused]] const bool view_edit_reset = plat::os::keep_initial(view_edit_seam);

char TDecryptDialog::ViewEditFile(TString& encrypted_path) {
    if (view_edit_seam)
        return view_edit_seam(*this, encrypted_path);
    return view_edit_file(this, encrypted_path, from_path, enc_type, history_key);
}

namespace {

String lf_lines(std::u16string_view text) {
    String out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n'))
            out += text[i];
    return out;
}

} // namespace

bool TDecryptDialog::CheckItem() {
    if (is_text) {
        text_block = pText->Caption().c_str();
        if (text_block.IsEmpty()) {
            ShowBalloon(NO_TEXT_MSG, pText);
            return false;
        }
    } else {
        get_string_item(from_path, pFromName, true);
        from_path.TrimBlanks();
        if (from_path.IsEmpty()) {
            ShowBalloon(CHOOSE_FILE_MSG, pFromName);
            return false;
        }
        if (!file_exists(from_path.Str_ptr())) {
            ShowBalloon(NO_FILE_MSG, pFromName);
            return false;
        }
    }
    if (enc_type != 'S' && enc_type != 'A') {
        ShowBalloon(NOT_ENCRYPTED_MSG, is_text ? static_cast<TControl*>(pText) : pFromName);
        return false;
    }
    return true;
}

bool TDecryptDialog::CheckKey(const TString& key) { return key_accepted(this, pPassword, key); }

bool TDecryptDialog::ChooseOutput(bool view_edit) {
    if (view_edit) {
        TString folder;
        std::string why;
        if (!random_folder(folder, &why)) {
            TString text(u"Cannot create a folder for the decrypted file:\n   ");
            text << folder;
            append_reason(text, why);
            error_box(text.Str_ptr(), DECRYPT_ERROR_TITLE, this);
            return false;
        }
        out_folder = folder;
        return true;
    }
    if (is_text)
        return true;
    if (pOriginal->Checked()) {
        // Known once GetOriginal has read it; until then it reads it before the engine runs.
        out_folder = original_folder;
        return true;
    }
    if (pSameEncrypted->Checked()) {
        get_dir(out_folder, from_path.Str_ptr());
        return true;
    }
    get_string_item(out_folder, pToFolder, true);
    out_folder.TrimBlanks();
    if (!out_folder.IsEmpty())
        return true;
    TString text(emsG[SAVE_TO_MSG]);
    if (text.Length() > 0 && text.Str_ptr()[text.Length() - 1] == u':')
        text.Truncate(text.Length() - 1);
    if (pToFolder->Enabled())
        ShowBalloonFocus(text.Str_ptr(), pToFolder);
    else
        ShowBalloon(text.Str_ptr(), pToFolder);
    return false;
}

bool TDecryptDialog::RunEngine(TString& key, bool view_edit, TString& error) {
    // The engine gives the key argument back as the file key: it works on a copy.
    TString key_arg(key);
    if (is_text) {
        TString text(text_block);
        if (!decrypt_str(text, key_arg, error))
            return false;
        text_block = text;
        return true;
    }
    TString folder(out_folder);
    TString path(from_path);
    const bool keep = view_edit || !pEraseOriginal->Checked();
    if (!decrypt_file(folder, path, key_arg, keep, error, view_edit ? &ORIGINAL_path : nullptr))
        return false;
    from_path = path;
    return true;
}

bool TDecryptDialog::DecryptSecret(TString& key, bool view_edit, TString& error) {
    if (!view_edit && !is_text && pOriginal->Checked() && !original_ok && !GetOriginal(from_path, key, true))
        return false;
    // What View/Edit keeps of the key, never the key itself; settled before anything is
    // decrypted, so a refusal leaves no clear copy behind.
    history_key = key;
    TString master(master_pW);
    if (!encrypt_key(history_key, master, true)) {
        history_key = u"";
        if (view_edit) {
            info_box(KEY_NOT_KEPT_TEXT, this);
            return false;
        }
    }
    return RunEngine(key, view_edit, error);
}

void TDecryptDialog::pOkClick(TObject* sender) {
    // The boxes below run their own loops; a second press meanwhile must not start again.
    const TClickInProgress click(decrypting);
    if (click.Refused())
        return;
    const bool view_edit = sender == pViewEdit;
    // The dialog's choices are kept for the next run; the store reports a failed write
    // itself, and the decryption needs none of it.
    (void)save_zelvane_perm();
    (void)no_perm_backup();
    pMessage->SetCaption(u"");

    if (!CheckItem())
        return;
    TString key;
    get_string_item(key, pPassword, true);
    if (key_needed && !CheckKey(key))
        return;
    // A creation key typed where stored private keys would do is checked for what the
    // cipher can take all the same.
    TString bad_chars;
    if (!key_needed && key_chars_refusal(key, bad_chars)) {
        ShowBalloonFocusInRoom(bad_chars.Str_ptr(), pPassword);
        return;
    }
    if (!ChooseOutput(view_edit))
        return;
    const TString work_folder(view_edit ? out_folder : TString());
    TString encrypted(from_path);
    const bool key_typed = !key.IsEmpty();

    TString error, key_name;
    char result = 'E';
    if (enc_type == 'S')
        result = DecryptSecret(key, view_edit, error) ? 'Y' : error.IsEmpty() ? 'S' : 'E';
    else if (key_typed)
        result = DecryptCreation(key, view_edit, error) ? 'Y' : error.IsEmpty() ? 'S' : 'E';
    else
        result = DecryptPrivate(view_edit, key_name, error);
    if (result != 'Y') {
        remove_work_folder(work_folder);
        if (result == 'E')
            Failed(error, key_typed);
        return;
    }
    if (view_edit)
        ViewEditDone(encrypted);
    else
        Succeeded(encrypted, key_name);
}

void TDecryptDialog::Failed(const TString& error, bool key_typed) {
    if (error.IsEmpty())
        return;
    // A cause other than the key (a folder that cannot be written, a full disk) is read whole
    // in a box of its own: the key is not to blame, and the message line would cut it off.
    if (!failed_for_key(error)) {
        error_box(error.Str_ptr(), DECRYPT_ERROR_TITLE, this);
        return;
    }
    BlinkMsg(error.Str_ptr());
    // Over the dialog's own lines the balloon would hide what the user reads next to it (the
    // kind of decryption, the algorithms): it stands in room of its own.
    ShowBalloonInRoom(key_typed ? CHECK_KEY_MSG : NO_PRIVATE_FITS_MSG,
                      is_text ? static_cast<TControl*>(pText) : static_cast<TControl*>(pFromName));
}

void TDecryptDialog::ViewEditDone(TString& encrypted_path) {
    const char result = ViewEditFile(encrypted_path);
    if (result == 'Y') {
        SetModalResult(mrOk);
        return;
    }
    if (result == 'T') {
        BlinkMsg(u"The view/edit window has been closed because it was open too long.");
        return;
    }
    // A copy that could not be opened was told in a box of its own, with why: the line adds
    // nothing to it.
    if (result == 'O')
        return;
    if (result == 't') {
        BlinkMsg(u"The view/edit window was open too long, and it could not be closed: close it yourself.");
        return;
    }
    TString text(u"Error: ");
    text << static_cast<char16_t>(result) << u" when trying to open file";
    BlinkMsg(text.Str_ptr());
}

void TDecryptDialog::Succeeded(const TString& encrypted_path, const TString& key_name) {
    TString msg;
    if (is_text)
        msg << u"The text has been decrypted";
    else
        msg << u"The " << (is_file ? u"file" : u"folder") << u":\n   " << encrypted_path
            << u"\nhas been decrypted to:\n   " << from_path;
    show_how(msg, enc_type == 'S', key_name.Str_ptr() ? key_name.Str_ptr() : u"", "private");
    if (!is_text && pEraseOriginal->Checked())
        msg << u"\nand the original encrypted one was securely erased.";
    if (is_text) {
        // The stored format keeps the CR LF line breaks the text was encrypted with; on this
        // desktop a line ends in LF alone, in the box and on the clipboard.
        const String plain = lf_lines(text_block.Str_ptr() ? text_block.Str_ptr() : u"");
        setting_text = true;
        pText->SetCaption(plain);
        setting_text = false;
        Clipboard()->SetAsText(plain);
        msg << u"\nand copied to the clipboard.";
    }
    info_box(msg.Str_ptr(), this);
    if (!is_text)
        SetModalResult(mrOk);
}
