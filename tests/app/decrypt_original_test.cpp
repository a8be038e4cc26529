// "Save to the Original Folder": the folder the container names, told apart from the
// container's own folder by the file system, asked about with the whole folder shown, and
// refused when it is not on this computer or lies in a hidden folder.

#include <gtest/gtest.h>

#include "forms/ui/vcl_ui_service.h"
#include "foundation/diag/message_table.h"
#include "platform/vcl/tedit.h"
#include "platform/vcl/vcl_testing.h"
#include "records/program/settings_vars.h"
#include "tests/app/decrypt_fixture.h"
#include "tests/app/dialog_peers.h"
#include "tests/support/form_control.h"

namespace {

class TOriginalFolderTest : public TDecryptTest {
protected:
    // docs/report.txt encrypted by the dialog (with the key or the public key "Al-1"), the
    // container moved into `to` (empty: left beside it) and the source removed.
    std::string container(char method, const std::string& to) {
        const std::string source = write_file("docs/report.txt", CONTENT_TEXT);
        std::string made = encrypt_item('f', source, method, method == 'S' ? SECRET : u"Al-1");
        std::filesystem::remove(source);
        if (to.empty())
            return made;
        std::filesystem::create_directories(folder / to);
        const std::filesystem::path moved = folder / to / std::filesystem::path(made).filename();
        std::filesystem::rename(made, moved);
        return moved.string();
    }
    TDecryptDialog* open_original(char method, const std::string& item) {
        TDecryptDialog* d = open_decrypt('f', item);
        control<TCheckBox>(d, u"pOriginal")->SetChecked(true);
        if (method == 'S')
            type_decrypt_key(d, SECRET);
        return d;
    }
};

TEST_F(TOriginalFolderTest, TheContainersOwnFolderReachedThroughALinkDecryptsWithoutAQuestion) {
    const std::string item = container('S', "");
    std::filesystem::create_directory_symlink(folder / "docs", folder / "alias");
    TDecryptDialog* d = open_original('S', (folder / "alias" / std::filesystem::path(item).filename()).string());
    press_ok(d);
    EXPECT_EQ(balloon(d), String());
    ASSERT_EQ(d->ModalResult(), mrOk) << to_utf8(control<TLabel>(d, u"pMessage")->Caption());
    EXPECT_EQ(read_file(folder / "docs/report.txt"), CONTENT_TEXT);
    EXPECT_EQ(control<TCheckBox>(d, u"pOriginal")->Caption(), u"Save to the Original Folder");
    destroy_object(d);
}

// The question names the whole folder before anything is written there; No, the default,
// writes nothing, Yes decrypts into it at once.
TEST_F(TOriginalFolderTest, AnotherFolderIsAskedAboutWithTheWholeFolderAndNoWritesNothing) {
    make_pair("Al-1");
    for (char method : {'S', 'A'}) {
        SCOPED_TRACE(method);
        const std::string item = container(method, "moved");
        TDecryptDialog* d = open_original(method, item);
        const std::vector<std::string> before = files_below(folder);
        ui_->boxes.clear();
        ui_->answers = {mb::IDNO};
        press_ok(d);
        ASSERT_EQ(ui_->boxes.size(), 1u);
        EXPECT_EQ(ui_->boxes[0].title, u"Save to the Original Folder:");
        EXPECT_EQ(ui_->boxes[0].text, str(emsG[394]) + u"\n\n   " + (folder / "docs").u16string());
        EXPECT_NE(ui_->boxes[0].type & mb::DEFBUTTON2, 0u) << "No is the default";
        EXPECT_EQ(str(control<TCheckBox>(d, u"pOriginal")->Caption().c_str()),
                  u"Save to the Original Folder: " + (folder / "docs").u16string());
        EXPECT_EQ(d->ModalResult(), mrNone);
        EXPECT_EQ(files_below(folder), before);
        EXPECT_FALSE(TDialogPeer::original_ok(*d));

        ui_->boxes.clear();
        ui_->answers = {mb::IDYES};
        press_ok(d);
        ASSERT_EQ(d->ModalResult(), mrOk) << to_utf8(balloon(d));
        EXPECT_EQ(read_file(folder / "docs/report.txt"), CONTENT_TEXT);
        EXPECT_FALSE(std::filesystem::exists(folder / "moved/report.txt"));
        EXPECT_EQ(str(TDialogPeer::from_path(*d)), (folder / "docs/report.txt").u16string());
        destroy_object(d);
        std::filesystem::remove(folder / "docs/report.txt");
        std::filesystem::remove(item);
    }
}

// The question as the user sees it: the real box over the real dialog.
TEST_F(TOriginalFolderTest, PictureOfTheQuestion) {
    use_real_metrics();
    const std::string item = container('S', "moved");
    std::unique_ptr<TUiService> scripted = set_ui_service(nullptr);
    install_vcl_ui_service();
    struct TBack {
        std::unique_ptr<TUiService>& service;
        ~TBack() { (void)set_ui_service(std::move(service)); }
    } back{scripted};
    TDecryptDialog* d = open_original('S', item);
    const std::vector<std::string> before = files_below(folder);
    TBoxAnswers boxes({{mb::IDNO, (build_folder / "decrypt_original_folder_box.png").string()}});
    press_ok(d);
    ASSERT_EQ(boxes.seen().size(), 1u);
    EXPECT_EQ(boxes.seen()[0].title, u"Save to the Original Folder:");
    EXPECT_NE(boxes.seen()[0].text.find((folder / "docs").u16string()), String::npos);
    EXPECT_EQ(files_below(folder), before);
    EXPECT_EQ(d->ModalResult(), mrNone);
    destroy_object(d);
}

// A container that names a hidden folder (where programs keep their settings and what
// they start at login) is refused outright, whichever key opens it.
TEST_F(TOriginalFolderTest, AFolderThroughADotFolderIsRefusedAndNothingIsWritten) {
    make_pair("Al-1");
    struct TCase {
        const char* stored_in; // the folder of the encrypted source, below the test folder
        const char* shown;     // what the refusal names
    };
    const TCase cases[] = {{".config/autostart", ".config/autostart"}, {".ssh", ".ssh"}};
    for (const TCase& c : cases)
        for (char method : {'S', 'A'}) {
            SCOPED_TRACE(std::string(c.stored_in) + " " + method);
            const std::string source = write_file(std::string(c.stored_in) + "/report.txt", CONTENT_TEXT);
            const std::string made = encrypt_item('f', source, method, method == 'S' ? SECRET : u"Al-1");
            std::filesystem::remove(source);
            std::filesystem::create_directories(folder / "moved");
            const std::filesystem::path item = folder / "moved" / std::filesystem::path(made).filename();
            std::filesystem::rename(made, item);
            TDecryptDialog* d = open_original(method, item.string());
            const std::vector<std::string> before = files_below(folder);
            ui_->boxes.clear();
            press_ok(d);
            EXPECT_TRUE(ui_->boxes.empty()) << "refused, not asked";
            EXPECT_EQ(str(balloon(d).c_str()),
                      u"The original folder:\n   " + (folder / c.shown).u16string() +
                          u"\nis a hidden folder, or lies in one, where programs keep their settings."
                          u"\nNothing is decrypted there. Choose another place to save to.");
            EXPECT_EQ(d->ModalResult(), mrNone);
            EXPECT_EQ(files_below(folder), before);
            destroy_object(d);
            std::filesystem::remove(item);
        }
}

TEST_F(TOriginalFolderTest, AFolderThatIsNotOnThisComputerIsRefusedAndNothingIsWritten) {
    make_pair("Al-1");
    for (char method : {'S', 'A'}) {
        SCOPED_TRACE(method);
        const std::string item = container(method, "moved");
        std::filesystem::remove_all(folder / "docs");
        TDecryptDialog* d = open_original(method, item);
        const std::vector<std::string> before = files_below(folder);
        press_ok(d);
        EXPECT_EQ(str(balloon(d).c_str()), u"The original folder:\n   " + (folder / "docs").u16string() +
                                               u"\ndoes not exist on this computer.\nChoose another place to save to.");
        EXPECT_EQ(d->ModalResult(), mrNone);
        EXPECT_EQ(files_below(folder), before);
        EXPECT_FALSE(std::filesystem::exists(folder / "docs"));
        destroy_object(d);
        std::filesystem::remove(item);
    }
}

// A container made on a system whose folders end in a backslash names its folder so; the folder
// is told as it was stored, and it is none of this computer's.
TEST_F(TOriginalFolderTest, AFolderStoredWithBackslashesIsToldAsStored) {
    const std::string source = write_file("C:\\docs\\report.txt", CONTENT_TEXT);
    const std::string item = encrypt_item('f', source, 'S', SECRET);
    std::filesystem::remove(source);
    TDecryptDialog* d = open_original('S', item);
    const std::vector<std::string> before = files_below(folder);
    press_ok(d);
    EXPECT_EQ(str(balloon(d).c_str()), u"The original folder:\n   " + (folder / "C:\\docs").u16string() +
                                           u"\ndoes not exist on this computer.\nChoose another place to save to.");
    EXPECT_EQ(d->ModalResult(), mrNone);
    EXPECT_EQ(files_below(folder), before);
    destroy_object(d);
}

TEST_F(TOriginalFolderTest, ChoosingAnotherItemAsksAgain) {
    const std::string first = container('S', "moved");
    TDecryptDialog* d = open_original('S', first);
    ui_->answers = {mb::IDNO};
    press_ok(d);
    EXPECT_EQ(str(control<TCheckBox>(d, u"pOriginal")->Caption().c_str()),
              u"Save to the Original Folder: " + (folder / "docs").u16string());
    // The user's Browse button: the picker, then the item shown.
    ASSERT_TRUE(pick(
        [d] {
            control<TButton>(d, u"pBrowse")->Click();
            return 1;
        },
        first));
    EXPECT_FALSE(TDialogPeer::original_ok(*d));
    EXPECT_EQ(control<TCheckBox>(d, u"pOriginal")->Caption(), u"Save to the Original Folder");
    destroy_object(d);
}

} // namespace
