// The main window's decrypt buttons, with the file dialog answered on its real widgets and
// the decrypt dialog answered with real keys.

#include <gtest/gtest.h>

#include "foundation/diag/message_table.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/tedit.h"
#include "platform/vcl/vcl_testing.h"
#include "records/program/settings_vars.h"
#include "tests/app/decrypt_fixture.h"
#include "tests/app/dialog_peers.h"
#include "tests/app/picker_fixture.h"
#include "tests/support/form_control.h"

namespace {

using TDecryptPickerTest = TPickerTest<TDecryptTest, TDecryptDialog>;

// A folder container picked through the file button: the dialog changes its own kind, and the
// captions are noted before the key is entered.
TEST_F(TDecryptPickerTest, AFolderContainerChosenForAFileSwitchesToAFolder) {
    write_file("docs/a.txt", CONTENT_TEXT);
    write_file("docs/sub/b.bin", "second");
    const std::string encrypted = encrypt_item('F', (folder / "docs").string(), 'S', SECRET);
    // With the source folder gone, the files read back at the end can only come from the
    // container.
    std::filesystem::remove_all(folder / "docs");
    String title;
    std::vector<String> filters;
    picker = [&](TDialogOnScreen& d) {
        title = d.Title();
        filters = d.Filters();
        d.Choose(std::filesystem::path(encrypted).u16string());
    };
    String message, caption;
    bool view_edit_shown = true;
    // Runs while DecryptFileW is still inside the dialog, so what is checked afterwards is copied
    // into locals here.
    on_dialog = [&](TDecryptDialog& d) {
        message = control<TLabel>(&d, u"pMessage")->Caption();
        caption = d.Caption();
        view_edit_shown = control<TButton>(&d, u"pViewEdit")->Visible();
        type_text(control<TEdit>(&d, u"pPassword"), SECRET);
        // Return in the key field sets off the decryption; no button is clicked in this test.
        press_key(control<TEdit>(&d, u"pPassword"), VK_RETURN);
    };
    make_main()->DecryptFileW();
    EXPECT_EQ(title, u"Choose a file to decrypt:");
    EXPECT_EQ(filters, std::vector<String>{u"Encrypted Files/Folders (*.zve)"});
    EXPECT_EQ(message, u"Switched file => folder");
    EXPECT_EQ(caption, u"Decrypt A Folder:");
    EXPECT_FALSE(view_edit_shown);
    EXPECT_EQ(read_file(folder / "docs/a.txt"), CONTENT_TEXT) << shown();
    EXPECT_EQ(read_file(folder / "docs/sub/b.bin"), "second");
    ASSERT_EQ(ui_->boxes.size(), 1u) << shown();
    // rfind with position 0 matches only at the very start, so 0 means the box text begins with
    // these words.
    EXPECT_EQ(ui_->boxes[0].text.rfind(u"The folder:\n   ", 0), 0u);
}

TEST_F(TDecryptPickerTest, APrivateKeyIsRefusedAndThePickerComesAgain) {
    make_pair("Al-1");
    const std::string encrypted = encrypt_item('f', write_file("plain.txt", CONTENT_TEXT), 'S', SECRET);
    std::filesystem::remove(folder / "plain.txt");
    String title;
    picker = [&](TDialogOnScreen& d) {
        title = d.Title();
        // pickers_seen already counts the picker on screen: at 1 the private key file is chosen
        // and refused, at 2 the real container. The title is overwritten each time, so the one
        // checked below is that of the second picker.
        d.Choose((pickers_seen == 1 ? folder / "Al-1_vkey.zve" : std::filesystem::path(encrypted)).u16string());
    };
    on_dialog = [&](TDecryptDialog& d) {
        type_text(control<TEdit>(&d, u"pPassword"), SECRET);
        press_key(control<TEdit>(&d, u"pPassword"), VK_RETURN);
    };
    // The container holds a single file though the folder button is used, and it must still
    // decrypt.
    make_main()->DecryptFolder();
    EXPECT_EQ(pickers_seen, 2);
    EXPECT_EQ(title, u"Choose a folder to decrypt: (Files without an underscore)");
    // Only the first box is the refusal; later ones are let through, so the count is a lower
    // bound.
    ASSERT_GE(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].text, str(emsG[337]));
    EXPECT_EQ(read_file(folder / "plain.txt"), CONTENT_TEXT) << shown();
}

TEST_F(TDecryptPickerTest, ACancelledPickerShowsNoDialogAndTextNeedsNoPicker) {
    int dialogs = 0;
    picker = [](TDialogOnScreen& d) { d.Cancel(); };
    on_dialog = [&](TDecryptDialog& d) {
        ++dialogs;
        // Ends the dialog's run, without which DecryptText would not come back to the test.
        d.SetModalResult(mrCancel);
    };
    TZVMainForm* main = make_main();
    main->DecryptFileW();
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(pickers_seen, 1);
    main->DecryptText();
    EXPECT_EQ(dialogs, 1);
    // Still 1 from the cancelled file picker, so the text dialog opened without one.
    EXPECT_EQ(pickers_seen, 1);
}

} // namespace
