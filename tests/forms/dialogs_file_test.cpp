/*
 * Checks the file choosers: the filter text, the timeout in minutes, and what the open, save and
 * folder dialogs show and give back. A dialog test queues its steps with script() and then makes a
 * call that does not return until the dialog is closed; the fixture's watcher runs the next step
 * from inside that call. The steps must therefore be queued first. Once the call returns, the test
 * looks at its result, at the caller's path and, in some tests, at the current folder.
 */
#include "tests/forms/dialogs_fixture.h"

#include "forms/dialogs/file_dialogs.h"
#include "forms/dialogs/open_file.h"
#include "foundation/text/tstring.h"
#include "platform/os/file_ops.h"
#include "platform/vcl/vcl_testing.h"

namespace {

using TFileDialogTest = TDialogsTest;

TEST_F(TFileDialogTest, GetFilterFindsTheEntryThatNamesTheExtensionOrAddsOne) {
    struct Case {
        const char16_t* filter;
        const char16_t* extension;
        const char16_t* result; // null: no filter
        // Counted from 1. The loop sets 7 beforehand, so a case that expects 7 says the index was
        // left untouched. In the case with two pairs, Text and Data Files, the second names PHF
        // and the index becomes 2.
        int index;
    };
    const Case cases[] = {
        {u"Encrypted Files/Folders (*.zve)|*.zve|", u"", u"Encrypted Files/Folders (*.zve)|*.zve|", 1},
        {u"Data Files (*.PHF)|*.PHF", u"PHF", u"Data Files (*.PHF)|*.PHF", 1},
        {u"Text (*.txt)|*.txt|Data Files (*.PHF)|*.PHF|", u"PHF", u"Text (*.txt)|*.txt|Data Files (*.PHF)|*.PHF|", 2},
        {nullptr, u"txt", u"TXT File (*.TXT)|*.txt|", 1},
        {u"Text (*.txt)|*.txt|", u"zve", u"Text (*.txt)|*.txt|ZVE File (*.ZVE)|*.zve|", 1},
        // Only a match after the first character counts.
        {u"*.zve|", u"zve", u"*.zve|ZVE File (*.ZVE)|*.zve|", 1},
        {u"All files|*|", u"", nullptr, 7},
        {nullptr, nullptr, nullptr, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(to_utf8(c.filter ? c.filter : u"(null)"));
        // The boxes add up from case to case; without this the last case would find two texts
        // where it expects one.
        ui_->boxes.clear();
        TString out;
        int index = 7;
        const char16_t* got = get_filter(c.filter, c.extension, out, index);
        if (!c.result) {
            EXPECT_EQ(got, nullptr);
            EXPECT_EQ(ui_->texts(), std::vector<std::u16string>{u"No file types"});
        } else {
            ASSERT_NE(got, nullptr);
            EXPECT_EQ(std::u16string(got), c.result);
            EXPECT_TRUE(ui_->boxes.empty());
        }
        EXPECT_EQ(index, c.index);
    }
}

// A minute count becomes t x 60000 ms, so 21 gives 1260000; zero and below mean no timeout and no
// timer at all.
TEST_F(TFileDialogTest, TheOpenDialogCountsMinutesAtEveryTimeOut) {
    const struct {
        int t;
        int ms;
    } cases[] = {{0, 0}, {-3, 0}, {1, 60000}, {5, 300000}, {20, 1200000}, {21, 1260000}, {30, 1800000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        TOpenFile dialog(nullptr, c.t);
        EXPECT_EQ(dialog.ClassName(), u"TOpenFile");
        EXPECT_EQ(dialog.TimeoutMs(), c.ms);
        if (c.ms == 0) {
            EXPECT_EQ(dialog.CloseTimer(), nullptr);
        } else {
            ASSERT_NE(dialog.CloseTimer(), nullptr);
            EXPECT_EQ(dialog.CloseTimer()->Owner(), &dialog);
            EXPECT_EQ(dialog.CloseTimer()->Interval(), static_cast<unsigned>(c.ms));
            EXPECT_TRUE(dialog.CloseTimer()->Enabled());
        }
    }
    // 100000 minutes would be 6000000000 ms, more than an int holds, so the result stops at
    // INT_MAX.
    EXPECT_EQ(open_file_timeout_ms(100000), INT_MAX);
}

TEST_F(TFileDialogTest, OpenShowsTheFilterAndGivesTheChosenFileLeavingTheCurrentFolder) {
    const std::string zve = make_file("in/secret.zve");
    make_file("in/notes.txt");
    const std::string elsewhere = make_test_folder("elsewhere");
    const std::string start = make_test_folder("start");
    // Differs both from the folder the dialog opens in and from the one the step changes to, so
    // the check after the call can tell a restored folder from one left behind.
    ASSERT_TRUE(plat::os::change_folder(start));
    script({[&](TDialogOnScreen& d) {
        auto* file = dynamic_cast<TOpenFile*>(d.Component());
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->TimeoutMs(), 300000);
        EXPECT_FALSE(d.Saving());
        EXPECT_EQ(d.Title(), u"Choose a file to decrypt");
        EXPECT_EQ(d.Folder(), u16((root / "in").string()));
        EXPECT_EQ(d.Filters(), (std::vector<String>{u"Text files (*.txt)", u"Encrypted Files/Folders (*.zve)"}));
        // Both entries are offered, but the extension zve is named by the second, so that one is
        // preselected.
        EXPECT_EQ(d.FilterIndex(), 2);
        // Whatever the dialog does to the current folder is undone afterwards.
        ASSERT_TRUE(plat::os::change_folder(elsewhere));
        d.Choose(u16(zve));
    }});
    TString path(u"old.zve");
    EXPECT_TRUE(open_dialog(path, nullptr, u"Choose a file to decrypt",
                            u"Text files (*.txt)|*.txt|Encrypted Files/Folders (*.zve)|*.zve|",
                            u16((root / "in").string()).c_str(), u"zve", 5));
    EXPECT_EQ(str(path), u16(zve));
    EXPECT_EQ(plat::os::current_folder(), start);
    EXPECT_EQ(dialogs_seen, 1);
    EXPECT_TRUE(idle.empty());
}

TEST_F(TFileDialogTest, CancelLeavesThePathAsItWas) {
    script({[](TDialogOnScreen& d) { d.Cancel(); }});
    TString path(u"kept.txt");
    EXPECT_FALSE(open_dialog(path, nullptr, u"Open", nullptr, u16(root.string()).c_str(), u"txt", 0));
    EXPECT_EQ(str(path), u"kept.txt");
    EXPECT_EQ(dialogs_seen, 1);
}

TEST_F(TFileDialogTest, AnUnansweredDialogClosesByItsTimerAndCountsAsIdle) {
    script({[](TDialogOnScreen& d) {
        auto* file = dynamic_cast<TOpenFile*>(d.Component());
        ASSERT_NE(file, nullptr);
        // 30 x 60000. Read before the interval is shortened, since afterwards the timer no longer
        // shows the length that was asked for.
        ASSERT_EQ(file->CloseTimer()->Interval(), 1800000u);
        // Half an hour is too long to wait for: the same timer, due at once.
        file->CloseTimer()->SetInterval(10);
    }});
    TString path(u"kept.zve");
    EXPECT_FALSE(
        open_dialog(path, nullptr, u"Open", u"Encrypted (*.zve)|*.zve|", u16(root.string()).c_str(), u"zve", 30));
    EXPECT_EQ(str(path), u"kept.zve");
    ASSERT_FALSE(idle.empty());
    // The full half hour is handed over although the timer ran for only 10 ms: the idle time comes
    // from the minutes asked for, not from the timer's interval.
    EXPECT_EQ(idle.front(), 1800000);
    // The guard's cancel would also give false and leave the path alone, so this check shows that
    // the dialog's own timer closed it.
    EXPECT_FALSE(guard_fired);
}

// The owner is destroyed from inside the step, while open_dialog is still waiting. The call must
// come back with false and an untouched path instead of going on with a dialog that no longer
// exists.
TEST_F(TFileDialogTest, AnOwnerThatGoesDuringTheRunTakesTheDialogAlong) {
    const std::string file = make_file("a.txt");
    auto* owner = create_form<TTestDialog>(nullptr);
    owner->Show();
    // Shown and active, so the dialog opens over it.
    ASSERT_TRUE(wait_until([&] { return focus_handle() == owner->Handle(); }, 20000));
    bool gone = false;
    script({[&](TDialogOnScreen& d) {
        // A closing window deletes its components and the dialog over it.
        destroy_object(owner);
        gone = d.Gone();
        // If the dialog outlived its owner, choosing a file ends the modal run at once, and the
        // checks after the call fail without waiting for the guard.
        if (!gone)
            d.Choose(u16(file));
    }});
    TString path(u"kept.txt");
    EXPECT_FALSE(open_dialog(path, owner, u"Open", nullptr, u16(root.string()).c_str(), u"txt", 5));
    EXPECT_TRUE(gone);
    EXPECT_EQ(str(path), u"kept.txt");
    EXPECT_EQ(dialogs_seen, 1);
}

TEST_F(TFileDialogTest, SaveOffersTheExtensionsTypeAndTakesANewName) {
    const std::string target = (root / "out" / "result.txt").string();
    make_test_folder("out");
    script({[&](TDialogOnScreen& d) {
        EXPECT_TRUE(d.Saving());
        EXPECT_EQ(d.Component()->ClassName(), u"TSaveDialog");
        // No filter is passed, so the single entry is made from the extension txt, in the form
        // get_filter gives for a null filter.
        EXPECT_EQ(d.Filters(), std::vector<String>{u"TXT File (*.TXT)"});
        EXPECT_NE(d.Component()->Options & ofOverwritePrompt, 0u);
        d.Choose(u16(target));
    }});
    TString path;
    EXPECT_TRUE(save_dialog(path, nullptr, u"Save as", nullptr, u16(root.string()).c_str(), u"txt"));
    EXPECT_EQ(str(path), u16(target));
}

TEST_F(TFileDialogTest, TheFolderPickerOnTheOpenDialogPicksFoldersOnly) {
    const std::string work = make_test_folder("Work");
    make_file("Work/plan.txt");
    std::string start = make_test_folder("start");
    ASSERT_TRUE(plat::os::change_folder(start));
    script({[&](TDialogOnScreen& d) {
        // A folder picker as the desktop's own: folders only, no placeholder name.
        EXPECT_EQ(d.Title(), u"Backup folder");
        EXPECT_EQ(d.TypedName(), u"");
        EXPECT_TRUE(d.PicksFolders());
        EXPECT_EQ(d.Folder(), u16(root.string()));
        // As the user does it: into the folder, then Choose with the name left empty.
        d.EnterFolder(u16(work));
        EXPECT_EQ(d.Folder(), u16(work));
        d.PressOk();
    }});
    TString folder(u16(root.string()).c_str());
    EXPECT_TRUE(choose_folder(folder, nullptr, u"Backup folder", 0));
    EXPECT_EQ(str(folder), u16(work));
    EXPECT_EQ(plat::os::current_folder(), start);

    script({[](TDialogOnScreen& d) { d.Cancel(); }});
    TString kept(u"/kept");
    EXPECT_FALSE(choose_folder(kept, nullptr, u"Backup folder", 0));
    EXPECT_EQ(str(kept), u"/kept");
}

// The dialog opens at the nearest existing folder above the shown one. With My programs/Zelvane
// shown and Zelvane not there yet, it opens at My programs; for /no-such-root-folder/x only the
// root is left. A typed path is taken whole, whatever folder the dialog stands in, so both cases
// give the same result.
TEST_F(TFileDialogTest, TheFolderPickerStartsAtTheShownFolderAndTakesATypedFolderWhole) {
    const std::string apps = make_test_folder("My programs");
    std::string start = make_test_folder("unpacked");
    ASSERT_TRUE(plat::os::change_folder(start));
    const std::string typed = apps + "/Zelvane";
    struct TCase {
        const char* what;
        std::string shown;  // the folder the caller shows, which may not exist yet
        std::string opened; // where the dialog opens
        std::string typed;  // what the user types in the name field
        std::string result;
    };
    const TCase cases[] = {
        {"a new folder typed in full", typed, apps, typed, typed},
        {"nothing above exists but the root", "/no-such-root-folder/x", "/", typed, typed},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        script({[&](TDialogOnScreen& d) {
            EXPECT_EQ(d.Folder(), u16(c.opened));
            d.TypeAndOpen(u16(c.typed));
        }});
        TString folder(u16(c.shown).c_str());
        EXPECT_TRUE(choose_folder(folder, nullptr, u"Install folder", 0));
        EXPECT_EQ(str(folder), u16(c.result));
        EXPECT_FALSE(plat::os::path_exists(typed)); // the picker makes nothing
    }
}

// Drive D is the removable stick and photos lies below it, so the browser's top is media/stick.
// Entering the test's root, which lies above that, lands on the top instead.
TEST_F(TFileDialogTest, TheFolderBrowserIsRootedAtTheVolumeOfTheFolder) {
    const std::string home = make_test_folder("home");
    const std::string stick = make_test_folder("media/stick");
    const std::string photos = make_test_folder("media/stick/photos");
    plat::os::TVolume c;
    c.letter = 'C';
    c.root = home;
    plat::os::TVolume d;
    d.letter = 'D';
    d.root = stick;
    d.drive_type = plat::os::DRIVE_REMOVABLE;
    plat::os::set_volume_table(std::vector<plat::os::TVolume>{c, d});
    script({[&](TDialogOnScreen& s) {
        EXPECT_EQ(s.Component(), nullptr);
        EXPECT_EQ(s.Title(), u"Choose the backup folder");
        EXPECT_EQ(s.Folder(), u16(photos));
        EXPECT_TRUE(s.NewFolderAllowed());
        s.EnterFolder(u16(root.string())); // above the drive's root: not allowed
        EXPECT_EQ(s.Folder(), u16(stick));
        s.EnterFolder(u16(photos));
        s.PressOk();
    }});
    // The trailing slash does not survive: the browser opens at photos and the result comes back
    // without it.
    TString folder(u16(photos + "/").c_str());
    // A title in second place and a bool at the end select the browser; the picker in the tests
    // above takes its title third and a number last.
    EXPECT_TRUE(choose_folder(folder, u"Choose the backup folder", nullptr, true));
    EXPECT_EQ(str(folder), u16(photos));

    script({[](TDialogOnScreen& s) {
        EXPECT_FALSE(s.NewFolderAllowed());
        s.Cancel();
    }});
    EXPECT_FALSE(choose_folder(folder, u"Choose the backup folder", nullptr, false));
    EXPECT_EQ(str(folder), u16(photos));
}

} // namespace
