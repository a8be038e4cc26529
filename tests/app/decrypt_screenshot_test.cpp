// Pictures of the decrypt dialog for each kind of item and key, and of its question about
// the original folder.

#include <gtest/gtest.h>

#include "platform/vcl/tedit.h"
#include "platform/vcl/vcl_testing.h"
#include "tests/app/decrypt_fixture.h"
#include "tests/app/dialog_peers.h"
#include "tests/support/base_form_peer.h"

namespace {

TEST_F(TDecryptTest, PicturesOfEachKindAndKey) {
    use_real_metrics();
    const std::string source = write_file("docs/report.txt", CONTENT_TEXT);
    const std::string secret = encrypt_item('f', source, 'S', SECRET);
    const std::string creation = encrypt_item('f', write_file("other.txt", CONTENT_TEXT), 'C', CREATION);
    const std::string block = encrypt_item('T', TEXT_LINE, 'S', SECRET);
    write_file("photos/a.jpg", CONTENT_TEXT);
    const std::string photos = encrypt_item('F', (folder / "photos").string(), 'S', SECRET);

    TDecryptDialog* d = open_decrypt('f', secret);
    type_decrypt_key(d, SECRET);
    screenshot(d, "decrypt_secret_file", {u"Decrypt A File:", u"Symmetric decryption", u"Give the secret key:"});
    destroy_object(d);

    // A wrong key: what the balloon over the key's rows reaches goes whole while it shows, so
    // no half line ("Symme" of "Symmetric decryption") stays beside it; the rest stays.
    d = open_decrypt('f', secret);
    type_decrypt_key(d, u"Wrong-key-42");
    press_ok(d);
    ASSERT_TRUE(d->BalloonShown());
    screenshot(d, "decrypt_balloon_wrong_key", {u"Can't decrypt this", u"Decrypt File"});
    for (int i = 0; i < d->ControlCount(); ++i) {
        TControl* c = d->Controls(i);
        EXPECT_FALSE(c != TBaseFormPeer::balloon_label(*d) && d->Overlaps(c) && c->Visible()) << to_utf8(c->Name());
    }
    destroy_object(d);

    d = open_decrypt('f', creation);
    screenshot(d, "decrypt_no_private_keys", {u"No private keys", u"Use One Created With an Asymmetric creation key:"});
    destroy_object(d);

    make_pair("Al-1");
    make_pair("Bo-1");
    d = open_decrypt('f', encrypt_item('f', write_file("third.txt", CONTENT_TEXT), 'A', u"Bo-1"));
    screenshot(d, "decrypt_private_keys",
               {u"Asymmetric decryption using", u"Or One Created With an Asymmetric creation key:"});
    destroy_object(d);

    d = open_decrypt('F', photos);
    screenshot(d, "decrypt_folder", {u"Decrypt A Folder:", u"Securely Erase the Encrypted Folder"});
    destroy_object(d);

    d = open_decrypt('T');
    control<TMemo>(d, u"pText")->SetCaption(std::filesystem::path(block).u16string());
    screenshot(d, "decrypt_text", {u"Decrypt Some Text:", u"Give the secret key:", u"Paste"});
    destroy_object(d);

    // The question about another folder than the container's.
    std::filesystem::create_directories(folder / "moved");
    const std::filesystem::path moved = folder / "moved" / std::filesystem::path(secret).filename();
    std::filesystem::rename(secret, moved);
    d = open_decrypt('f', moved.string());
    control<TCheckBox>(d, u"pOriginal")->SetChecked(true);
    type_decrypt_key(d, SECRET);
    ui_->answers = {mb::IDNO};
    press_ok(d);
    ASSERT_EQ(ui_->boxes.size(), 1u);
    screenshot(d, "decrypt_original_folder_question", {u"Save to the Original Folder: "});
    destroy_object(d);
}

} // namespace
