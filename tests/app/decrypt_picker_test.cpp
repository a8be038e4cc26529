// The main window's decrypt buttons, with the file dialog answered on its real widgets and
// the decrypt dialog answered with real keys.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "app/settings/settings_vars.h"
#include "foundation/diag/message_table.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/tedit.h"
#include "platform/vcl/ttimer.h"
#include "platform/vcl/vcl_testing.h"
#include "tests/app/decrypt_fixture.h"

namespace {

class TDecryptPickerTest : public TDecryptTest {
protected:
    void SetUp() override {
        TDecryptTest::SetUp();
        // The toolkit keeps the file dialog's own settings under the first configuration
        // folder it saw and writes them at exit: a folder that outlives the test.
        const std::filesystem::path config = build_folder / "qt-test-config";
        std::filesystem::create_directories(config);
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        watch_dialogs([this](TDialogOnScreen& d) {
            ++pickers_seen;
            if (picker)
                picker(d);
        });
        watcher_ = std::make_unique<TTimer>(nullptr);
        watcher_->SetInterval(10);
        watcher_->OnTimer = [this](TObject*) { watch(); };
        watcher_->SetEnabled(true);
    }
    void TearDown() override {
        watcher_.reset();
        watch_dialogs(nullptr);
        EXPECT_FALSE(left_open) << "a dialog was left open";
        TDecryptTest::TearDown();
    }
    void watch() {
        for (TForm* f : TForm::Forms()) {
            auto* d = dynamic_cast<TDecryptDialog*>(f);
            if (!d || !d->Showing() || d->ModalResult() != mrNone)
                continue;
            if (d != seen_) {
                seen_ = d;
                ticks_ = 0;
                if (on_dialog)
                    on_dialog(*d);
            } else if (++ticks_ > 300) {
                left_open = true;
                d->SetModalResult(mrCancel);
            }
        }
    }

    std::function<void(TDialogOnScreen&)> picker;
    std::function<void(TDecryptDialog&)> on_dialog;
    int pickers_seen = 0;
    bool left_open = false;

private:
    std::unique_ptr<TTimer> watcher_;
    TDecryptDialog* seen_ = nullptr;
    int ticks_ = 0;
};

TEST_F(TDecryptPickerTest, AFolderContainerChosenForAFileSwitchesToAFolder) {
    write_file("docs/a.txt", CONTENT_TEXT);
    write_file("docs/sub/b.bin", "second");
    const std::string encrypted = encrypt_item('F', (folder / "docs").string(), 'S', SECRET);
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
    on_dialog = [&](TDecryptDialog& d) {
        message = d.pMessage->Caption();
        caption = d.Caption();
        view_edit_shown = d.pViewEdit->Visible();
        type_text(d.pPassword, SECRET);
        press_key(d.pPassword, VK_RETURN);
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
    EXPECT_EQ(ui_->boxes[0].text.rfind(u"The folder:\n   ", 0), 0u);
}

TEST_F(TDecryptPickerTest, APrivateKeyIsRefusedAndThePickerComesAgain) {
    make_pair("Al-1");
    const std::string encrypted = encrypt_item('f', write_file("plain.txt", CONTENT_TEXT), 'S', SECRET);
    std::filesystem::remove(folder / "plain.txt");
    String title;
    picker = [&](TDialogOnScreen& d) {
        title = d.Title();
        d.Choose((pickers_seen == 1 ? folder / "Al-1_vkey.zve" : std::filesystem::path(encrypted)).u16string());
    };
    on_dialog = [&](TDecryptDialog& d) {
        type_text(d.pPassword, SECRET);
        press_key(d.pPassword, VK_RETURN);
    };
    make_main()->DecryptFolder();
    EXPECT_EQ(pickers_seen, 2);
    EXPECT_EQ(title, u"Choose a folder to decrypt: (Files without an underscore)");
    ASSERT_GE(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].text, str(emsG[337]));
    EXPECT_EQ(read_file(folder / "plain.txt"), CONTENT_TEXT) << shown();
}

TEST_F(TDecryptPickerTest, ACancelledPickerShowsNoDialogAndTextNeedsNoPicker) {
    int dialogs = 0;
    picker = [](TDialogOnScreen& d) { d.Cancel(); };
    on_dialog = [&](TDecryptDialog& d) {
        ++dialogs;
        d.SetModalResult(mrCancel);
    };
    TZVMainForm* main = make_main();
    main->DecryptFileW();
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(pickers_seen, 1);
    main->DecryptText();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(pickers_seen, 1);
}

} // namespace
