#pragma once

// How the tests reach the encrypt, decrypt and key-pair dialogs: their controls by the
// layout's names, as the user and the end-to-end runs find them, and through one peer what
// the encrypt and decrypt dialogs hold but do not show.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/decrypt/decrypt_dialog.h"
#include "app/encrypt/encrypt_dialog.h"
#include "platform/vcl/tedit.h"
#include "tests/support/form_control.h"
#include "tests/support/text_printers.h"

// The one way in to what the dialogs hold but do not show; it only reads.
struct TDialogPeer {
    // The item; after the dialog's work, its result.
    static const TString& from_path(const TEncryptDialog& d) { return d.from_path; }
    static const TString& from_path(const TDecryptDialog& d) { return d.from_path; }
    static char enc_type(const TDecryptDialog& d) { return d.enc_type; }
    static const TString& history_key(const TDecryptDialog& d) { return d.history_key; }
    static const TString& out_folder(const TDecryptDialog& d) { return d.out_folder; }
    static bool key_needed(const TDecryptDialog& d) { return d.key_needed; }
    static bool original_ok(const TDecryptDialog& d) { return d.original_ok; }
    // The names of the private keys the dialog found, in the order it tries them.
    static std::vector<std::u16string> private_keys(TDecryptDialog& d) {
        std::vector<std::u16string> names;
        for (int i = 1; i <= d.private_keys.Num_ele(); ++i)
            names.push_back(str(d.private_keys[i]));
        return names;
    }
};
