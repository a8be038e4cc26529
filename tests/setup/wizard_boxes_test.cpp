// The wizard's questions and the damaged-file box as the user sees them: real boxes, each
// left as a screenshot in the build folder.

#include <gtest/gtest.h>

#include "forms/ui/vcl_ui_service.h"
#include "foundation/ui/ui_service.h"
#include "platform/vcl/vcl_testing.h"
#include "tests/setup/wizard_fixture.h"

namespace {

// Runs the setup wizard against real VCL boxes instead of the UI service that the base fixture put
// in place. Each test prepares a package and folders, queues its answers with answer_next_box, and
// only then starts the wizard through install() or a click on pAccept. The answers have to be
// queued first because the boxes open inside that call. The text of an answered box lands in a
// local string and its picture in a PNG, and both are checked afterwards together with the files
// on disk.
class WizardBoxesTest : public WizardTest {
protected:
    void SetUp() override {
        // The base goes first, so that the service it sets up is the one taken out and kept on the
        // next line.
        WizardTest::SetUp();
        kept_ = set_ui_service(nullptr);
        install_vcl_ui_service();
    }
    // Undoes SetUp in reverse: the earlier service is back in place before the base fixture takes
    // down its own state.
    void TearDown() override {
        (void)set_ui_service(std::move(kept_));
        WizardTest::TearDown();
    }
    // Owns the replaced service from SetUp until TearDown moves it back.
    std::unique_ptr<TUiService> kept_;
};

TEST_F(WizardBoxesTest, NoPreviousVersion) {
    // An update package meets an install folder that holds no installation, which is what raises
    // the question.
    SU_DISK_type = 'U';
    usual_package();
    String seen;
    // A picture left by an earlier run would satisfy the exists check below even if this run drew
    // none.
    fs::remove(png("setup_no_previous_version.png"));
    answer_next_box(mb::IDNO, &seen, png("setup_no_previous_version.png"));
    install();
    // rfind with position 0 can match only at the very start, so this is a "starts with" test; the
    // rest of the text is left open.
    EXPECT_EQ(seen.rfind(u"The folder that you are installing this update to,", 0), 0u) << to_utf8(seen);
    EXPECT_TRUE(fs::exists(png("setup_no_previous_version.png")));
    EXPECT_FALSE(fs::exists(install_path() / "zelvane"));
}

TEST_F(WizardBoxesTest, OldVersion) {
    usual_package();
    fs::create_directories(install_path());
    TFields f;
    // The installed settings claim 1.5, which makes the package the older of the two.
    f.version = 1.5f;
    make_settings(installed("Zelvane.phf"), f);
    String seen;
    fs::remove(png("setup_old_version.png"));
    answer_next_box(mb::IDNO, &seen, png("setup_old_version.png"));
    install();
    EXPECT_EQ(seen.rfind(u"The software you are installing is an old version!", 0), 0u) << to_utf8(seen);
    EXPECT_TRUE(fs::exists(png("setup_old_version.png")));
    // No at the question ends the install without completing it.
    EXPECT_FALSE(form_->Completed());
}

// One damaged file and nothing is installed: the box names it as the package does and says
// the installation is unchanged; no closing box follows.
TEST_F(WizardBoxesTest, ADamagedFileInstallsNothing) {
    add_settings(1.05f);
    add_entry("zelvane", "#!/bin/sh\n", true);
    write_bytes((pkg_ / "extra.txt").string(), "changed after the manifest was written");
    // The manifest's value for extra.txt does not match its content, so this one entry counts as
    // damaged. It stands between the good entries zelvane and last.txt, which shows that a bad
    // file holds back those listed before it as well as those after.
    add_manifest("extra.txt", 0x1234);
    add_entry("last.txt", "last");
    fs::create_directories(install_path());
    make_settings(installed("Zelvane.phf"), TFields{});
    write_bytes(installed("extra.txt"), "previous content");
    String seen, closing;
    fs::remove(png("setup_damaged_file.png"));
    answer_next_box(mb::IDOK, &seen, png("setup_damaged_file.png"));
    // Queued only to catch a closing box that should not come: if one opened, its text would end
    // up in closing.
    answer_next_box(mb::IDOK, &closing);
    install();
    EXPECT_EQ(
        seen.rfind(u"File: extra.txt\nhas been damaged.\n\nNothing was installed: the installation is unchanged.", 0),
        0u)
        << to_utf8(seen);
    // Still empty, so no second box was answered.
    EXPECT_EQ(closing, u"");
    EXPECT_TRUE(fs::exists(png("setup_damaged_file.png")));
    EXPECT_EQ(read_all(installed("extra.txt")), "previous content");
    EXPECT_FALSE(fs::exists(installed("last.txt")));
    EXPECT_FALSE(fs::exists(installed("zelvane")));
    EXPECT_FALSE(form_->Completed());
}

TEST_F(WizardBoxesTest, TheNextDiskPrompt) {
    // With two disks the install has to ask for part 2; Cancel at that prompt leaves it
    // incomplete.
    NUM_disks = 2;
    usual_package();
    String seen;
    fs::remove(png("setup_insert_disk.png"));
    answer_next_box(mb::IDCANCEL, &seen, png("setup_insert_disk.png"));
    install();
    EXPECT_EQ(seen, u"Please insert the memory stick or CD labeled\n    \"Part #2\"");
    EXPECT_TRUE(fs::exists(png("setup_insert_disk.png")));
    EXPECT_FALSE(form_->Completed());
}

TEST_F(WizardBoxesTest, TheClosingBoxOfACompleteInstall) {
    usual_package();
    String seen;
    fs::remove(png("setup_closing_box.png"));
    answer_next_box(mb::IDOK, &seen, png("setup_closing_box.png"));
    install();
    EXPECT_EQ(seen, u"To start Data Zelvane:\nGo to your desktop and double-click the Data Zelvane icon.\n");
    EXPECT_TRUE(fs::exists(png("setup_closing_box.png")));
    EXPECT_TRUE(wizard_closed());
}

TEST_F(WizardBoxesTest, TheRestoreNamesTheFilesItDidNotMake) {
    usual_package();
    fs::create_directories(install_path());
    TFields f;
    f.version = 1.05f;
    make_settings(installed("Zelvane.phf"), f);
    // The three names cover the three outcomes: notes.pdf is only in the install folder and stays,
    // letter.txt is in both and is moved aside, and Profile.phf from the backup clashes with no
    // file here, so the box does not mention it.
    write_bytes(installed("notes.pdf"), "mine");
    write_bytes(installed("letter.txt"), "my letter");
    const fs::path backup = home_ / "backup";
    fs::create_directories(backup);
    write_bytes((backup / "Profile.phf").string(), "restored profile");
    write_bytes((backup / "letter.txt").string(), "the backup's letter");
    String seen, closing;
    fs::remove(png("setup_restore_kept.png"));
    answer_next_box(mb::IDOK, &seen, png("setup_restore_kept.png"));
    // Answers are used in the order queued: the box naming the kept files comes first, the closing
    // box second.
    answer_next_box(mb::IDOK, &closing);
    show_form();
    accept_agreement();
    control<TEdit>(u"pRestoreFolder")->SetText(widen(backup.string()));
    control<TButton>(u"pAccept")->Click();
    // The whole text is compared, so an extra file name in either list would fail the test.
    EXPECT_EQ(seen, u"These files in the install folder are not part of the installation; they were left as they "
                    u"were:\n   notes.pdf\n\nThe backup holds files of the same names as these, so they were moved "
                    u"into\n   " +
                        widen(install_path().string()) + u"/OldVersion:\n   letter.txt");
    EXPECT_TRUE(fs::exists(png("setup_restore_kept.png")));
    EXPECT_EQ(read_all(installed("OldVersion/letter.txt")), "my letter");
    EXPECT_EQ(read_all(installed("notes.pdf")), "mine");
}

// Without a desktop folder the closing box says how to start the program from the menu,
// in one line more.
TEST_F(WizardBoxesTest, TheClosingBoxWithoutADesktopFolder) {
    usual_package();
    // The folder has to be gone before install() runs, since the closing box depends on whether it
    // exists.
    fs::remove_all(desktop_path());
    String seen;
    fs::remove(png("setup_closing_box_no_desktop.png"));
    answer_next_box(mb::IDOK, &seen, png("setup_closing_box_no_desktop.png"));
    install();
    EXPECT_EQ(seen, u"To start Data Zelvane:\nChoose Data Zelvane in your menu of applications.\nNo desktop icons: "
                    u"there is no desktop folder.\n");
    EXPECT_TRUE(fs::exists(png("setup_closing_box_no_desktop.png")));
    EXPECT_TRUE(form_->Completed());
}

// An install into another folder than the installation the entries start: the question, No
// its default, before anything changes.
TEST_F(WizardBoxesTest, TheQuestionBeforeTheEntriesMove) {
    usual_package();
    answer_next_box(mb::IDOK); // the first install's closing box
    install();
    ASSERT_TRUE(form_->Completed());
    // The second run needs a form of its own; clearing the pointer keeps the destroyed one from
    // being used again.
    destroy_object(form_);
    form_ = nullptr;
    String seen;
    fs::remove(png("setup_installed_elsewhere.png"));
    answer_next_box(mb::IDNO, &seen, png("setup_installed_elsewhere.png"));
    show_form();
    accept_agreement();
    control<TEdit>(u"pInstallFolder")->SetText(widen((home_ / "Apps/Zelvane").string()));
    control<TButton>(u"pAccept")->Click();
    EXPECT_EQ(seen.rfind(u"Data Zelvane is already installed in:\n   " + widen(install_path().string()), 0), 0u)
        << to_utf8(seen);
    EXPECT_TRUE(fs::exists(png("setup_installed_elsewhere.png")));
    // The new folder was not even created, so the question came before any work on disk.
    EXPECT_FALSE(fs::exists(home_ / "Apps/Zelvane"));
    EXPECT_FALSE(wizard_closed());
}

// The folders that cannot be the program's own, typed as a user types them: each refused in
// a box that names it and says why; a folder of the user's with files is asked about, No
// its default. Nothing is made in any of them.
TEST_F(WizardBoxesTest, FoldersThatAreNotThePrograms) {
    usual_package();
    fs::create_directories(home_ / "Documents");
    write_bytes((home_ / "Documents/letter.odt").string(), "my letter");
    struct TCase {
        const char* typed;
        const char* shot;
        // Only the start of the box is compared; the third case, for example, stops before the
        // question itself.
        std::u16string says; // the box's first lines
    };
    // The "~" is typed literally, while the expected text holds the full home path, so the cases
    // also check that the wizard expands it.
    const TCase cases[] = {
        {"~", "setup_folder_home.png",
         u"Cannot install into:\n   " + widen(home_.string()) +
             u"\nThis is your home folder: the program's\nfiles would lie among your own, and no\nuninstall could tell "
             u"them apart.\n\nChoose a folder of its own, which the install makes.\n       Try again?"},
        {"/usr/local/zelvane", "setup_folder_system.png",
         u"Cannot install into:\n   /usr/local/zelvane\nThis is a folder of the system: its files\nbelong to the "
         u"system and its packages,\nnot to a program of yours.\n\nChoose a folder of its own, which the install "
         u"makes.\n       Try again?"},
        {"~/Documents", "setup_folder_users_files.png",
         u"The folder\n   " + widen((home_ / "Documents").string()) +
             u"\nalready holds 1 file or folder of yours:\n      letter.odt\n\nThe program's files would lie among "
             u"them."},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.typed);
        String seen;
        fs::remove(png(c.shot));
        // No fits both kinds of box: it declines "Try again?" in the first two cases and the use
        // of the folder in the third.
        answer_next_box(mb::IDNO, &seen, png(c.shot));
        show_form();
        accept_agreement();
        control<TEdit>(u"pInstallFolder")->SetText(widen(c.typed));
        control<TButton>(u"pAccept")->Click();
        EXPECT_EQ(seen.rfind(c.says, 0), 0u) << to_utf8(seen);
        EXPECT_TRUE(fs::exists(png(c.shot)));
        EXPECT_FALSE(wizard_closed());
        // Both places are checked in every round, whichever folder was typed.
        EXPECT_FALSE(fs::exists(home_ / "zelvane"));
        EXPECT_FALSE(fs::exists(home_ / "Documents/zelvane"));
        EXPECT_EQ(read_all((home_ / "Documents/letter.odt").string()), "my letter");
        // Each round opens a new form, and the run after the loop also starts without one.
        destroy_object(form_);
        form_ = nullptr;
    }
    // Yes takes the folder of the user's: the program goes in beside the letter.
    answer_next_box(mb::IDYES);
    // Second in the queue, after the Yes that accepts the folder.
    answer_next_box(mb::IDOK); // the closing box
    show_form();
    accept_agreement();
    // The same folder as in the third case, so only the answer makes the difference.
    control<TEdit>(u"pInstallFolder")->SetText(u"~/Documents");
    control<TButton>(u"pAccept")->Click();
    EXPECT_TRUE(form_->Completed());
    EXPECT_TRUE(fs::exists(home_ / "Documents/zelvane"));
    EXPECT_EQ(read_all((home_ / "Documents/letter.odt").string()), "my letter");
}

} // namespace
