/*
 * Makes a public and private key pair, at random or from a key the user types, and stores both
 * halves. The radio buttons decide whether the key box is enabled, and pOkClick closes the dialog
 * only when CreatePair has succeeded. CreatePair keeps a fixed order: check the typed key, make
 * the pair in memory, save the public file, then encipher the private key. A failure after the
 * public file exists tries to delete that file again, and the user is told when it stays.
 */
#include "app/encrypt/create_keys_dialog.h"

#include "app/dialog_helpers/box_handlers.h"
#include "app/dialog_helpers/dialog_helpers.h"
#include "app/encrypt/creation_key.h"
#include "app/login/authorize_dialog.h"
#include "crypto/container/container.h"
#include "crypto/keys/key_names.h"
#include "crypto/pubkey/keypair/key_pair.h"
#include "forms/base/handler_table.h"
#include "forms/controls/control_values.h"
#include "foundation/diag/message_table.h"
#include "foundation/diag/messages.h"
#include "foundation/files/file_utils.h"
#include "platform/vcl/tedit.h"

namespace {

constexpr int CREATION_PAIR_MSG = 322;
constexpr int CREATION_PUBLIC_MSG = 323;
constexpr int CREATION_PRIVATE_MSG = 331;
constexpr int RANDOM_FAILED_MSG = 332;
constexpr int CREATION_FAILED_MSG = 333;
constexpr int SAVE_PUBLIC_MSG = 334;
constexpr int SAVE_PRIVATE_MSG = 335;
constexpr int ENCRYPT_PRIVATE_MSG = 336;

// The reason is joined straight onto the message, so a caller that wants it on its own line puts
// the line break in front.
void tell(int id, const TString& reason, TForm* form) {
    TString text(emsG[id]);
    text << reason;
    info_box(text.Str_ptr(), form);
}

// A public key without its private key would take data that nobody can decrypt.
void drop_lone_public(const TString& pub, TForm* form) {
    if (delete_file(pub.Str_ptr()))
        return;
    TString text(u"Delete this public key, its private key could not be made:\n   ");
    text << pub;
    info_box(text.Str_ptr(), form);
}

} // namespace

TCreateKeysDialog::TCreateKeysDialog(TComponent* owner) : TBlinkMsgDialog(owner) {}

void TCreateKeysDialog::PublishHandlers() {
    TBlinkMsgDialog::PublishHandlers();
    // The rows hold member pointers and no object, so one static table serves every dialog of this
    // class; publish_handlers binds it to this one.
    static const THandlerRow<TCreateKeysDialog> rows[] = {
        {u"pChoiceClick", &TCreateKeysDialog::pChoiceClick},
        {u"pPasswordChange", &TCreateKeysDialog::pPasswordChange},
        {u"pPasswordKeyDown", &TCreateKeysDialog::pPasswordKeyDown},
        {u"pPasswordKeyUp", &TCreateKeysDialog::pPasswordKeyUp},
        {u"pOkClick", &TCreateKeysDialog::pOkClick},
    };
    // The class is named outright because it cannot be deduced from a plain array passed as a
    // span.
    publish_handlers<TCreateKeysDialog>(*this, rows);
}

void TCreateKeysDialog::Create() {
    TBlinkMsgDialog::Create();
    // The layout must hold these names with these types: a mismatch gives null here, and FormShow
    // uses the pointers directly.
    pRandomPair = dynamic_cast<TRadioButton*>(FindComponent(u"pRandomPair"));
    pCreationKey = dynamic_cast<TRadioButton*>(FindComponent(u"pCreationKey"));
    pPassword = dynamic_cast<TEdit*>(FindComponent(u"pPassword"));
}

void TCreateKeysDialog::FormShow(TObject* sender) {
    TBlinkMsgDialog::FormShow(sender);
    fix_hint(pPassword);
    pPassword->SetCaption(u"");
    // Called by hand so that the key box starts enabled or disabled to match the button already
    // checked.
    pChoiceClick(nullptr);
}

void TCreateKeysDialog::pChoiceClick(TObject*) {
    const bool creation = pCreationKey->Checked();
    pPassword->SetEnabled(creation);
    if (creation && pPassword->CanFocus())
        SetActiveControl(pPassword);
}

void TCreateKeysDialog::pPasswordChange(TObject*) {
    TString cleaned;
    clean_pw(cleaned, pPassword);
}

void TCreateKeysDialog::pPasswordKeyDown(TObject*, WORD& key, TShiftState) {
    reveal_key_on_ctrl(pPassword, key, pw_hidden);
}

void TCreateKeysDialog::pPasswordKeyUp(TObject*, WORD&, TShiftState) { mask_key_again(pPassword, pw_hidden); }

void TCreateKeysDialog::pOkClick(TObject*) {
    if (CreatePair())
        SetModalResult(mrOk);
}

bool TCreateKeysDialog::CreatePair() {
    const bool creation = pCreationKey->Checked();
    TString key;
    if (creation) {
        get_string_item(key, pPassword, true);
        // Trimmed before the check, so that the text tested is the same text the pair is derived
        // from.
        key.TrimBlanks();
        if (!key_accepted(this, pPassword, key))
            return false;
    }

    TKeyPair pair;
    TString error;
    const bool made = creation ? creation_key_pair(pair, key, error) : make_key_pair(pair, nullptr, error);
    if (!made) {
        // A creation key can fail without a reason, and then a message that stands alone is shown;
        // other failures go through tell with the reason.
        if (creation && error.IsEmpty())
            info_box(CREATION_PAIR_MSG, this);
        else
            tell(creation ? CREATION_FAILED_MSG : RANDOM_FAILED_MSG, error, this);
        return false;
    }

    TString pub, priv;
    // The count of names taken is not wanted, only the name; none (the reason shown) stops here.
    if (get_key_name(pub, "bkey") < 0)
        return false;
    if (save_public_key(pair, pub.Str_ptr()) == 0) {
        info_box(creation ? CREATION_PUBLIC_MSG : SAVE_PUBLIC_MSG, this);
        return false;
    }
    // The private key waits in memory until it is enciphered, so it is never on disk in
    // the clear.
    if (get_key_name(priv, "vkey") < 0) {
        // The public file exists from here on, so each failure below takes it back before
        // returning.
        drop_lone_public(pub, this);
        return false;
    }
    if (save_private_key(pair, u"") == 0) {
        drop_lone_public(pub, this);
        info_box(creation ? CREATION_PRIVATE_MSG : SAVE_PRIVATE_MSG, this);
        return false;
    }
    if (!encrypt_private(priv, error)) {
        drop_lone_public(pub, this);
        TString reason;
        if (!error.IsEmpty())
            reason << u"\n" << error;
        tell(ENCRYPT_PRIVATE_MSG, reason, this);
        return false;
    }
    // Set only once both halves are stored, so a failed try leaves the paths of the last pair
    // made.
    public_path = pub;
    private_path = priv;
    TString done(u"The public key:\n   ");
    done << pub << u"\nand the private key:\n   " << priv << u"\nhave been created";
    info_box(done.Str_ptr(), this);
    return true;
}
