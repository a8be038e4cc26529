// The encrypt and key-pair buttons of the main window, with the pickers answered on their
// real widgets and the dialog answered with real keys.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "app/main/later_steps.h"
#include "app/settings/settings_vars.h"
#include "foundation/diag/message_table.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/tedit.h"
#include "platform/vcl/ttimer.h"
#include "platform/vcl/vcl_testing.h"
#include "tests/app/encrypt_fixture.h"

namespace {

class TEncryptPickerTest : public TEncryptTest {
protected:
    void SetUp() override {
        TEncryptTest::SetUp();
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
        TEncryptTest::TearDown();
    }
    void watch() {
        for (TForm* f : TForm::Forms()) {
            auto* d = dynamic_cast<TEncryptDialog*>(f);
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
    std::function<void(TEncryptDialog&)> on_dialog;
    int pickers_seen = 0;
    bool left_open = false;

private:
    std::unique_ptr<TTimer> watcher_;
    TEncryptDialog* seen_ = nullptr;
    int ticks_ = 0;
};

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
        EXPECT_EQ(d.pFromName->Caption(), std::filesystem::path(file).u16string());
        type_text(d.pPassword, SECRET);
        press_key(d.pPassword, VK_RETURN);
    };
    run_encrypt_dialog(make_main(), 'f');
    EXPECT_EQ(title, u"Choose a file to encrypt:");
    EXPECT_EQ(filters, std::vector<String>{u"Any File (*)"});
    ASSERT_TRUE(std::filesystem::exists(folder / "README.zve")) << shown();
    EXPECT_EQ(read_file(decrypt((folder / "README.zve").u16string(), SECRET)), CONTENT_TEXT);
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
        type_text(d.pPassword, SECRET);
        press_key(d.pPassword, VK_RETURN);
    };
    run_encrypt_dialog(make_main(), 'F');
    ASSERT_TRUE(std::filesystem::exists(folder / "docs.zve")) << shown();
    EXPECT_EQ(history().back().action, u"FS");

    int dialogs = 0;
    picker = [](TDialogOnScreen& d) { d.Cancel(); };
    on_dialog = [&](TEncryptDialog& d) {
        ++dialogs;
        d.SetModalResult(mrCancel);
    };
    auto* d = create_form<TEncryptDialog>(nullptr, 'f');
    EXPECT_EQ(execute(d, true), 2);
    EXPECT_EQ(dialogs, 0);
}

} // namespace
