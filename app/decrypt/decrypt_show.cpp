// What the decrypt dialog tells about the chosen item: its kind and how it was encrypted,
// read from its header, and the key the user is asked for.

#include "app/decrypt/decrypt_dialog.h"
#include "app/dialog_helpers/dialog_helpers.h"
#include "crypto/container/container.h"
#include "crypto/format/header.h"
#include "foundation/diag/message_table.h"
#include "foundation/files/file_utils.h"
#include "foundation/text/text_compare.h"
#include "platform/vcl/tedit.h"

namespace {

constexpr int NOT_ENCRYPTED_MSG = 329;
constexpr int ASYMMETRIC_MSG = 341;

} // namespace

void TDecryptDialog::ShowFile() {
    pFromName->SetCaption(from_path.Str_ptr());
    pToFolder->SetCaption(u"");
    pToFolder->SetEnabled(false);
    // What was asked about the original folder was asked about another item.
    original_ok = false;
    original_folder = u"";
    pOriginal->SetCaption(u"Save to the Original Folder");
    if (is_zve(from_path)) {
        const bool was_file = is_file;
        enc_type = get_etype(from_path, random_name, is_file);
        if (enc_type != 'S' && enc_type != 'A') {
            enc_type = '?';
            is_file = was_file;
        }
        if (is_file != was_file)
            pMessage->SetCaption(is_file ? u"Switched folder => file" : u"Switched file => folder");
        if (enc_type != '?')
            ShowEncryption();
        pSameEncrypted->SetChecked(true);
    } else {
        enc_type = '?';
    }
    SetupWhat();
    if (enc_type == '?') {
        DecryptionType->SetCaption(u"");
        ShowBalloon(NOT_ENCRYPTED_MSG, pFromName);
    }
}

void TDecryptDialog::ShowEncryption() {
    switch (enc_type) {
    case 'S':
        DecryptionType->SetCaption(u"Symmetric decryption");
        pPwHeading->SetCaption(u"Give the secret key:");
        SetActiveControl(pPassword);
        key_needed = true;
        break;
    case 'A':
        if (!keys_read) {
            get_bv_keys(private_keys, u"*_vkey.zve");
            keys_read = true;
        }
        ShowPrivateKeyLabel();
        if (private_keys.Num_ele() == 0) {
            pPwHeading->SetCaption(u"Use One Created With an Asymmetric creation key:");
            key_needed = true;
        } else {
            pPwHeading->SetCaption(u"Or One Created With an Asymmetric creation key:");
            key_needed = false;
        }
        SetActiveControl(pPassword);
        break;
    default: DecryptionType->SetCaption(u""); break;
    }
}

void TDecryptDialog::ShowPrivateKeyLabel() {
    if (private_keys.Num_ele() == 0) {
        DecryptionType->SetCaption(u"No private keys");
        return;
    }
    TString text(emsG[ASYMMETRIC_MSG]);
    text.Replace(u"*WHAT", private_keys.Num_ele() == 1 ? u"your private key" : u"one of your private keys");
    DecryptionType->SetCaption(text.Str_ptr());
}

void TDecryptDialog::pTextChange(TObject*) {
    if (!setting_text)
        ShowText();
}

void TDecryptDialog::ShowText() {
    text_block = pText->Caption().c_str();
    if (text_block.Length() <= 3)
        return;
    // The header is read on a copy: the block itself goes to the engine whole. Blanks
    // and line breaks that came with a paste are not part of it.
    TString copy;
    for (int i = 0; i < text_block.Length(); ++i)
        if (text_block.Str_ptr()[i] > u' ')
            copy << text_block.Str_ptr()[i];
    char type = 0, packing = 0;
    bool lower1 = false, lower2 = false, plus2 = false;
    if (!get_header(copy, type, lower1, packing, lower2, plus2)) {
        enc_type = '?';
        BlinkMsg(u"Invalid encrypted text");
        return;
    }
    enc_type = type;
    ShowEncryption();
}
