// View/Edit from the decrypt dialog: the item goes into a new work folder and to the
// viewer, the container stays whatever the boxes say, and a file handed to the program at
// start goes there by itself.

#include <gtest/gtest.h>

#include <memory>

#include "app/encrypt/creation_key.h"
#include "app/main/later_steps.h"
#include "app/main/main_globals.h"
#include "crypto/keys/stored_keys.h"
#include "platform/vcl/tedit.h"
#include "platform/vcl/ttimer.h"
#include "platform/vcl/vcl_testing.h"
#include "records/program/settings_vars.h"
#include "tests/app/decrypt_fixture.h"
#include "tests/app/dialog_peers.h"
#include "tests/support/form_control.h"

namespace {

class TViewEditTest : public TDecryptTest {
protected:
    struct TSeen {
        int runs = 0;
        std::filesystem::path copy;
        std::string bytes;
        std::u16string encrypted, original, history_key;
        char type = 0;
        // These start as the opposite of what the start file test expects, so a viewer that never
        // ran cannot satisfy it.
        bool ok_shown = true, erase_shown = true, view_default = false;
    };
    // A viewer that notes what it was given, removes the work folder and answers `answer`.
    void viewer(char answer) {
        // The answer is captured by value because the seam is called long after viewer() has
        // returned. The record and on_view are reached through the fixture, so on_view may be set
        // before or after this call.
        view_edit_seam = [this, answer](TDecryptDialog& d, TString& encrypted) {
            ++seen.runs;
            // At this moment the dialog's path field names the decrypted copy, not the container;
            // the container comes in as the second argument.
            seen.copy = std::filesystem::path(str(TDialogPeer::from_path(d)));
            seen.bytes = read_file(seen.copy);
            seen.encrypted = str(encrypted);
            seen.original = str(ORIGINAL_path);
            seen.history_key = str(TDialogPeer::history_key(d));
            seen.type = TDialogPeer::enc_type(d);
            seen.ok_shown = control<TButton>(&d, u"pOk")->Visible();
            seen.erase_shown = control<TCheckBox>(&d, u"pEraseOriginal")->Visible();
            seen.view_default = control<TButton>(&d, u"pViewEdit")->Default();
            // Called while the work folder still exists, so a test can read files from it that are
            // gone once the seam returns.
            if (on_view)
                on_view(d);
            std::filesystem::remove_all(seen.copy.parent_path());
            // The dialog acts on this letter: 'Y' closes it with mrOk, while 'T', 'O' and 't'
            // leave it open with mrNone.
            return answer;
        };
    }
    TSeen seen;
    std::function<void(TDecryptDialog&)> on_view;
};

TEST_F(TViewEditTest, TheItemGoesIntoANewWorkFolderAndTheContainerStaysWhateverTheBoxesSay) {
    const std::string source = write_file("docs/report.txt", CONTENT_TEXT);
    const std::string encrypted = encrypt_item('f', source, 'S', SECRET);
    const std::string bytes = read_file(encrypted);
    viewer('Y');
    TDecryptDialog* d = open_decrypt('f', encrypted);
    EXPECT_TRUE(control<TButton>(d, u"pViewEdit")->Visible());
    // Both boxes are ticked on purpose: the copy must still land away from the source's folder,
    // and the container must keep its bytes.
    control<TCheckBox>(d, u"pOriginal")->SetChecked(true);
    control<TCheckBox>(d, u"pEraseOriginal")->SetChecked(true);
    type_decrypt_key(d, SECRET);
    control<TButton>(d, u"pViewEdit")->Click();
    ASSERT_EQ(seen.runs, 1) << to_utf8(balloon(d)) << to_utf8(control<TLabel>(d, u"pMessage")->Caption());
    EXPECT_EQ(d->ModalResult(), mrOk);
    EXPECT_EQ(seen.bytes, CONTENT_TEXT);
    EXPECT_EQ(seen.copy.filename(), "report.txt");
    // The copy lies neither beside the container nor beside the source, which shows that a folder
    // of its own was used.
    EXPECT_NE(seen.copy.parent_path(), std::filesystem::path(encrypted).parent_path());
    EXPECT_NE(seen.copy.parent_path(), std::filesystem::path(source).parent_path());
    EXPECT_EQ(seen.encrypted, std::filesystem::path(encrypted).u16string());
    EXPECT_EQ(seen.original, std::filesystem::path(source).u16string());
    EXPECT_EQ(seen.type, 'S');
    // The key is kept only enciphered under the master password.
    EXPECT_NE(seen.history_key, SECRET);
    // Deciphering gives the typed key back, so what is kept can serve to encrypt the edited file
    // again.
    EXPECT_EQ(deciphered(seen.history_key), SECRET);
    EXPECT_EQ(read_file(encrypted), bytes);
    EXPECT_TRUE(ui_->boxes.empty()) << shown();
    destroy_object(d);
}

TEST_F(TViewEditTest, TheViewersAnswerIsTold) {
    const struct {
        char answer;
        std::u16string told;
    } cases[] = {{'T', u"The view/edit window has been closed because it was open too long."},
                 // The box that told why the copy was not opened is not repeated, nor a letter added.
                 {'O', u""},
                 {'t', u"The view/edit window was open too long, and it could not be closed: close it yourself."}};
    // One container serves all three cases, since View/Edit leaves it in place.
    const std::string encrypted = encrypt_item('f', write_file("plain.txt", CONTENT_TEXT), 'S', SECRET);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        viewer(c.answer);
        TDecryptDialog* d = open_decrypt('f', encrypted);
        type_decrypt_key(d, SECRET);
        control<TButton>(d, u"pViewEdit")->Click();
        EXPECT_EQ(d->ModalResult(), mrNone);
        EXPECT_EQ(str(control<TLabel>(d, u"pMessage")->Caption().c_str()), c.told);
        destroy_object(d);
    }
}

TEST_F(TViewEditTest, AFailedDecryptionLeavesNoWorkFolder) {
    const std::string encrypted = encrypt_item('f', write_file("plain.txt", CONTENT_TEXT), 'S', SECRET);
    viewer('Y');
    TDecryptDialog* d = open_decrypt('f', encrypted);
    type_decrypt_key(d, u"Wrong-key-42");
    control<TButton>(d, u"pViewEdit")->Click();
    EXPECT_EQ(seen.runs, 0);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(str(TDialogPeer::out_folder(*d)))));
    EXPECT_EQ(d->ModalResult(), mrNone);
    destroy_object(d);
}

TEST_F(TViewEditTest, AKeyThatCannotBeEncipheredIsNeverKeptAndTheFileIsNotOpened) {
    const std::string encrypted = encrypt_item('f', write_file("plain.txt", CONTENT_TEXT), 'S', SECRET);
    viewer('Y');
    TDecryptDialog* d = open_decrypt('f', encrypted);
    type_decrypt_key(d, SECRET);
    // No cipher can be keyed with an empty master password.
    master_pW = u"";
    // The master password is emptied only after the item was made and the key typed, so the click
    // is the first step that has to do without it.
    control<TButton>(d, u"pViewEdit")->Click();
    EXPECT_EQ(seen.runs, 0);
    EXPECT_EQ(d->ModalResult(), mrNone);
    ASSERT_EQ(ui_->boxes.size(), 1u) << shown();
    EXPECT_NE(ui_->boxes[0].text.find(u"not opened for View/Edit"), std::u16string::npos) << shown();
    EXPECT_TRUE(TDialogPeer::history_key(*d).IsEmpty());
    EXPECT_TRUE(PW_bkey.IsEmpty());
    EXPECT_TRUE(OPEN_file.IsEmpty());
    // Refused before anything was decrypted: no clear copy anywhere.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(str(TDialogPeer::out_folder(*d)))));
    destroy_object(d);
}

// For a creation key the dialog hands over the path of a public key file instead of an enciphered
// key, and reports the type as 'A' although the item was made with 'C'.
TEST_F(TViewEditTest, ACreationKeyLeavesItsPublicKeyForTheReEncryptionAndNothingOfItself) {
    const std::string encrypted = encrypt_item('f', write_file("plain.txt", CONTENT_TEXT), 'C', CREATION);
    std::string public_key;
    on_view = [&](TDecryptDialog& d) {
        public_key = read_file(std::filesystem::path(str(TDialogPeer::history_key(d))));
    };
    viewer('Y');
    TDecryptDialog* d = open_decrypt('f', encrypted);
    type_decrypt_key(d, CREATION);
    control<TButton>(d, u"pViewEdit")->Click();
    ASSERT_EQ(seen.runs, 1) << to_utf8(balloon(d)) << to_utf8(control<TLabel>(d, u"pMessage")->Caption());
    EXPECT_EQ(seen.type, 'A');
    EXPECT_EQ(seen.bytes, CONTENT_TEXT);
    EXPECT_EQ(std::filesystem::path(seen.history_key).parent_path(), seen.copy.parent_path());
    EXPECT_EQ(std::filesystem::path(seen.history_key).extension(), ".bkey");
    TCreationPublicKey expected;
    TString error;
    ASSERT_TRUE(expected.Make(TString(CREATION), error));
    // Making the public key a second time from the same creation key gives the same bytes, so a
    // byte comparison proves which key the file belongs to.
    EXPECT_EQ(public_key, read_file(std::filesystem::path(str(expected.Path()))));
    EXPECT_EQ(seen.history_key.find(CREATION), std::u16string::npos);
    destroy_object(d);
}

TEST_F(TViewEditTest, AStartFileGoesToViewEditByItselfAndIsKept) {
    use_real_metrics();
    make_pair("Al-1");
    const std::string encrypted = encrypt_item('f', write_file("plain.txt", CONTENT_TEXT), 'A', u"Al-1");
    const std::string bytes = read_file(encrypted);
    // The main window reads the settings as it is made.
    TZVMainForm* main = make_main();
    // Set after make_main, as reading the settings could replace a value set earlier. The true
    // value must survive the run, though the dialog shows its own box unchecked.
    OVER_write_zve = true;
    file_to_opeN = std::filesystem::path(encrypted).u16string().c_str();
    viewer('Y');
    on_view = [&](TDecryptDialog& d) { screenshot(&d, "decrypt_start_file", {u"Decrypt A File:", u"View/Edit"}); };
    // Nothing may keep the modal run open for ever.
    TTimer guard(nullptr);
    guard.SetInterval(5000);
    // If View/Edit does not start by itself, the timer cancels each open decrypt dialog after five
    // seconds; the run then returns and the check of seen.runs fails instead of the test hanging.
    guard.OnTimer = [](TObject*) {
        for (TForm* f : TForm::Forms())
            if (auto* d = dynamic_cast<TDecryptDialog*>(f))
                d->SetModalResult(mrCancel);
    };
    guard.SetEnabled(true);
    // No button is clicked and no key typed: file_to_opeN alone has to lead the dialog to the
    // viewer.
    run_decrypt_dialog(main, 'f');
    ASSERT_EQ(seen.runs, 1) << shown();
    EXPECT_FALSE(seen.ok_shown);
    EXPECT_FALSE(seen.erase_shown);
    EXPECT_TRUE(seen.view_default);
    EXPECT_EQ(seen.bytes, CONTENT_TEXT);
    // For an item under a stored public key the history holds just that key's file name, so there
    // is no secret to encipher.
    EXPECT_EQ(seen.history_key, u"Al-1.bkey");
    EXPECT_EQ(read_file(encrypted), bytes);
    EXPECT_TRUE(OVER_write_zve) << "the start file's unchecked box is not the user's setting";
}

} // namespace

namespace {

// The start file is a folder container, so the dialog switches kind and waits for the user: OK is
// shown, View/Edit is hidden and nothing runs by itself.
TEST_F(TViewEditTest, AStartFolderIsDecryptedAsTheButtonsWould) {
    write_file("docs/a.txt", CONTENT_TEXT);
    const std::string encrypted = encrypt_item('F', (folder / "docs").string(), 'S', SECRET);
    file_to_opeN = std::filesystem::path(encrypted).u16string().c_str();
    viewer('Y');
    TDecryptDialog* d = open_decrypt('f', encrypted);
    // Gives an automatic start that is still pending its chance to happen, so that zero runs below
    // means none was coming.
    Application->ProcessMessages();
    EXPECT_EQ(control<TLabel>(d, u"pMessage")->Caption(), u"Switched file => folder");
    EXPECT_TRUE(control<TButton>(d, u"pOk")->Visible());
    EXPECT_FALSE(control<TButton>(d, u"pViewEdit")->Visible());
    EXPECT_EQ(seen.runs, 0);
    EXPECT_EQ(d->ModalResult(), mrNone);
    destroy_object(d);
}

} // namespace
