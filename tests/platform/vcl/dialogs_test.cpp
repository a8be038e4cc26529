#include "tests/platform/vcl/vcl_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/vcl/dialogs.h"
#include "platform/vcl/ttimer.h"
#include "tests/support/work_folder.h"

namespace {

class TDialogTest : public TVclTest {
protected:
    void SetUp() override {
        TVclTest::SetUp();
        folder = make_work_folder("fdialogs-vcl").string();
        std::ofstream(folder + "/picture.jpg") << "x";
        // A dialog or box that a faulty run leaves up is closed, and the test fails.
        guard_ = std::make_unique<TTimer>(nullptr);
        guard_->SetInterval(3000);
        guard_->OnTimer = [this](TObject*) { guard_fired_ |= close_modal_dialog(); };
    }
    void TearDown() override {
        guard_.reset();
        EXPECT_FALSE(guard_fired_) << "a dialog was left open";
        watch_dialogs(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
        TVclTest::TearDown();
    }
    std::string folder;

private:
    std::unique_ptr<TTimer> guard_;
    bool guard_fired_ = false;
};

TEST_F(TDialogTest, FiltersAreListedAsPairsAndTheChosenTypeComesBack) {
    TOpenDialog dialog(nullptr);
    dialog.Filter = u"Text (*.txt)|*.txt|Pictures|*.bmp;*.jpg|Encrypted (*.ZVE)|*.zve|Any File (*.*)|*.*";
    dialog.FilterIndex = 2;
    dialog.InitialDir = from_utf8(folder);
    dialog.Options = ofFileMustExist;
    std::vector<String> listed;
    int shown_index = 0;
    watch_dialogs([&](TDialogOnScreen& d) {
        EXPECT_EQ(d.Component(), &dialog);
        listed = d.Filters();
        shown_index = d.FilterIndex();
        d.Choose(from_utf8(folder + "/picture.jpg"));
    });
    ASSERT_TRUE(dialog.Execute());
    // "*.*" would match only names with a dot; every file is "*".
    EXPECT_EQ(listed,
              (std::vector<String>{u"Text (*.txt)", u"Pictures (*.bmp *.jpg)", u"Encrypted (*.ZVE)", u"Any File (*)"}));
    EXPECT_EQ(shown_index, 2);
    EXPECT_EQ(dialog.FileName, from_utf8(folder + "/picture.jpg"));
    EXPECT_EQ(dialog.FilterIndex, 2);
    EXPECT_FALSE(dialog.Running());
}

TEST_F(TDialogTest, APostedCloseEndsTheRunAtTheNextTurnOnly) {
    TOpenDialog dialog(nullptr);
    dialog.PostClose(); // not running: nothing to close, nothing left pending
    bool still_running = false;
    watch_dialogs([&](TDialogOnScreen&) {
        dialog.PostClose();
        still_running = dialog.Running();
    });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_TRUE(still_running);

    // The earlier posts are spent: the next run waits for its own answer.
    watch_dialogs([&](TDialogOnScreen& d) { d.Choose(from_utf8(folder + "/picture.jpg")); });
    EXPECT_TRUE(dialog.Execute());
}

TEST_F(TDialogTest, APostedCloseAlsoEndsABoxTheDialogPutUp) {
    TOpenDialog dialog(nullptr);
    dialog.Options = ofFileMustExist;
    watch_dialogs([&](TDialogOnScreen& d) {
        dialog.PostClose();
        d.Choose(from_utf8(folder + "/missing.jpg")); // "file not found" until the close comes
    });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(dialog.FileName, u"");
}

TEST_F(TDialogTest, AComponentDeletedDuringItsRunIsNotTouchedAfterwards) {
    auto* owner = new TComponent(nullptr);
    auto* dialog = new TOpenDialog(owner);
    watch_dialogs([&](TDialogOnScreen& d) {
        destroy_object(owner); // takes the dialog component with it
        d.Cancel();
    });
    EXPECT_FALSE(dialog->Execute());
    EXPECT_FALSE(object_alive(dialog));
}

TEST_F(TDialogTest, ABoxOverAWindowThatGoesAnswersAsItsCloseBox) {
    auto* form = create_form<TSampleForm>(nullptr);
    form->Show();
    // A timer of the program closes the window while its question is up.
    TTimer closer(nullptr);
    closer.SetInterval(20);
    closer.OnTimer = [&](TObject*) {
        closer.SetEnabled(false);
        destroy_object(form);
    };
    closer.SetEnabled(true);
    EXPECT_EQ(message_box(form->Handle(), u"Replace it?", u"Question:", 0x21), 2);
    EXPECT_TRUE(TForm::Forms().empty());
}

} // namespace
