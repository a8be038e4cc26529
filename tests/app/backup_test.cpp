// The backup of the key and record files, with the real dialog and an injected volume
// table: C is the working folder, D a fixed disk below it, E a memory stick, F a stick that
// is not plugged in.

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>

#include "app/backup/backup.h"
#include "app/backup/backup_dialog.h"
#include "app/backup/create_folder.h"
#include "forms/strings/message_table_load.h"
#include "foundation/dates/date_time.h"
#include "foundation/diag/message_table.h"
#include "platform/os/file_faults.h"
#include "platform/os/file_ops.h"
#include "platform/os/user_dirs.h"
#include "platform/os/utf.h"
#include "platform/os/volumes.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/vcl_testing.h"
#include "records/program/record_layouts.h"
#include "tests/app/perm_dialog_fixture.h"
#include "tests/support/form_control.h"
#include "tests/support/layout_check.h"

namespace {

namespace fs = std::filesystem;
using TScript = std::function<int(TBackupDialog&)>;

// Drives the backup through scripted dialogs. A test queues steps with script() and then calls
// do_backup or backup_on_close; the hook scripted() shows the real dialog, runs the next step on
// it and hands the step's result back as the dialog's answer. SetUp lays down files to be copied
// or ignored and maps the drive letters to folders, so that a test checks a copy by looking on
// disk. The queue and the count of dialogs are static because the hook has no fixture object to
// reach them through, which is why SetUp has to reset both.
class TBackupTest : public TPermTest {
protected:
    void SetUp() override {
        TPermTest::SetUp();
        product_NAME = u"Data Zelvane";
        load_string_table(); // fills in the product's name
        // The roots of D and E must exist before anything is copied there; the folder "gone" of F
        // is left unmade, in step with its not being ready.
        for (const char* sub : {"disk", "stick"})
            fs::create_directories(folder / sub);
        // Only a ready volume gets a serial, the letter's code plus 1000: C has 1067 and D 1068,
        // so no two ready volumes share one, and F has 0.
        auto volume = [](char letter, const fs::path& root, unsigned type, bool ready) {
            plat::os::TVolume v;
            v.letter = letter;
            v.root = v.mount_point = root.string();
            v.drive_type = type;
            v.ready = ready;
            v.serial = ready ? 1000u + static_cast<unsigned>(letter) : 0u;
            return v;
        };
        // D's root lies below C's, so a path under "disk" is inside both. The tests that copy
        // there with a single OK depend on its counting as D: on C the first OK would only warn.
        plat::os::set_volume_table(std::vector<plat::os::TVolume>{
            volume('C', folder, plat::os::DRIVE_FIXED, true), volume('D', folder / "disk", plat::os::DRIVE_FIXED, true),
            volume('E', folder / "stick", plat::os::DRIVE_REMOVABLE, true),
            volume('F', folder / "gone", plat::os::DRIVE_REMOVABLE, false)});
        // These globals outlive a test. num_backupS counts the backups made so far, and a test
        // that wants a first backup again must set it back to 0.
        num_backupS = 0;
        external_showN = false;
        run_backup_dialog = scripted;
        scripts_.clear();
        dialogs_seen_ = 0;
        // The first two have names the backup takes; notes.txt is there to be left behind.
        write("John-Smith-1.bkey");
        write("John-Smith-1_vkey.zve");
        write("notes.txt");
    }
    // The next dialogs get these steps, one each; a dialog without a step is cancelled.
    static void script(std::vector<TScript> steps) {
        scripts_ = std::move(steps);
        // The count of dialogs seen picks the step, so a new queue has to start it at 0 again. A
        // check of dialogs_seen_ therefore counts from the last call of script().
        dialogs_seen_ = 0;
    }
    // Takes over the dialog and destroys it before the result goes back, so a step must copy out
    // whatever the test wants to look at later.
    static int scripted(TBackupDialog* d) {
        d->Show();
        // The count goes up even when no step is left. With one step and two dialogs, the second
        // finds at = 1, which is not below the size 1, and is cancelled, but it is still counted.
        const size_t at = static_cast<size_t>(dialogs_seen_++);
        const int result = at < scripts_.size() ? scripts_[at](*d) : mrCancel;
        destroy_object(d);
        return result;
    }
    // A step that picks the folder (or, empty, the drive) and presses the OK button.
    static TScript choose(const fs::path& target, bool dated = false, char drive = 0) {
        // Everything is captured by copy, because the step runs later, when a temporary path
        // passed in is gone.
        return [=](TBackupDialog& d) {
            control<TCheckBox>(&d, u"pFolderDate")->SetChecked(dated);
            // An entry is matched by its first character, the drive letter. The folder box is
            // emptied afterwards, so that the drive is the target and not a folder left in the
            // box.
            if (drive) {
                TComboBox* drives = control<TComboBox>(&d, u"pBackupDriveDX");
                for (int i = 0; i < drives->Items()->Count(); ++i)
                    if (drives->Items()->Strings(i)[0] == static_cast<char16_t>(drive))
                        drives->SetItemIndex(i);
                control<TEdit>(&d, u"pFolder")->SetCaption(u"");
            } else {
                control<TEdit>(&d, u"pFolder")->SetCaption(target.u16string());
            }
            // The handler is called directly and just once. When the dialog refuses or only warns,
            // ModalResult stays mrNone and the step ends without a backup.
            d.pOkClick(control<TButton>(&d, u"pOk"));
            return d.ModalResult();
        };
    }
    // Uses EXPECT because the fatal ASSERT of the test library needs a function returning void. If
    // the attributes cannot be read, the test is marked as failed and the answer is false.
    bool archived(const fs::path& p) const {
        unsigned attributes = 0;
        EXPECT_TRUE(plat::os::get_file_attributes(p.string(), attributes));
        return (attributes & plat::os::FILE_ATTRIBUTE_ARCHIVE) != 0;
    }
    // Sets the archive bit on top of the attributes just read, so the others stay as they are. The
    // mark is what makes a file due for backup.
    void mark(const std::string& name) {
        unsigned attributes = 0;
        ASSERT_TRUE(plat::os::get_file_attributes((folder / name).string(), attributes));
        ASSERT_TRUE(
            plat::os::set_file_attributes((folder / name).string(), attributes | plat::os::FILE_ATTRIBUTE_ARCHIVE));
    }
    // Does not go into subfolders: only the regular files right in the working folder are handled,
    // and copies under "disk" and "stick" are left alone.
    void clear_archive_marks() {
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.is_regular_file())
                did_archive(entry.path().u16string().c_str(), false);
    }
    static std::u16string msg(int id) { return str(emsG[id]); }
    static std::u16string today_folder(const char16_t* name) {
        const int32_t ymd = TDateNTime().GetYmd();
        char text[32];
        // The date is a single number, yyyymmdd. 20250101 gives 20250101 / 10000 = 2025, 20250101
        // / 100 % 100 = 1 and 20250101 % 100 = 1, hence "-2025-01-01".
        std::snprintf(text, sizeof text, "-%04d-%02d-%02d", ymd / 10000, ymd / 100 % 100, ymd % 100);
        return name + widen(text);
    }

    static inline std::vector<TScript> scripts_;
    static inline int dialogs_seen_ = 0;
};

TEST_F(TBackupTest, NothingChangedSinceTheLastBackupShowsNoDialog) {
    LAST_backup = 20250101;
    clear_archive_marks();
    // With 0 the dialog comes up only when there is a reason to ask, with 1 it comes up
    // regardless. Both calls answer 'N', the second because no step is queued and the dialog is
    // cancelled, so only dialogs_seen_ tells them apart.
    EXPECT_EQ(do_backup(nullptr, 0), 'N');
    EXPECT_EQ(dialogs_seen_, 0);
    EXPECT_EQ(do_backup(nullptr, 1), 'N') << "the link always asks";
    EXPECT_EQ(dialogs_seen_, 1);
}

TEST_F(TBackupTest, TheDialogAsLaidOutCarriesItsTitleSizeAndHelpTopic) {
    TString changed;
    // Made directly and not through the hook, so nothing shows it and nothing else frees it: the
    // caption is still the laid-out one, and the test has to free the form itself.
    auto* d = create_form<TBackupDialog>(nullptr, changed);
    EXPECT_EQ(d->Caption(), u"Backup Data:"); // the show puts the question's title in
    EXPECT_EQ(d->HelpContext(), 145);
    EXPECT_EQ(d->ClientWidth(), 394);
    EXPECT_EQ(d->ClientHeight(), 204);
    d->Free();
}

TEST_F(TBackupTest, TheDialogSaysWhyAndWhatTheButtonsDo) {
    use_real_metrics();
    // The check box's caption goes on in the label right under it.
    const std::vector<std::pair<String, String>> caption_lines{{u"pFolderDate", u"pFolderDateCont"}};
    // A date of 0 means that no backup was made yet. The dialog then has its own title and button
    // texts, and the button for staying in the program is hidden.
    LAST_backup = 0;
    script({[&](TBackupDialog& d) {
        EXPECT_EQ(d.Caption(), msg(367));
        EXPECT_EQ(control<TButton>(&d, u"pOk")->Caption(), u"Backup data files");
        EXPECT_EQ(control<TButton>(&d, u"pCancel")->Caption(), u"Don't backup");
        EXPECT_FALSE(control<TButton>(&d, u"pDontExit")->Visible());
        // The question alone, without the blank lines that part it from a text before it.
        EXPECT_EQ(control<TLabel>(&d, u"pBackupMsg")->Caption(), u"What do you want to do?");
        EXPECT_EQ(control<TButton>(&d, u"pCancel")->Width(), control<TButton>(&d, u"pOk")->Width());
        expect_finished_look(&d, "backup_dialog_first", (build_folder / "backup_dialog_first.png").string(),
                             caption_lines);
        return static_cast<int>(mrCancel);
    }});
    EXPECT_EQ(do_backup(nullptr, 0), 'N');

    LAST_backup = 20250101;
    // All marks are cleared before one new key file is marked, so that the changed public key is
    // the only reason the dialog can give.
    clear_archive_marks();
    write("John-Smith-2.bkey");
    mark("John-Smith-2.bkey");
    script({[&](TBackupDialog& d) {
        // In a caption a single & marks the shortcut letter, so the doubled one is shown as one:
        // the button reads "Backup & Exit".
        EXPECT_EQ(control<TButton>(&d, u"pOk")->Caption(), u"Backup && Exit");
        EXPECT_TRUE(control<TButton>(&d, u"pDontExit")->Visible());
        EXPECT_EQ(control<TButton>(&d, u"pCancel")->Caption(), u"Exit without backup");
        const std::u16string text = control<TLabel>(&d, u"pBackupMsg")->Caption();
        EXPECT_NE(text.find(u"since a public key was changed"), std::u16string::npos) << to_utf8(text);
        EXPECT_NE(text.find(msg(369)), std::u16string::npos) << to_utf8(text);
        expect_finished_look(&d, "backup_dialog_changed", (build_folder / "backup_dialog_changed.png").string(),
                             caption_lines);
        // 7 is the dialog result for staying in the program: do_backup turns it into 'E', where
        // mrCancel gives 'N'.
        return 7;
    }});
    EXPECT_EQ(do_backup(nullptr, 0), 'E') << "Don't Exit";
}

// The check box's caption and its second line read as one caption; a click on the
// explanation's box moves nothing under it.
TEST_F(TBackupTest, TheCaptionsLinesShareOneFontAndTheBoxMovesNothing) {
    LAST_backup = TDateNTime().GetYmd(); // the explanation grows by a line when the box is checked
    script({[&](TBackupDialog& d) {
        EXPECT_EQ(control<TLabel>(&d, u"pFolderDateCont")->Font()->Size(),
                  control<TCheckBox>(&d, u"pFolderDate")->Font()->Size());
        EXPECT_EQ(control<TLabel>(&d, u"pFolderDateCont")->Font()->Style(),
                  control<TCheckBox>(&d, u"pFolderDate")->Font()->Style());
        const int top = control<TComboBox>(&d, u"pBackupDriveDX")->Top();
        const int message_bottom =
            control<TLabel>(&d, u"pBackupMsg")->Top() + control<TLabel>(&d, u"pBackupMsg")->Height();
        // The gap below the explanation equals the margin above it. With a label at Top 8 and a
        // height of 40, it ends at 48 and the drive list has to begin at 56.
        EXPECT_EQ(top - message_bottom, control<TLabel>(&d, u"pBackupMsg")->Top())
            << "the choices begin right under the explanation";
        // Set to the opposite of what it was, so the check works whichever way the box starts out.
        control<TCheckBox>(&d, u"pFolderDate")->SetChecked(!control<TCheckBox>(&d, u"pFolderDate")->Checked());
        EXPECT_EQ(control<TComboBox>(&d, u"pBackupDriveDX")->Top(), top);
        EXPECT_GE(d.ClientHeight(),
                  control<TButton>(&d, u"pCancel")->Top() + control<TButton>(&d, u"pCancel")->Height() + 3)
            << "the buttons keep off the border";
        return static_cast<int>(mrCancel);
    }});
    EXPECT_EQ(do_backup(nullptr, 1), 'N');
}

// With only the program's own drive the list is empty and says why; a stick that arrives
// while the dialog is up shows in the list one tick later.
TEST_F(TBackupTest, AnEmptyDriveListSaysWhy) {
    use_real_metrics();
    plat::os::TVolume own;
    own.letter = 'C';
    own.root = own.mount_point = folder.string();
    own.drive_type = plat::os::DRIVE_FIXED;
    own.ready = true;
    own.serial = 1;
    plat::os::set_volume_table(std::vector<plat::os::TVolume>{own});
    script({[&](TBackupDialog& d) {
        // One ready volume is in the table and still the list is empty, because the drive the
        // program runs from is not offered.
        EXPECT_EQ(control<TComboBox>(&d, u"pBackupDriveDX")->Items()->Count(), 0);
        EXPECT_NE(control<TComboBox>(&d, u"pBackupDriveDX")->TextHint().find(u"plug in a memory stick"), String::npos)
            << to_utf8(control<TComboBox>(&d, u"pBackupDriveDX")->TextHint());
        expect_finished_look(&d, "backup_dialog_no_drive", (build_folder / "backup_dialog_no_drive.png").string(),
                             {{u"pFolderDate", u"pFolderDateCont"}});
        plat::os::TVolume stick = own;
        stick.letter = 'E';
        stick.root = stick.mount_point = (folder / "stick").string();
        stick.drive_type = plat::os::DRIVE_REMOVABLE;
        plat::os::set_volume_table(std::vector<plat::os::TVolume>{own, stick});
        // The timer's handler is called by hand, so the test waits for no tick. The volume table
        // has to be changed before this call, which is what brings the list up to date.
        d.pDriveTimerTimer(control<TTimer>(&d, u"pDriveTimer"));
        EXPECT_EQ(control<TComboBox>(&d, u"pBackupDriveDX")->Items()->Count(), 1);
        EXPECT_EQ(control<TComboBox>(&d, u"pBackupDriveDX")->TextHint(), u"");
        return static_cast<int>(mrCancel);
    }});
    EXPECT_EQ(do_backup(nullptr, 1), 'N');
}

// A click into the folder box opens the folder picker, as "Browse..." does.
TEST_F(TBackupTest, AClickInTheFolderBoxOpensTheFolderPicker) {
    const fs::path target = folder / "disk";
    script({[&](TBackupDialog& d) {
        // A drive is chosen first, so that the ItemIndex of -1 checked below shows that the picker
        // dropped a choice, and not that there was none.
        control<TComboBox>(&d, u"pBackupDriveDX")->SetItemIndex(0);
        String title;
        // The watcher has to be in place before the click, since the picker opens during it. It is
        // taken off again right after, because it holds references to locals of this step.
        watch_dialogs([&](TDialogOnScreen& picker) {
            title = picker.Title();
            picker.EnterFolder(target.u16string());
            picker.PressOk();
        });
        click_at(control<TEdit>(&d, u"pFolder"));
        watch_dialogs(nullptr);
        EXPECT_EQ(title, u"Choose a folder to backup to:");
        EXPECT_EQ(control<TEdit>(&d, u"pFolder")->Caption(), target.u16string());
        EXPECT_EQ(control<TComboBox>(&d, u"pBackupDriveDX")->ItemIndex(), -1)
            << "a folder takes the place of the drive";
        return static_cast<int>(mrCancel);
    }});
    EXPECT_EQ(do_backup(nullptr, 1), 'N');
}

TEST_F(TBackupTest, AFolderTargetReceivesTheKeyAndRecordFilesWithTheirMarksCleared) {
    fs::create_directories(folder / "disk" / "bk");
    script({choose(folder / "disk" / "bk")});
    EXPECT_EQ(do_backup(nullptr, 1), 'Y') << shown();
    for (const char* name :
         {"Zelvane.phf", "Profile.phf", "History.phf", "John-Smith-1.bkey", "John-Smith-1_vkey.zve"}) {
        // The three record files go along with the two key files from SetUp. Each source loses its
        // mark once it is copied; otherwise the next backup would find the same files due again.
        EXPECT_TRUE(fs::exists(folder / "disk" / "bk" / name)) << name;
        EXPECT_FALSE(archived(folder / name)) << name;
    }
    EXPECT_FALSE(fs::exists(folder / "disk" / "bk" / "notes.txt"));
    EXPECT_TRUE(ui_->any_text_contains(msg(384) + (folder / "disk" / "bk").u16string() + u"/")) << shown();
    // This text belongs to the removal of a stick, so a target on a fixed disk must not get it.
    EXPECT_FALSE(ui_->any_text_contains(msg(385)));
    EXPECT_EQ(static_cast<int32_t>(LAST_backup), TDateNTime().GetYmd());
    EXPECT_TRUE(KEYS_backed_up);
    EXPECT_NE(profilE.FileMode(), ' ') << "the profile is open again";
    // The target is remembered under 1 because this was the first backup of the run, the count
    // going from 0 to 1.
    EXPECT_EQ(str(BACKUP_folder[1]), (folder / "disk" / "bk").u16string());
    EXPECT_EQ(num_backupS, 1);
}

TEST_F(TBackupTest, DatedFoldersOnOneDayTakeTheLettersInTurn) {
    struct TCase {
        const char* target;
        const char16_t* name;
    };
    // A target already named after the product gets the shorter prefix. On 2025-01-01, "bk" would
    // receive "Data Zelvane-2025-01-01" and "Data Zelvane copies" would receive "Data-2025-01-01".
    const TCase cases[] = {{"bk", u"Data Zelvane"}, {"Data Zelvane copies", u"Data"}};
    for (const TCase& c : cases) {
        const fs::path target = folder / "disk" / c.target;
        fs::create_directories(target);
        // The folders of earlier rounds stay in place: the first round takes the plain date, the
        // second finds it taken and gets "a", the third gets "b". The count is reset so that each
        // round is a first backup.
        for (const char16_t* suffix : {u"", u"a", u"b"}) {
            num_backupS = 0;
            script({choose(target, true)});
            ASSERT_EQ(do_backup(nullptr, 1), 'Y') << shown();
            EXPECT_TRUE(fs::exists(target / (today_folder(c.name) + suffix) / "Zelvane.phf")) << to_utf8(suffix);
        }
    }
}

TEST_F(TBackupTest, ClosingBacksUpToBothTargetsAndARefusedSecondIsDropped) {
    fs::create_directories(folder / "disk" / "one");
    fs::create_directories(folder / "disk" / "two");
    // One character for each of the two targets: a dash says that the target is no drive but the
    // folder kept under the same position in BACKUP_folder.
    BACKUP_drive = u"--";
    BACKUP_folder[1] = (folder / "disk" / "one").c_str();
    BACKUP_folder[2] = (folder / "disk" / "two").c_str();
    // Two steps, because closing with both targets set opens one dialog for each of them.
    script({choose(folder / "disk" / "one"), choose(folder / "disk" / "two")});
    EXPECT_TRUE(backup_on_close(nullptr)) << shown();
    EXPECT_TRUE(fs::exists(folder / "disk" / "one" / "Profile.phf"));
    EXPECT_TRUE(fs::exists(folder / "disk" / "two" / "Profile.phf"));
    EXPECT_EQ(num_backupS, 2);

    // The two backups above have cleared the marks, so one file is marked to make a backup due
    // again.
    mark("John-Smith-1.bkey");
    script({choose(folder / "disk" / "one")}); // the second dialog is cancelled
    // Cancelling the second dialog is no failure: the first target has its copy, so the window may
    // close.
    EXPECT_TRUE(backup_on_close(nullptr));
    EXPECT_EQ(dialogs_seen_, 2);
    // The settings are closed and read again, so that the checks below see what reached the file
    // and not what memory still holds.
    zelvane_perM.file.Close();
    ASSERT_TRUE(read_perm());
    EXPECT_EQ(str(BACKUP_drive), u"--");
    EXPECT_EQ(str(BACKUP_folder[2]), u"");
    EXPECT_FALSE(archived(folder / "Zelvane.phf")) << "dropping the target is no change to back up";
}

TEST_F(TBackupTest, ASecondTargetEqualToTheFirstLeavesOnlyTheFirst) {
    fs::create_directories(folder / "disk" / "one");
    BACKUP_drive = u"--";
    BACKUP_folder[1] = (folder / "disk" / "one").c_str();
    // A count of 1 says that the first target was already served, which makes the next choice the
    // second target.
    num_backupS = 1;
    // The added dot spells the same folder differently. As text "one/." and "one" are unequal, so
    // the test passes only if the two are compared as folders.
    script({choose(folder / "disk" / "one" / ".")});
    EXPECT_EQ(do_backup(nullptr, 1), 'Y') << shown();
    EXPECT_EQ(num_backupS, 1);
    EXPECT_EQ(str(BACKUP_folder[2]), u"");
    EXPECT_EQ(str(BACKUP_drive), u"--");
}

TEST_F(TBackupTest, TheDialogRefusesBadFoldersAndWarnsOnceAboutTheProgramsDrive) {
    fs::path deep = folder / "disk";
    // Each turn adds 41 characters, a slash and a name of 40, until the path is longer than
    // PATH_WIDTH. The folder is then really made, so that its length and not its absence is the
    // reason for the refusal.
    while (deep.string().size() <= static_cast<size_t>(PATH_WIDTH))
        deep /= std::string(40, 'x');
    fs::create_directories(deep);
    fs::create_directories(folder / "local");
    script({[&](TBackupDialog& d) {
        auto ok_with = [&](const fs::path& p) {
            control<TEdit>(&d, u"pFolder")->SetCaption(p.u16string());
            d.pOkClick(control<TButton>(&d, u"pOk"));
            return d.ModalResult();
        };
        // A refusal leaves ModalResult at mrNone and the dialog stays up, so one step can try
        // folder after folder.
        EXPECT_EQ(ok_with(folder), mrNone);
        EXPECT_EQ(control<TLabel>(&d, u"pMessage")->Caption(), u"Don't use the folder where Data Zelvane is");
        EXPECT_EQ(ok_with(folder / "missing"), mrNone);
        EXPECT_EQ(control<TLabel>(&d, u"pMessage")->Caption(), msg(363));
        EXPECT_EQ(ok_with(deep), mrNone);
        EXPECT_TRUE(ui_->any_text_contains(msg(365))) << shown();
        EXPECT_EQ(control<TEdit>(&d, u"pFolder")->Caption(),
                  deep.u16string().substr(0, static_cast<size_t>(PATH_WIDTH)));
        // This folder lies outside "disk" and so on C, the program's own drive. That is allowed,
        // but the first OK only warns and the user has to press it again.
        EXPECT_EQ(ok_with(folder / "local"), mrNone);
        EXPECT_TRUE(ui_->any_text_contains(msg(366))) << shown();
        EXPECT_EQ(ok_with(folder / "local"), mrOk) << "the second OK goes ahead";
        return d.ModalResult();
    }});
    EXPECT_EQ(do_backup(nullptr, 1), 'Y');
}

TEST_F(TBackupTest, AMissingStickOffersAnotherDrive) {
    struct TCase {
        std::deque<int> answers;
        char result;
    };
    // The other drives are proposed in turn: Yes at once takes D, No and then Yes takes E, and No
    // to both followed by Cancel gives a blank for no drive. C, where the program is, is not among
    // the proposals.
    const TCase cases[] = {{{mb::IDYES}, 'D'}, {{mb::IDNO, mb::IDYES}, 'E'}, {{mb::IDNO, mb::IDNO, mb::IDCANCEL}, ' '}};
    for (const TCase& c : cases) {
        ui_->boxes.clear();
        ui_->answers = c.answers;
        EXPECT_EQ(check_drive('F', nullptr), c.result);
        ASSERT_FALSE(ui_->boxes.empty());
        const std::u16string& first = ui_->boxes[0].text;
        EXPECT_EQ(ui_->boxes[0].title, msg(376));
        EXPECT_NE(first.find(u"(F:)"), std::u16string::npos) << to_utf8(first);
        EXPECT_NE(first.find(u"Is it OK to use drive D: ?\n\nThe status of all drives is:"), std::u16string::npos)
            << to_utf8(first);
        EXPECT_NE(first.find(u"\nF:    No Disk"), std::u16string::npos) << to_utf8(first);
    }
    // Looks at the boxes of the last case, the only ones not cleared: its final box comes after
    // both other drives were turned down.
    EXPECT_EQ(ui_->boxes.back().title, msg(379));
    EXPECT_NE(ui_->boxes.back().text.find(msg(377) + u"F:"), std::u16string::npos) << shown();

    ui_->answers = {mb::IDCANCEL};
    // Makes the missing stick the first target, with no drive as the second.
    BACKUP_drive = u"F-";
    script({[](TBackupDialog& d) {
        d.pOkClick(control<TButton>(&d, u"pOk")); // the stick's letter is no entry of the list: the folder box decides
        return static_cast<int>(mrOk);
    }});
    EXPECT_EQ(do_backup(nullptr, 1), 'E');
}

TEST_F(TBackupTest, AStickTargetCopiesIntoItsRootAndSaysToRemoveIt) {
    // With a drive given, choose() does not use the path, so an empty one will do.
    script({choose({}, false, 'E')});
    EXPECT_EQ(do_backup(nullptr, 1), 'Y') << shown();
    EXPECT_TRUE(fs::exists(folder / "stick" / "Zelvane.phf"));
    EXPECT_TRUE(ui_->any_text_contains(msg(384) + (folder / "stick").u16string() + u"/" + msg(385))) << shown();
    EXPECT_EQ(str(BACKUP_drive).substr(0, 1), u"E");
}

// The creation mask for one test, put back after it.
struct TMask {
    // umask sets the new mask and returns the old one in the same call. The destructor puts it
    // back even when a failed ASSERT leaves the test early.
    explicit TMask(mode_t mask) : old(::umask(mask)) {}
    ~TMask() { ::umask(old); }
    // A copy would put the mask back a second time, at the end of its own life.
    TMask(const TMask&) = delete;
    TMask& operator=(const TMask&) = delete;
    mode_t old;
};

// A backup holds keys and records: what it copies and the folders it makes are the user's
// alone, whatever the creation mask; the folder the user chose is left as it is.
TEST_F(TBackupTest, BackupCopiesAndTheFoldersItMakesAreTheUsersAlone) {
    // Under 022 a folder asked for with 0777 becomes 0755 and a file asked for with 0666 becomes
    // 0644, so the 0700 and 0600 expected below cannot come from the mask alone.
    const TMask mask(022);
    for (const bool dated : {false, true}) {
        SCOPED_TRACE(dated ? "dated folder" : "into the folder");
        const fs::path target = folder / "disk" / (dated ? "dated" : "plain");
        fs::create_directories(target);
        // Set explicitly, since the mask has no effect here: the check after the backup needs a
        // known value to find unchanged.
        fs::permissions(target, fs::perms(0755));
        num_backupS = 0;
        script({choose(target, dated)});
        ASSERT_EQ(do_backup(nullptr, 1), 'Y') << shown();
        const fs::path into = dated ? target / today_folder(u"Data Zelvane") : target;
        if (dated) {
            EXPECT_EQ(static_cast<unsigned>(fs::status(into).permissions()) & 0777, 0700u);
        }
        EXPECT_EQ(static_cast<unsigned>(fs::status(target).permissions()) & 0777, 0755u);
        for (const char* name : {"Zelvane.phf", "John-Smith-1.bkey", "John-Smith-1_vkey.zve"})
            EXPECT_EQ(static_cast<unsigned>(fs::status(into / name).permissions()) & 0777, 0600u) << name;
    }
}

TEST_F(TBackupTest, CreateFolderTellsMadeExistingOrFailed) {
    const TMask mask(022);
    fs::create_directories(folder / "there");
    std::ofstream(folder / "a-file") << "x";
    struct TCase {
        const char* what;
        fs::path path;
        char answer;
    };
    // 'Y' is a folder just made, 'E' one that was there, '?' a failure. Missing parents are not
    // made, and a file of that name does not pass for an existing folder.
    const TCase cases[] = {
        {"new", folder / "new", 'Y'},
        {"existing", folder / "there", 'E'},
        {"a file of that name", folder / "a-file", '?'},
        {"no parent", folder / "missing" / "new", '?'},
        {"empty", fs::path(), '?'},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(create_folder(c.path.u16string().c_str()), c.answer);
    }
    EXPECT_EQ(static_cast<unsigned>(fs::status(folder / "new").permissions()) & 0777, 0700u);
    EXPECT_TRUE(fs::is_regular_file(folder / "a-file"));
    EXPECT_FALSE(fs::exists(folder / "missing"));
}

TEST_F(TBackupTest, AFailedCopyKeepsTheWindowOpenAndTheBackupUndone) {
    LAST_backup = 20250101;
    KEYS_backed_up = false;
    // Saves a known state, so that after the failure both the variables and the file can be
    // compared with it.
    ASSERT_TRUE(save_zelvane_perm());
    fs::create_directories(folder / "Broken.bkey"); // a folder cannot be copied as a file
    fs::create_directories(folder / "disk" / "bk");
    script({choose(folder / "disk" / "bk")});
    EXPECT_FALSE(backup_on_close(nullptr));
    EXPECT_EQ(static_cast<int32_t>(LAST_backup), 20250101);
    EXPECT_FALSE(KEYS_backed_up);
    // Both files must be open after the failed copy as well, because the program goes on running
    // with them.
    EXPECT_NE(profilE.FileMode(), ' ');
    EXPECT_NE(zelvane_perM.file.FileMode(), ' ');
    zelvane_perM.file.Close();
    ASSERT_TRUE(read_perm());
    EXPECT_EQ(static_cast<int32_t>(LAST_backup), 20250101);
    EXPECT_FALSE(KEYS_backed_up);
}

// Fails the next listing of one folder, by its exact name, once armed.
class TFolderUnreadable : public plat::os::TFileFaults {
public:
    // Puts itself in place as the fault hook and keeps the previous one for the destructor. Two
    // such objects must therefore end in the reverse order of their making.
    explicit TFolderUnreadable(std::string folder)
        : folder_(std::move(folder)), previous_(plat::os::set_file_faults(this)) {}
    ~TFolderUnreadable() override { plat::os::set_file_faults(previous_); }
    TFolderUnreadable(const TFolderUnreadable&) = delete;
    TFolderUnreadable& operator=(const TFolderUnreadable&) = delete;
    int during_listing(const std::string& folder) override {
        if (!armed || folder != folder_)
            return 0;
        // Disarmed before it answers, so that one listing fails and the later ones go through. An
        // answer of 0 means no fault.
        armed = false;
        return EIO;
    }
    bool armed = false;

private:
    std::string folder_;
    plat::os::TFileFaults* previous_;
};

// A backup without the files the listing did not show would pass for a whole one.
TEST_F(TBackupTest, AFolderThatCannotBeListedBacksUpNothingAndSaysWhy) {
    LAST_backup = 20250101;
    KEYS_backed_up = false;
    ASSERT_TRUE(save_zelvane_perm());
    fs::create_directories(folder / "disk" / "bk");
    // The fault compares names character by character, so the folder is taken as the platform
    // layer spells it. The expected box text is built from the same string.
    const std::string here = plat::os::current_folder();
    TFolderUnreadable unreadable(here);
    // Once the target is chosen: what the dialog asks first is no part of this.
    script({[&](TBackupDialog& d) {
        const int result = choose(folder / "disk" / "bk")(d);
        unreadable.armed = true;
        return result;
    }});
    {
        const TRealBoxes real_boxes;
        TBoxAnswers boxes({{1, (build_folder / "backup_folder_unreadable.png").string()}});
        EXPECT_FALSE(backup_on_close(nullptr));
        // Asserted and not just expected, because the lines below would read past the end of an
        // empty list.
        ASSERT_EQ(boxes.seen().size(), 1u);
        EXPECT_EQ(boxes.seen()[0].title, u"Info:");
        EXPECT_EQ(boxes.seen()[0].text, u"Nothing was backed up: the program's folder could not be read.\n   "
                                        u"cannot list " +
                                            plat::os::from_utf8(here) + u": " +
                                            plat::os::from_utf8(std::strerror(EIO)));
    }
    // The failed listing stops the backup before the first copy, so not even a partial set is left
    // that could pass for a backup.
    EXPECT_TRUE(fs::is_empty(folder / "disk" / "bk"));
    zelvane_perM.file.Close();
    ASSERT_TRUE(read_perm());
    EXPECT_EQ(static_cast<int32_t>(LAST_backup), 20250101);
    EXPECT_FALSE(KEYS_backed_up);
}

} // namespace

namespace {

TEST_F(TBackupTest, TheMainWindowRunsTheBackupFromItsLinkAndWhenItCloses) {
    TZVMainForm* main = make_main();
    end_start(main);
    script({[](TBackupDialog&) { return 7; }});
    // Starts as true, so that a false afterwards can only have come from the handler.
    bool can_close = true;
    main->FormCloseQuery(main, can_close);
    EXPECT_FALSE(can_close) << "Don't Exit keeps the window open";
    EXPECT_EQ(dialogs_seen_, 1);

    fs::create_directories(folder / "disk" / "bk");
    script({choose(folder / "disk" / "bk")});
    // The link ends in the same dialog hook, so the copy on disk shows that the whole way from the
    // click to the files was taken.
    main->BackupClick(control<TLabel>(main, u"Backup"));
    EXPECT_TRUE(fs::exists(folder / "disk" / "bk" / "Zelvane.phf")) << shown();
}

} // namespace
