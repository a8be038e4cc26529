// The encrypt and key-pair buttons of the main window, with the pickers answered on their
// real widgets and the dialog answered with real keys.

#include <gtest/gtest.h>

#include "app/main/later_steps.h"
#include "foundation/diag/message_table.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/tedit.h"
#include "platform/vcl/vcl_testing.h"
#include "records/program/settings_vars.h"
#include "tests/app/dialog_peers.h"
#include "tests/app/encrypt_fixture.h"
#include "tests/app/picker_fixture.h"

namespace {

using TEncryptPickerTest = TPickerTest<TEncryptTest, TEncryptDialog>;

// Both handlers are set before run_encrypt_dialog, which calls them while it runs: first the
// picker, then the dialog. What the picker showed is stored in locals and checked afterwards.
TEST_F(TEncryptPickerTest, AFileWithoutAnExtensionIsChosenThroughAnyFileAndEncrypted) {
    ENCRYPT_type = 'S';
    const std::string file = write_file("README", CONTENT_TEXT);
    std::vector<String> filters;
    String title;
    picker = [&](TDialogOnScreen& d) {
        filters = d.Filters();
        title = d.Title();
        d.Choose(std::filesystem::path(file).u16string());
    };
    on_dialog = [&](TEncryptDialog& d) {
        // The path chosen in the picker must have reached the dialog's name box before the key is
        // typed.
        EXPECT_EQ(control<TEdit>(&d, u"pFromName")->Caption(), std::filesystem::path(file).u16string());
        type_text(control<TEdit>(&d, u"pPassword"), SECRET);
        press_key(control<TEdit>(&d, u"pPassword"), VK_RETURN);
    };
    run_encrypt_dialog(make_main(), 'f');
    EXPECT_EQ(title, u"Choose a file to encrypt:");
    EXPECT_EQ(filters, std::vector<String>{u"Any File (*)"});
    // The container's name adds .zve to the whole file name, so README becomes README.zve.
    ASSERT_TRUE(std::filesystem::exists(folder / "README.zve")) << shown();
    EXPECT_EQ(read_file(decrypt((folder / "README.zve").u16string(), SECRET)), CONTENT_TEXT);
    // The action joins the dialog's kind and the encryption type: 'f' with 'S' gives fS, and a
    // folder gives FS.
    EXPECT_EQ(history().back().action, u"fS");
    // One press of Enter encrypts once: the result box and the lost-key box, nothing else.
    EXPECT_EQ(ui_->boxes.size(), 2u) << shown();
}

TEST_F(TEncryptPickerTest, AFolderIsChosenInTheFolderPickerAndACancelledPickerShowsNoDialog) {
    ENCRYPT_type = 'S';
    write_file("docs/a.txt", CONTENT_TEXT);
    picker = [&](TDialogOnScreen& d) {
        EXPECT_EQ(d.Title(), u"Choose a folder to encrypt:");
        EXPECT_FALSE(d.NewFolderAllowed());
        d.EnterFolder((folder / "docs").u16string());
        d.PressOk();
    };
    on_dialog = [&](TEncryptDialog& d) {
        type_text(control<TEdit>(&d, u"pPassword"), SECRET);
        press_key(control<TEdit>(&d, u"pPassword"), VK_RETURN);
    };
    run_encrypt_dialog(make_main(), 'F');
    ASSERT_TRUE(std::filesystem::exists(folder / "docs.zve")) << shown();
    EXPECT_EQ(history().back().action, u"FS");

    int dialogs = 0;
    // The second half replaces both handlers, so the captures of the first half are no longer
    // used.
    picker = [](TDialogOnScreen& d) { d.Cancel(); };
    on_dialog = [&](TEncryptDialog& d) {
        ++dialogs;
        // Should the dialog appear after all, this closes it, so the test fails on the count
        // instead of waiting for an answer.
        d.SetModalResult(mrCancel);
    };
    auto* d = create_form<TEncryptDialog>(nullptr, 'f');
    // 2 is the value of mrCancel: a cancelled picker ends the run as a cancelled dialog would.
    EXPECT_EQ(execute(d, true), 2);
    EXPECT_EQ(dialogs, 0);
}

} // namespace
