// The wizard's two pages on the real form: the heading and the agreement, the page turn,
// the restore offers and the folder choice.

#include <gtest/gtest.h>

#include "forms/text/layout_measures.h"
#include "foundation/diag/messages.h"
#include "foundation/os/os_helpers.h"
#include "foundation/ui/program_globals.h"
#include "platform/os/clock.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/vcl_testing.h"
#include "setup/wizard/items.h"
#include "tests/forms/shown_texts.h"
#include "tests/setup/wizard_fixture.h"
#include "tests/support/layout_check.h"

namespace {

// The folder page keeps the room where the install shows its status and progress.
const std::vector<String> install_status{u"pMessage", u"pProgressBar"};

// Takes the base control type so that labels, buttons and the form itself all go through it. The
// std::u16string result compares with the u"" literals and offers find.
std::u16string caption_of(TControl* c) { return c->Caption(); }

// Every row builds a new form from its own disk type, version and host. 'F' gives "New Software"
// and 'U' "Software Update"; a host other than Linux puts "Setup" in front. A version from 1 up
// shows two decimals, so 1.5 reads "1.50", while one below 1 shows three and "Beta", so 0.95 reads
// "0.950 Beta".
TEST_F(WizardTest, HeadingNamesThePackageAndItsVersion) {
    struct TCase {
        char disk_type;
        float version;
        bool linux_host;
        const char16_t* heading;
    };
    const TCase cases[] = {
        {'F', 1.05f, true, u"New Software: Data Zelvane  V 1.05"},
        {'U', 1.05f, true, u"Software Update: Data Zelvane  V 1.05"},
        {'F', 1.5f, true, u"New Software: Data Zelvane  V 1.50"},
        {'F', 0.95f, true, u"New Software: Data Zelvane  V 0.950 Beta"},
        {'U', 1.5f, false, u"Setup Software Update: Data Zelvane  V 1.50"},
    };
    for (const TCase& c : cases) {
        // Both names are globals that outlive a pass of the loop, so they are reset before
        // add_settings prepares the next version.
        FILE_name.Stretch(0);
        FILE_parity.Stretch(0);
        add_settings(c.version);
        SU_DISK_type = c.disk_type;
        // The host has to be chosen before show_form: the form takes its border style from it, and
        // is_linuX is checked once the form is up.
        overide_OS = c.linux_host ? u"LX" : u"Win10";
        show_form();
        EXPECT_EQ(caption_of(control<TLabel>(u"pVersionMsg")), c.heading);
        EXPECT_EQ(is_linuX, c.linux_host);
        EXPECT_EQ(form_->BorderStyle(), c.linux_host ? bsSizeToolWin : bsToolWindow);
        EXPECT_EQ(caption_of(control<TLabel>(u"pVersion")), u"1.42");
        // The next pass builds its own form, so this one goes first, and form_ is nulled so that
        // it does not point at a destroyed object.
        destroy_object(form_);
        form_ = nullptr;
    }
    // The last row leaves this global at Win10, which later tests in the same process would
    // otherwise see.
    overide_OS = u"";
}

TEST_F(WizardTest, FormMeasuresAndNoticeYear) {
    add_settings(1.05f);
    // The clock is held only while the form is built, which is when the notice gets its year. It
    // runs freely again before the checks and the screenshot.
    plat::os::set_test_now(1798761600); // 2027-01-01
    show_form();
    plat::os::set_test_now(std::nullopt);
    EXPECT_EQ(form_->ClientWidth(), 423);
    EXPECT_EQ(form_->ClientHeight(), 374);
    EXPECT_EQ(caption_of(form_), u"Quenor Installer");
    EXPECT_FALSE(control<TProgressBar>(u"pProgressBar")->Visible());
    const std::u16string notice = caption_of(control<TLabel>(u"pNotice"));
    // The two checks belong together: the held year must be in the text, and the *YEAR marker it
    // replaces must be gone.
    EXPECT_NE(notice.find(u"2027"), std::u16string::npos) << to_utf8(notice);
    EXPECT_EQ(notice.find(u"*YEAR"), std::u16string::npos);
    EXPECT_EQ(main_forM, form_);
    expect_finished_look(form_, "setup_agreement_full", png("setup_agreement_full.png"));
}

TEST_F(WizardTest, UpdateAgreementScreenshot) {
    SU_DISK_type = 'U';
    add_settings(1.05f);
    show_form();
    EXPECT_TRUE(shows(form_, {u"Software Update: Data Zelvane  V 1.05", u"USER AGREEMENT", u"Accept", u"Reject"}));
    expect_finished_look(form_, "setup_agreement_update", png("setup_agreement_update.png"));
}

TEST_F(WizardTest, AgreementCountsAsReadOnlyNearItsEnd) {
    add_settings(1.05f);
    show_form();
    TMemo* memo = control<TMemo>(u"pLicense");
    // The font height is the divisor in the next step, so a zero has to end the test here.
    ASSERT_GT(memo->Font()->Height(), 0);
    // The first scroll position that counts as the end: all lines, less the lines that fit in the
    // memo, less three lines of tolerance. With 100 lines, a height of 200 and a font height of
    // 16, 12 lines fit and needed is 85; position 84 is then still too early.
    const int needed = memo->LineCount() - 3 - memo->Height() / memo->Font()->Height();
    // With needed at zero or below, the text would count as read without scrolling, and there
    // would be no position just before the limit to test.
    ASSERT_GT(needed, 0);
    memo->SetScrollPos(needed - 1);
    // A memo may clamp the position it is given. Without this check, the next result could belong
    // to some other position than the one meant.
    ASSERT_EQ(memo->ScrollPos(), needed - 1) << "the memo cannot scroll that far";
    EXPECT_FALSE(form_->ScrollerAtEnd());
    memo->SetScrollPos(needed);
    EXPECT_TRUE(form_->ScrollerAtEnd());

    // At the top Accept only explains.
    memo->SetScrollPos(0);
    // The click must leave the page as it was: the button still says Accept rather than Install,
    // and the agreement is still in sight.
    control<TButton>(u"pAccept")->Click();
    EXPECT_TRUE(reported(u"Please read the license agreement by scrolling down\nto the bottom then click on ACCEPT or "
                         u"REJECT."));
    EXPECT_EQ(caption_of(control<TButton>(u"pAccept")), u"Accept");
    EXPECT_TRUE(control<TMemo>(u"pLicense")->Visible());
}

TEST_F(WizardTest, EscOnTheAgreementClosesTheWizard) {
    add_settings(1.05f);
    show_form();
    press_key(form_, VK_ESCAPE);
    // Pending messages run before the check, so a close that the key only posts is seen as well.
    Application->ProcessMessages();
    EXPECT_TRUE(wizard_closed());
    EXPECT_TRUE(quiet());
}

TEST_F(WizardTest, OutsideTemporarySpaceTheWizardAsksFirst) {
    // The package's files lie in an ordinary folder.
    const fs::path elsewhere = dir_ / "unpacked";
    fs::create_directories(elsewhere);
    // The wizard judges the folder its own program lies in, so moving the program's path is enough
    // to make the package look unpacked elsewhere.
    exe_namE = widen((elsewhere / "setup").string()).c_str();
    for (int answer : {mb::IDNO, mb::IDYES}) {
        // The question comes up while the form is being shown, so its answer must be queued before
        // show_form.
        ui_->answers.push_back(answer);
        show_form();
        ASSERT_EQ(ui_->boxes.size(), 1u);
        EXPECT_EQ(ui_->boxes[0].title, u"Package Error:");
        const auto t = texts();
        EXPECT_EQ(t[0], u"Files have been expanded into folder:\n     " + widen(elsewhere.string()) +
                            u"/\ninstead of a temporary folder\n\n       Try to continue?");
        // No closes the wizard; Yes lets it go on from the ordinary folder.
        EXPECT_EQ(wizard_closed(), answer == mb::IDNO);
        destroy_object(form_);
        form_ = nullptr;
    }
}

TEST_F(WizardTest, UninstallModeRunsTheUninstallAndCloses) {
    // The uninstaller works in the program folder it was started in.
    fs::create_directories(install_path());
    make_program(installed("zelvane"));
    // The working folder belongs to the whole process. It is put back right after show_form, ahead
    // of the ASSERT below, which would leave the test early with the folder still changed.
    const fs::path cwd = fs::current_path();
    fs::current_path(install_path());
    uninstalL = true;
    // Whatever the uninstall asks, the answer is No: nothing is removed.
    for (int i = 0; i < 4; ++i)
        ui_->answers.push_back(mb::IDNO);
    show_form();
    fs::current_path(cwd);
    // The boxes of the uninstall measure on the wizard's canvas, as the main window's do.
    EXPECT_EQ(global_DCP, form_->Canvas());
    EXPECT_EQ(caption_of(control<TLabel>(u"pVersionMsg")), u"Uninstall Software");
    EXPECT_TRUE(wizard_closed());
    // Four answers were queued, but the first No ends the uninstall, so exactly one box may
    // appear.
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].title, u"Confirm Uninstall:");
    // The uninstall asks about the folder it was started in.
    EXPECT_NE(ui_->boxes[0].text.find(widen(install_path().string())), std::u16string::npos)
        << to_utf8(ui_->boxes[0].text);
    ui_->boxes.clear();
    EXPECT_TRUE(fs::exists(installed("zelvane")));
    destroy_object(form_);
    form_ = nullptr;
    // The global pointed at this form's canvas, so it has to be cleared along with the form or
    // later text measuring would use a dead canvas.
    EXPECT_EQ(global_DCP, nullptr);
}

TEST_F(WizardTest, PageTurnMovesTheFolderControlsUp) {
    add_settings(1.05f);
    show_form();
    // The positions are noted before the agreement is accepted, because the page turn changes
    // them.
    const int license_top = control<TMemo>(u"pLicense")->Top();
    const int heading_top = control<TLabel>(u"InstallHeading")->Top();
    std::vector<std::pair<TControl*, int>> moved;
    for (TControl* c : std::initializer_list<TControl*>{
             control<TEdit>(u"pInstallFolder"), control<TButton>(u"pBrowseInstall"), control<TLabel>(u"RestoreHeading"),
             control<TEdit>(u"pRestoreFolder"), control<TComboBox>(u"pRestoreDX"), control<TButton>(u"pBrowseRestore"),
             control<TButton>(u"pDontRestore")})
        moved.emplace_back(c, c->Top());
    accept_agreement();
    EXPECT_EQ(caption_of(control<TButton>(u"pAccept")), u"Install");
    EXPECT_EQ(caption_of(control<TButton>(u"pReject")), u"Cancel");
    EXPECT_FALSE(control<TMemo>(u"pLicense")->Visible());
    EXPECT_FALSE(control<TLabel>(u"pDiskName")->Visible());
    EXPECT_FALSE(control<TComboBox>(u"pRestoreDX")->Visible());
    EXPECT_EQ(control<TLabel>(u"InstallHeading")->Top(), license_top);
    // All the controls move up by the same distance, the one that brings the install heading to
    // the agreement's old top. With the agreement at 60 and the heading at 300 the shift is 240,
    // so a control at 320 ends at 80. The hidden restore list is checked too, since it must line
    // up when it is used in place of the edit.
    for (auto [c, top] : moved)
        EXPECT_EQ(c->Top(), top - (heading_top - license_top)) << to_utf8(c->Name());
    // The status lines are placed from the restore edit's new position, not shifted like the rest:
    // with the edit at 180 and 21 high, the message stands at 222. The progress bar follows the
    // message by the same rule.
    EXPECT_EQ(control<TLabel>(u"pMessage")->Top(),
              control<TEdit>(u"pRestoreFolder")->Top() + 2 * control<TEdit>(u"pRestoreFolder")->Height());
    EXPECT_EQ(control<TProgressBar>(u"pProgressBar")->Top(),
              control<TLabel>(u"pMessage")->Top() + 2 * control<TLabel>(u"pMessage")->Height());
    // No earlier installation: the user's data folder.
    EXPECT_EQ(control<TEdit>(u"pInstallFolder")->Text(), widen(install_path().string()));
    // It takes a typed folder as well as one browsed to.
    EXPECT_FALSE(control<TEdit>(u"pInstallFolder")->ReadOnly());
    // Nothing to restore.
    EXPECT_EQ(control<TEdit>(u"pRestoreFolder")->Text(), u"");
    // The empty edit stays in sight so that a folder can still be chosen, while the button that
    // declines a restore has nothing to decline and is hidden.
    EXPECT_TRUE(control<TEdit>(u"pRestoreFolder")->Visible());
    EXPECT_FALSE(control<TButton>(u"pDontRestore")->Visible());
    // The empty list and the 40 are the helper's own defaults, written out only to reach the last
    // argument. That one names the hidden status controls whose empty room is intended.
    expect_finished_look(form_, "setup_folder_page", png("setup_folder_page.png"), {}, 40, install_status);
}

TEST_F(WizardTest, PackageFolderWithRecordsIsOfferedForRestore) {
    usual_package();
    const fs::path backup = dir_ / "backup";
    fs::create_directories(backup);
    write_bytes((backup / "Profile.phf").string(), "x");
    // The package lies beside a record file, and the sfxname variable names the package. What the
    // wizard must offer is the folder holding both, not the path of either file.
    write_bytes((backup / "ZV-Full.run").string(), "package");
    ::setenv("sfxname", (backup / "ZV-Full.run").c_str(), 1);
    show_form();
    accept_agreement();
    EXPECT_EQ(control<TEdit>(u"pRestoreFolder")->Text(), widen(backup.string()));
    EXPECT_TRUE(control<TEdit>(u"pRestoreFolder")->Visible());
    EXPECT_TRUE(control<TButton>(u"pDontRestore")->Visible());
    expect_finished_look(form_, "setup_folder_page_restore_edit", png("setup_folder_page_restore_edit.png"), {}, 40,
                         install_status);
    control<TButton>(u"pDontRestore")->Click();
    EXPECT_EQ(control<TEdit>(u"pRestoreFolder")->Text(), u"");
    EXPECT_FALSE(control<TButton>(u"pDontRestore")->Visible());
    // Install then restores nothing.
    control<TButton>(u"pAccept")->Click();
    // The installed program proves that the install ran; without it, the missing profile below
    // would prove nothing.
    EXPECT_TRUE(fs::exists(installed("zelvane")));
    EXPECT_FALSE(fs::exists(installed("Profile.phf")));
}

// With two backups in the home folder the choice is shown as a list, the first one preselected,
// and the plain edit is hidden.
TEST_F(WizardTest, BackupsFoundFillTheRestoreList) {
    add_settings(1.05f);
    for (const char* sub : {"Backup1", "Backup2"}) {
        fs::create_directories(home_ / sub);
        write_bytes((home_ / sub / "Zelvane.phf").string(), "x");
    }
    show_form();
    accept_agreement();
    ASSERT_TRUE(control<TComboBox>(u"pRestoreDX")->Visible());
    EXPECT_FALSE(control<TEdit>(u"pRestoreFolder")->Visible());
    EXPECT_EQ(control<TComboBox>(u"pRestoreDX")->Items()->Count(), 2);
    EXPECT_EQ(control<TComboBox>(u"pRestoreDX")->ItemIndex(), 0);
    EXPECT_EQ(control<TComboBox>(u"pRestoreDX")->Items()->Strings(0), widen((home_ / "Backup1").string()));
    // List and edit share one place on the page, which is why only one of them may be visible at a
    // time.
    EXPECT_EQ(control<TComboBox>(u"pRestoreDX")->Top(), control<TEdit>(u"pRestoreFolder")->Top());
    expect_finished_look(form_, "setup_folder_page_restore_list", png("setup_folder_page_restore_list.png"), {}, 40,
                         install_status);

    // Browse replaces the list with the chosen folder; cancelling it leaves no restore.
    picks_ = {(home_ / "Backup2").string()};
    control<TButton>(u"pBrowseRestore")->Click();
    EXPECT_FALSE(control<TComboBox>(u"pRestoreDX")->Visible());
    EXPECT_EQ(control<TEdit>(u"pRestoreFolder")->Text(), widen((home_ / "Backup2").string()));
    EXPECT_TRUE(control<TButton>(u"pDontRestore")->Visible());
    picks_ = {""};
    control<TButton>(u"pBrowseRestore")->Click();
    // Cancelling here drops the earlier choice of Backup2 instead of keeping it, unlike Browse for
    // the install folder, where a cancel leaves the proposed folder standing.
    EXPECT_EQ(control<TEdit>(u"pRestoreFolder")->Text(), u"");
    EXPECT_FALSE(control<TButton>(u"pDontRestore")->Visible());
    EXPECT_EQ(picked_titles_.back(), u"Select a folder to restore from:");
}

TEST_F(WizardTest, NewFolderChecksTheChosenFolder) {
    struct TCase {
        const char* name;
        unsigned volume; // 0: no volume knows the folder
        bool create_fails;
        std::vector<int> answers; // to "Try again?"
        bool result;
        // The start of the first box's text, as the folder's path follows it; null when the case
        // must show no box.
        const char16_t* first_box;
    };
    const TCase cases[] = {
        {"fixed", plat::os::DRIVE_FIXED, false, {}, true, nullptr},
        {"cd-rom, no",
         plat::os::DRIVE_CDROM,
         false,
         {mb::IDNO},
         false,
         u"Cannot install to a CD or DVD, which cannot be written:\n   "},
        {"ram disk, no",
         plat::os::DRIVE_RAMDISK,
         false,
         {mb::IDNO},
         false,
         u"Cannot determine the drive type for:\n   "},
        {"create fails, no", plat::os::DRIVE_FIXED, true, {mb::IDNO}, false, u"Cannot create folder: "},
        {"create fails, yes, then no",
         plat::os::DRIVE_FIXED,
         true,
         {mb::IDYES, mb::IDNO},
         false,
         u"Cannot create folder: "},
        // A disk the volume table does not list (a stick mounted by hand) is judged like any
        // other: no box, and no picker that would take the folder whatever the user does.
        {"unknown volume", 0, false, {}, true, nullptr},
    };
    add_settings(1.05f);
    show_form();
    accept_agreement();
    for (const TCase& c : cases) {
        if (c.volume)
            set_volumes(c.volume);
        else
            plat::os::set_volume_table(std::vector<plat::os::TVolume>{});
        // A folder below a file can never be made.
        if (c.create_fails)
            write_bytes((home_ / "Chosen").string(), "a file");
        // The case's name doubles as the folder's name. When creation is to fail, its parent
        // Chosen is a plain file.
        const fs::path target = home_ / "Chosen" / c.name;
        // One pick for each time the picker can open, with one to spare: the longest case opens it
        // twice.
        picks_ = {target.string(), target.string(), target.string()};
        picked_titles_.clear();
        for (int a : c.answers)
            ui_->answers.push_back(a);
        EXPECT_EQ(form_->NewFolder(true), c.result) << c.name;
        const auto t = texts();
        if (c.first_box) {
            ASSERT_FALSE(t.empty()) << c.name;
            // Searching backwards from position 0 can match only at the very start, so this is a
            // test for a prefix.
            EXPECT_EQ(t[0].rfind(c.first_box, 0), 0u) << c.name << ": " << to_utf8(t[0]);
        } else {
            EXPECT_TRUE(t.empty()) << c.name;
        }
        // Each answer belongs to one box, and each Yes opens the picker again. "create fails, yes,
        // then no" thus gives two boxes and two pickers, while "fixed" gives no box and one
        // picker.
        EXPECT_EQ(t.size(), c.first_box ? std::max<size_t>(1, c.answers.size()) : 0u) << c.name;
        EXPECT_EQ(picked_titles_, std::vector<std::u16string>(c.answers.empty() ? 1 : c.answers.size(),
                                                              u"Select a folder to install to:"))
            << c.name;
        // Nothing is made before Install, whatever the answer.
        EXPECT_FALSE(fs::exists(target)) << c.name;
        if (c.result) {
            EXPECT_EQ(control<TEdit>(u"pInstallFolder")->Text(), widen(target.string())) << c.name;
        }
        // A file left behind as Chosen would make every later case fail to create its folder,
        // "unknown volume" among them.
        fs::remove_all(home_ / "Chosen");
    }
}

TEST_F(WizardTest, TheChosenFolderIsMadeByInstallOnly) {
    usual_package();
    show_form();
    accept_agreement();
    // Two levels are missing here, so the checks show that browsing makes neither and that Install
    // makes both.
    const fs::path target = home_ / "My programs" / "Zelvane";
    picks_ = {target.string()};
    control<TButton>(u"pBrowseInstall")->Click();
    EXPECT_EQ(control<TEdit>(u"pInstallFolder")->Text(), widen(target.string()));
    EXPECT_FALSE(fs::exists(target.parent_path()));
    control<TButton>(u"pAccept")->Click();
    EXPECT_TRUE(fs::is_directory(target));
    EXPECT_TRUE(fs::exists(target / "zelvane"));
}

} // namespace

namespace {

// The real picker on Browse: it starts in the proposed install folder, or in its nearest
// existing parent, and lists the hidden folders the proposed one lies below.
TEST_F(WizardTest, TheFolderPickerShowsTheProposedFolder) {
    struct TCase {
        const char* name;
        bool exists;
    };
    // The order matters: the second pass creates the proposed folder, and it stays there, so the
    // case without it has to run first.
    const TCase cases[] = {{"not made yet", false}, {"there already", true}};
    // The user's data folder where it usually is, below a hidden folder.
    const fs::path share = home_ / ".local/share";
    fs::create_directories(share);
    ::setenv("XDG_DATA_HOME", share.c_str(), 1);
    add_settings(1.05f);
    show_form();
    accept_agreement();
    const fs::path proposed = share / "Zelvane";
    ASSERT_EQ(control<TEdit>(u"pInstallFolder")->Text(), widen(proposed.string()));
    // The earlier tests answer from picks_; from here on Browse opens the real dialog, which the
    // watcher below reads and closes.
    pick_folderP = pick_install_folder;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.exists)
            fs::create_directories(proposed);
        String folder;
        bool hidden = false, picks = false;
        int seen = 0;
        // The watcher runs while Click is still waiting on the dialog, and its Cancel is what lets
        // Click return. It holds references to this pass's locals, so it is removed before they go
        // out of scope.
        watch_dialogs([&](TDialogOnScreen& d) {
            ++seen;
            folder = d.Folder();
            hidden = d.ShowsHidden();
            picks = d.PicksFolders();
            d.Cancel();
        });
        control<TButton>(u"pBrowseInstall")->Click();
        watch_dialogs(nullptr);
        // If no dialog had opened, the values below would only be the initial ones.
        EXPECT_EQ(seen, 1);
        // The first pass expects the parent, .local/share, since Zelvane is not made yet; the
        // second expects Zelvane itself.
        EXPECT_EQ(std::u16string(folder), widen((c.exists ? proposed : share).string()));
        EXPECT_TRUE(hidden);
        EXPECT_TRUE(picks);
        // Cancelled: the folder stays the proposed one.
        EXPECT_EQ(control<TEdit>(u"pInstallFolder")->Text(), widen(proposed.string()));
    }
}

} // namespace
