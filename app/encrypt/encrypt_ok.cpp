// The OK click of the encrypt dialog: the checks, each a balloon on the control concerned,
// then the engine, the extra copy, the history entry and the result boxes.

#include "app/dialog_helpers/dialog_helpers.h"
#include "app/encrypt/creation_key.h"
#include "app/encrypt/encrypt_dialog.h"
#include "app/encrypt/left_out.h"
#include "app/encrypt/original_told.h"
#include "app/encrypt/save_extra.h"
#include "app/encrypt/source_link.h"
#include "app/login/lost_pw_msg.h"
#include "crypto/container/container.h"
#include "crypto/pubkey/formats/public_key_check.h"
#include "crypto/textblock/text_block.h"
#include "forms/controls/control_values.h"
#include "forms/controls/list_items.h"
#include "foundation/diag/message_table.h"
#include "foundation/diag/messages.h"
#include "foundation/files/file_search.h"
#include "foundation/files/file_utils.h"
#include "foundation/passwords/password_checks.h"
#include "foundation/text/text_compare.h"
#include "platform/vcl/tedit.h"
#include "platform/vcl/tlabel.h"
#include "platform/vcl/tlists.h"
#include "platform/vcl/tscreen.h"
#include "records/program/history.h"
#include "records/program/settings_record.h"
#include "records/program/settings_vars.h"

namespace {

constexpr int CANT_ENCRYPT_MSG = 324;
constexpr int EMPTY_FOLDER_MSG = 342;
constexpr int NO_TEXT_MSG = 343;
constexpr int EASY_KEY_MSG = 344;
constexpr int LOST_PUBLIC_MSG = 350;
constexpr int LOST_SECRET_MSG = 351;
constexpr int ENCRYPTED_MSG = 359;

constexpr int MIN_STRENGTH = 6;

// Once the checks have passed, what the dialog says about the key (a balloon of an earlier
// try, the red note on typing a key) would stand under the boxes that follow (a container
// already there, what a folder leaves out, the result) and read as a warning about the
// key the user must answer them with. It stands aside until the click is over; the note
// comes back for a dialog that stays.
class TQuietUnderBoxes {
public:
    TQuietUnderBoxes(TBaseForm& form, TLabel* note) : note_(note), serial_(note ? note->Serial() : 0) {
        form.BalloonClicked(nullptr);
        if (note_) {
            text_ = note_->Caption();
            note_->SetCaption(u"");
        }
    }
    ~TQuietUnderBoxes() {
        if (note_ && object_alive(note_, serial_))
            note_->SetCaption(text_);
    }
    TQuietUnderBoxes(const TQuietUnderBoxes&) = delete;
    TQuietUnderBoxes& operator=(const TQuietUnderBoxes&) = delete;

private:
    TLabel* note_;
    std::uint64_t serial_;
    String text_;
};

} // namespace

bool TEncryptDialog::CheckKey(TString& key) {
    get_string_item(key, pPassword, true);
    key.TrimBlanks();
    if (!key_accepted(this, pPassword, key))
        return false;
    if (pw_strength(key) >= MIN_STRENGTH)
        return true;
    ShowBalloonFocus(EASY_KEY_MSG, pPassword);
    return false;
}

bool TEncryptDialog::CheckItem(TString& original) {
    if (is_text) {
        from_path = u"";
        get_string_item(text_block, pText, false);
        if (text_block.IsEmpty()) {
            ShowBalloon(NO_TEXT_MSG, pText);
            return false;
        }
        return true;
    }
    TString typed;
    get_string_item(typed, pFromName, true);
    typed.TrimBlanks();
    // The folder that is going to be encrypted is the one asked about, also when it was
    // typed rather than picked.
    TString folder(typed);
    if (source_is_link(typed)) {
        ShowBalloon(link_source_text(is_file).Str_ptr(), pFromName);
        return false;
    }
    if (!is_file && num_files(folder) == 0) {
        ShowBalloon(EMPTY_FOLDER_MSG, pFromName);
        return false;
    }
    from_path = typed;
    original = from_path;
    if (is_zve(from_path)) {
        ShowBalloon(ENCRYPTED_MSG, pFromName);
        return false;
    }
    return true;
}

bool TEncryptDialog::RunEngine(TString& key, const TString& key_path, char type, TString& error) {
    TCreationPublicKey creation;
    TString key_arg(key);
    if (pAsymmetricKey->Checked()) {
        // A damaged key is told in words, for a text block as for a file.
        if (!key_path.IsEmpty() && !public_key_usable(key_path, error))
            return false;
        key_arg = key_path;
    } else if (pAsymmetricPw->Checked()) {
        if (!creation.Make(key, error))
            return false;
        key_arg = creation.Path();
    }
    // The engine puts the drawn session key into key_arg, which goes with it.
    if (is_text)
        return encrypt_str(text_block, key_arg, type, true, false, error);
    return encrypt_file(to_folder, from_path, key_arg, type, !OVER_write, error, false, nullptr, &left_behind);
}

void TEncryptDialog::pOkClick(TObject*) {
    // The boxes below run their own loops; a second press meanwhile must not encrypt the
    // item again.
    const TClickInProgress click(encrypting);
    if (click.Refused())
        return;
    ScreenToPerm();
    // The dialog's choices are kept for the next run; the store reports a failed write
    // itself, and the encryption needs none of it.
    (void)save_zelvane_perm();
    (void)no_perm_backup();

    TString key, key_name, key_path;
    if (pAsymmetricKey->Checked()) {
        if (!KEYS_backed_up) {
            TString text(emsG[BACKUP_FIRST_MSG]);
            text.Replace(u"*WHAT", KindNoun());
            // In room of its own below the key's row: the folder to save to and the other
            // key rows stay in sight beside it.
            ShowBalloonFocusInRoom(text.Str_ptr(), pAsymmetricKey);
            return;
        }
        get_list_item(key_name, pPublicKeyDX);
        if (!key_name.IsEmpty())
            key_path << key_name << u".bkey";
    } else if (!CheckKey(key)) {
        return;
    }

    TString original;
    if (!CheckItem(original))
        return;
    // Once the work begins the start-up step is over: run later, it would take the container
    // made by then for the item and call it encrypted already.
    Setup->SetEnabled(false);
    const TQuietUnderBoxes quiet(*this, pMessage);
    // What cannot go into the container is asked about before anything is written or erased.
    if (!is_text && !is_file && !agree_to_leave_out(this, from_path, OVER_write))
        return;

    char type = ENCRYPT_type == 'S' ? 'S' : 'A';
    if (!is_text && RandomName())
        type = static_cast<char>(type - 'A' + 'a');
    get_string_item(to_folder, pToFolder, true);
    to_folder.TrimBlanks();

    TString error;
    if (!RunEngine(key, key_path, type, error)) {
        // The engine's reason (a full disk, a folder that cannot be written) is read whole in
        // a box: a balloon of its length would cover the very field the user must change.
        if (!error.IsEmpty()) {
            TString text(emsG[CANT_ENCRYPT_MSG]);
            text << error;
            error_box(text.Str_ptr(), u"Encrypt Error:", this);
        }
        return;
    }
    Succeeded(original, key, key_name);
}

void TEncryptDialog::Succeeded(TString& original, TString& key, const TString& key_name) {
    if (!is_text)
        save_extra(from_path);

    char action[3] = {is_text ? 'T' : is_file ? 'f' : 'F', ENCRYPT_type, 0};
    TString history_path(is_text ? TString() : original);
    TString history_key(pAsymmetricKey->Checked() ? key_name : key);
    // The entry only offers the key again later; the encryption stands without it.
    (void)add_history(action, history_path, history_key);

    TString msg;
    if (is_text)
        msg << u"The text has been encrypted";
    else
        msg << u"The " << (is_file ? u"file" : u"folder") << u":\n   " << original << u"\nhas been encrypted to:\n   "
            << from_path;
    show_how(msg, pSymmetric->Checked(), pAsymmetricKey->Checked() ? key_name.Str_ptr() : u"", "public");
    if (!is_text && OVER_write) {
        tell_original(msg, original, left_behind, is_file);
        tell_copy_on_write(msg, original);
    }
    if (is_text) {
        pText->SetCaption(text_block.Str_ptr());
        Clipboard()->SetAsText(text_block.Str_ptr());
        msg << u"\nand copied to the clipboard";
    }
    info_box(msg.Str_ptr(), this);

    if (!lost_msg_showN) {
        lost_msg_showN = true;
        lost_pw_msg(pSymmetric->Checked() ? LOST_SECRET_MSG : LOST_PUBLIC_MSG);
    }
    if (!is_text)
        SetModalResult(mrOk);
}
