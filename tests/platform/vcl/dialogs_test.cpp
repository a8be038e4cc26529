#include "tests/platform/vcl/vcl_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>

#include "platform/vcl/dialogs.h"
#include "platform/vcl/tapplication.h"
#include "platform/vcl/ttimer.h"
#include "platform/vcl/vcl_testing.h"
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

// The toolkit's settings file is read by every program of the user: a picker writes no
// folder of the user's there, neither as its history nor as the last folder.
TEST_F(TDialogTest, APickerLeavesNoFolderOfTheUsersInTheToolkitsSettings) {
    TOpenDialog dialog(nullptr);
    dialog.InitialDir = from_utf8(folder);
    watch_dialogs([&](TDialogOnScreen& d) { d.Choose(from_utf8(folder + "/picture.jpg")); });
    ASSERT_TRUE(dialog.Execute());
    const QSettings toolkit(QSettings::UserScope, QStringLiteral("QtProject"));
    EXPECT_FALSE(toolkit.contains(QStringLiteral("FileDialog/history")));
    EXPECT_FALSE(toolkit.contains(QStringLiteral("FileDialog/lastVisited")));
    EXPECT_FALSE(QFileInfo::exists(toolkit.fileName())) << toolkit.fileName().toStdString();
    // Nor in the file where the toolkit keeps them by default, whoever else wrote it.
    const QString usual =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/QtProject.conf");
    QFile file(usual);
    if (file.open(QIODevice::ReadOnly)) {
        EXPECT_FALSE(file.readAll().contains(QFileInfo(QString::fromStdString(folder)).fileName().toUtf8()));
    }
}

// Each picker opens over the program's window, and in the folder its kind was last left in.
TEST_F(TDialogTest, PickersOpenCentredOverTheWindowAndWhereTheirKindWasLastLeft) {
    auto* window = create_form<TSampleForm>(nullptr);
    window->SetBounds(500, 300, 420, 320);
    window->Show();
    Application->SetMainForm(window);
    Application->ProcessMessages();
    std::filesystem::create_directories(folder + "/sub");
    std::ofstream(folder + "/sub/a.txt") << "a";
    const TPoint middle{window->Left() + window->Width() / 2, window->Top() + window->Height() / 2};
    String shown_in;
    TRect frame;
    auto pick = [&](const std::string& path) {
        watch_dialogs([&, path](TDialogOnScreen& d) {
            shown_in = d.Folder();
            frame = d.Frame();
            if (path.empty())
                d.Cancel();
            else if (d.Component())
                d.Choose(from_utf8(path));
            else {
                d.EnterFolder(from_utf8(path));
                d.PressOk();
            }
        });
    };
    auto near_middle = [&] { // the frame's borders aside
        return std::abs((frame.Left + frame.Right) / 2 - middle.x) <= 8 &&
               std::abs((frame.Top + frame.Bottom) / 2 - middle.y) <= 8;
    };
    TOpenDialog open(nullptr);
    open.Filter = u"Text (*.txt)|*.txt";
    open.InitialDir = from_utf8(folder);
    pick(folder + "/sub/a.txt");
    ASSERT_TRUE(open.Execute());
    EXPECT_TRUE(near_middle()) << frame.Left << "," << frame.Top << " " << frame.Width() << "x" << frame.Height();

    TOpenDialog again(nullptr);
    again.Filter = open.Filter;
    pick("");
    EXPECT_FALSE(again.Execute());
    EXPECT_EQ(shown_in, from_utf8(folder + "/sub")) << "the folder of the last file of this kind";

    TSaveDialog other(nullptr);
    other.Filter = open.Filter;
    pick("");
    EXPECT_FALSE(other.Execute());
    EXPECT_NE(shown_in, from_utf8(folder + "/sub")) << "saving is another kind";

    String chosen;
    pick(folder + "/sub");
    ASSERT_TRUE(select_folder(u"Folder", u"", from_utf8(folder), true, nullptr, chosen));
    EXPECT_TRUE(near_middle()) << frame.Left << "," << frame.Top << " " << frame.Width() << "x" << frame.Height();
    pick("");
    EXPECT_FALSE(select_folder(u"Folder", u"", u"", true, nullptr, chosen));
    EXPECT_EQ(shown_in, from_utf8(folder + "/sub")) << "the folder chosen last";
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

// A Wayland compositor places a window without a parent anywhere: every dialog and box
// stands over the form it belongs to, or over the program's frontmost form.
TEST_F(TDialogTest, DialogsAndBoxesStandOverTheirOwnerOrTheFrontmostForm) {
    auto* owner = create_form<TSampleForm>(nullptr);
    owner->Show();
    auto* other = create_form<TSampleForm>(nullptr);
    other->Show();
    HWND picker_over = nullptr;
    watch_dialogs([&](TDialogOnScreen& d) {
        picker_over = d.OverForm();
        d.Cancel();
    });
    TOpenDialog picker(owner);
    EXPECT_FALSE(picker.Execute());
    EXPECT_EQ(picker_over, owner->Handle()) << "the file dialog over the form that owns it";

    auto* modal = create_form<TSampleForm>(nullptr);
    HWND box_over = nullptr;
    HWND folder_over = nullptr;
    TTimer step(nullptr);
    step.SetInterval(20);
    step.OnTimer = [&](TObject*) {
        step.SetEnabled(false);
        String chosen;
        // Neither names a window of its own.
        (void)select_folder(u"Pick:", u"", u"", false, nullptr, chosen);
        TTimer look(nullptr);
        look.SetInterval(10);
        look.OnTimer = [&](TObject*) {
            if (box_over || modal_box_text().empty())
                return;
            box_over = modal_box_over();
            (void)close_modal_dialog();
        };
        look.SetEnabled(true);
        (void)message_box(nullptr, u"Done", u"Info:", 0x40);
        modal->SetModalResult(mrOk);
    };
    watch_dialogs([&](TDialogOnScreen& d) {
        folder_over = d.OverForm();
        d.Cancel();
    });
    step.SetEnabled(true);
    EXPECT_EQ(modal->ShowModal(), mrOk);
    EXPECT_EQ(folder_over, modal->Handle()) << "the folder picker over the modal form";
    EXPECT_EQ(box_over, modal->Handle()) << "the box over the modal form";
    destroy_object(modal);
}

// A dialog that asks for its file before it opens has no window on the screen yet: its
// pickers and boxes stand over the window the user sees (the main window), not over it.
TEST_F(TDialogTest, PickersAndBoxesOfADialogNotYetShownStandOverTheShownWindow) {
    auto* main = create_form<TSampleForm>(nullptr);
    main->Show();
    Application->SetMainForm(main);
    auto* unshown = create_form<TSampleForm>(main);
    HWND picker_over = nullptr;
    watch_dialogs([&](TDialogOnScreen& d) {
        picker_over = d.OverForm();
        d.Cancel();
    });
    TOpenDialog picker(unshown);
    EXPECT_FALSE(picker.Execute());
    EXPECT_EQ(picker_over, main->Handle());

    HWND box_over = nullptr;
    TTimer look(nullptr);
    look.SetInterval(10);
    look.OnTimer = [&](TObject*) {
        if (box_over || modal_box_text().empty())
            return;
        box_over = modal_box_over();
        (void)close_modal_dialog();
    };
    look.SetEnabled(true);
    (void)message_box(unshown->Handle(), u"No private keys", u"Info:", 0x40);
    EXPECT_EQ(box_over, main->Handle());
    Application->SetMainForm(nullptr);
}

// A box opens in the middle of its window, or of the screen when no window of the program is
// on it (the desktop would otherwise put it in a corner).
TEST_F(TDialogTest, BoxesOpenCentredOverTheirWindowOrTheScreen) {
    auto* window = create_form<TSampleForm>(nullptr);
    window->SetBounds(40, 60, 500, 400);
    window->Show();
    Application->ProcessMessages();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    struct TCase {
        const char* what;
        HWND owner;
        QPoint middle;
    };
    const TCase cases[] = {
        {"over its window", window->Handle(), {40 + 250, 60 + 200}},
        {"no window shown", nullptr, screen.center()},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.owner)
            window->Hide();
        TRect frame;
        TTimer look(nullptr);
        look.SetInterval(10);
        look.OnTimer = [&](TObject*) {
            if (frame.Width() > 0 || modal_box_text().empty())
                return;
            frame = modal_box_frame();
            (void)close_modal_dialog();
        };
        look.SetEnabled(true);
        (void)message_box(c.owner, u"The password given does not match\nwhat was typed the first time.", u"Info:",
                          0x40);
        ASSERT_GT(frame.Width(), 0);
        EXPECT_NEAR((frame.Left + frame.Right) / 2, c.middle.x(), 8) << frame.Left << "," << frame.Top;
        EXPECT_NEAR((frame.Top + frame.Bottom) / 2, c.middle.y(), 8) << frame.Left << "," << frame.Top;
    }
}

} // namespace
