/*
 * Drives the real encrypt dialog to make an item and then the decrypt dialog to open it, so a test
 * covers the way from one to the other. What encrypt_item returns for a file or folder goes
 * straight into open_decrypt, while a text block has to be put into pText by the test. The caller
 * destroys the dialog it gets. Both halves share the scripted UI service, whose slice hook stays
 * set until TearDown.
 */
#include "tests/app/decrypt_fixture.h"

#include <algorithm>

#include "platform/vcl/tedit.h"
#include "platform/vcl/tlists.h"
#include "platform/vcl/vcl_testing.h"
#include "records/program/settings_vars.h"
#include "tests/app/dialog_peers.h"
#include "tests/support/form_control.h"

void TDecryptTest::TearDown() {
    // The hook captures the fixture and a dialog pointer, so it goes before the base class takes
    // anything down.
    ui_->on_slice = nullptr;
    TEncryptTest::TearDown();
}

std::string TDecryptTest::encrypt_item(char kind, const std::string& item, char method, const std::u16string& key) {
    ENCRYPT_type = method;
    KEYS_backed_up = true;
    OVER_write = false;
    RANDOM_fname = false;
    RANDOM_dir_name = false;
    TEncryptDialog* d = open(kind, kind == 'T' ? "" : item);
    if (kind == 'T')
        control<TMemo>(d, u"pText")->SetCaption(std::filesystem::path(item).u16string());
    if (method == 'A') {
        TComboBox* keys = control<TComboBox>(d, u"pPublicKeyDX");
        const int at = keys->Items()->IndexOf(key);
        EXPECT_GE(at, 0) << "no public key " << to_utf8(key);
        keys->SetItemIndex(at);
        keys->SetDroppedDown(false);
    } else {
        type_key(d, key);
    }
    press_ok(d);
    // Text stays in the open dialog, its block replacing what pText held, so the result is mrNone;
    // a file or folder closes it with mrOk, and its path field then names the container.
    EXPECT_EQ(d->ModalResult(), kind == 'T' ? mrNone : mrOk) << to_utf8(balloon(d)) << shown();
    const std::string made = kind == 'T' ? to_utf8(control<TMemo>(d, u"pText")->Caption())
                                         : std::filesystem::path(str(TDialogPeer::from_path(*d))).string();
    destroy_object(d);
    // Boxes raised while encrypting are dropped, so a later count sees only those of decryption.
    ui_->boxes.clear();
    return made;
}

TDecryptDialog* TDecryptTest::open_decrypt(char kind, const std::string& item) {
    auto* d = create_form<TDecryptDialog>(nullptr, kind);
    if (!item.empty()) {
        EXPECT_TRUE(pick([d] { return d->Browse(); }, item)) << "the picker did not take " << item;
    }
    d->Show();
    Application->ProcessMessages();
    return d;
}

void TDecryptTest::type_decrypt_key(TDecryptDialog* d, const String& key) {
    d->SetActiveControl(control<TEdit>(d, u"pPassword"));
    type_text(control<TEdit>(d, u"pPassword"), key);
}

void TDecryptTest::watch_messages(TDecryptDialog* d) {
    ui_->on_slice = [this, d] { sliced_messages.push_back(str(control<TLabel>(d, u"pMessage")->Caption().c_str())); };
}

std::vector<std::string> TDecryptTest::files_below(const std::filesystem::path& where) const {
    std::vector<std::string> found;
    std::error_code ec;
    for (const auto& e : std::filesystem::recursive_directory_iterator(where, ec))
        if (e.is_regular_file())
            found.push_back(std::filesystem::relative(e.path(), where).string());
    std::sort(found.begin(), found.end());
    return found;
}
