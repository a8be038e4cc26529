// The key-pair dialog: random and creation-key pairs, stored with the private key only in
// its enciphered form, and its refusals and failures.

#include <gtest/gtest.h>

#include "app/encrypt/create_keys_dialog.h"
#include "app/encrypt/creation_key.h"
#include "crypto/textblock/text_block.h"
#include "foundation/diag/message_table.h"
#include "platform/vcl/tbuttons.h"
#include "platform/vcl/tedit.h"
#include "platform/vcl/vcl_testing.h"
#include "tests/app/dialog_peers.h"
#include "tests/app/encrypt_fixture.h"
#include "tests/support/form_control.h"

namespace {

class TCreateKeysTest : public TEncryptTest {
protected:
    // Opens the dialog with one of the two choices made. The key is typed only for a creation key
    // and is ignored for a random pair, whose key box is disabled.
    TCreateKeysDialog* open_keys(bool creation, const String& key = u"") {
        auto* d = create_form<TCreateKeysDialog>(nullptr);
        d->Show();
        control<TRadioButton>(d, creation ? u"pCreationKey" : u"pRandomPair")->SetChecked(true);
        if (creation) {
            TEdit* box = control<TEdit>(d, u"pPassword");
            d->SetActiveControl(box);
            type_text(box, key);
        }
        return d;
    }
    // A text block under the public key decrypts with the private-key container.
    void expect_working_pair(const std::string& name) {
        // The text is enciphered and deciphered in the same variable, so the last check compares
        // the round trip with the original words. A failed ASSERT leaves only this helper, not the
        // calling test.
        TString text(u"pair check");
        TString key((folder / (name + ".bkey")).u16string().c_str());
        TString error;
        ASSERT_TRUE(encrypt_str(text, key, 'A', true, false, error)) << to_utf8(str(error));
        TString priv((folder / (name + "_vkey.zve")).u16string().c_str());
        ASSERT_TRUE(decrypt_str(text, priv, error)) << to_utf8(str(error));
        EXPECT_EQ(str(text), u"pair check");
    }
};

TEST_F(TCreateKeysTest, ARandomAndACreationKeyPairAreStoredWithTheirPrivateKeyEnciphered) {
    TCreateKeysDialog* d = open_keys(false);
    EXPECT_FALSE(control<TEdit>(d, u"pPassword")->Enabled());
    control<TButton>(d, u"pOk")->Click();
    EXPECT_EQ(d->ModalResult(), mrOk) << shown();
    destroy_object(d);
    // The order of the two runs fixes the names: the profile "Ann Lee" gives Ann-Lee-1 to the
    // random pair and Ann-Lee-2 to this one.
    d = open_keys(true, CREATION);
    control<TButton>(d, u"pOk")->Click();
    EXPECT_EQ(d->ModalResult(), mrOk) << shown();
    destroy_object(d);

    for (const char* name : {"Ann-Lee-1", "Ann-Lee-2"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(std::filesystem::exists(folder / (std::string(name) + ".bkey")));
        EXPECT_TRUE(std::filesystem::exists(folder / (std::string(name) + "_vkey.zve")));
        // A plain private key left beside its container would defeat the enciphering, so its
        // absence is checked too.
        EXPECT_FALSE(std::filesystem::exists(folder / (std::string(name) + ".vkey")));
        expect_working_pair(name);
    }
    // The creation key's pair is the one the encrypt dialog's method encrypts to.
    TCreationPublicKey method;
    TString error;
    // Making the public key again from the same creation key must give the same bytes, while the
    // random pair must differ from it.
    ASSERT_TRUE(method.Make(TString(CREATION), error));
    EXPECT_EQ(read_file(folder / "Ann-Lee-2.bkey"), read_file(std::filesystem::path(str(method.Path()))));
    EXPECT_NE(read_file(folder / "Ann-Lee-1.bkey"), read_file(folder / "Ann-Lee-2.bkey"));
}

TEST_F(TCreateKeysTest, ACreationKeyOutsideNineToFortyFiveCharactersIsRefused) {
    // The keys have 0, 8 and 46 characters (three times 12 plus 10), so the last two lie just
    // outside the limits of 9 and 45. Each has its own message.
    const struct {
        const char16_t* key;
        int id;
    } cases[] = {{u"", 319}, {u"Zq7#mK2p", 320}, {u"Zq7#mK2p!Xw9Zq7#mK2p!Xw9Zq7#mK2p!Xw9Zq7#mK2p!X", 321}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        TCreateKeysDialog* d = open_keys(true, c.key);
        control<TButton>(d, u"pOk")->Click();
        // mrNone means the dialog has not closed, so the user can correct the key.
        EXPECT_EQ(d->ModalResult(), mrNone);
        EXPECT_EQ(str(balloon(d).c_str()), str(emsG[c.id]));
        destroy_object(d);
    }
    // Runs after all the refusals, so a public key file left by any of them is caught.
    for (const auto& e : std::filesystem::directory_iterator(folder))
        EXPECT_NE(e.path().extension(), ".bkey");
}

TEST_F(TCreateKeysTest, AKeyThatCannotBeSavedIsToldAndLeavesNothing) {
    // A working folder that has gone takes no file, whoever runs the test.
    const std::filesystem::path gone = folder / "gone";
    std::filesystem::create_directories(gone);
    // The process enters the folder before it is removed, since a folder that is gone can no
    // longer be entered.
    std::filesystem::current_path(gone);
    std::filesystem::remove(gone);
    for (bool creation : {false, true}) {
        SCOPED_TRACE(creation);
        // Boxes from the previous round are dropped, so the count of one below belongs to this
        // round alone.
        ui_->boxes.clear();
        TCreateKeysDialog* d = open_keys(creation, CREATION);
        control<TButton>(d, u"pOk")->Click();
        EXPECT_EQ(d->ModalResult(), mrNone);
        ASSERT_EQ(ui_->boxes.size(), 1u);
        // The two choices fail with different messages: 323 for a creation key, 334 for a random
        // pair.
        EXPECT_EQ(ui_->boxes[0].text, str(emsG[creation ? 323 : 334]));
        destroy_object(d);
    }
    // Moves back to a folder that exists, so that later relative paths resolve again.
    std::filesystem::current_path(folder);
}

TEST_F(TCreateKeysTest, PicturesOfBothChoices) {
    // Called before the first form is made, so both dialogs are laid out under it.
    use_real_metrics();
    for (bool creation : {false, true}) {
        TCreateKeysDialog* d = open_keys(creation, creation ? CREATION : u"");
        // For a creation key the typed characters themselves must be on show; the random choice
        // has none, so the button's text is looked for instead.
        screenshot(d, creation ? "create_keys_creation" : "create_keys_random",
                   {u"Pick a Random Public/Private Key", u"Use a Creation Key:", creation ? CREATION : u"Create"});
        destroy_object(d);
    }
}

} // namespace
