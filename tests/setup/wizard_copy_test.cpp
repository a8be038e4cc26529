// The Install step and the copy: on the real form, what is installed where, what is kept,
// what stops an install and what the user is told; the copy's steps over a run of their own.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <thread>

#include "foundation/os/os_helpers.h"
#include "platform/os/clock.h"
#include "platform/os/file_faults.h"
#include "platform/os/process.h"
#include "platform/os/xdg_assoc.h"
#include "platform/vcl/vcl_testing.h"
#include "records/physical_file.h"
#include "records/program/record_layouts.h"
#include "records/program/record_templates.h"
#include "records/program/sample_pair.h"
#include "setup/wizard/backup_restore.h"
#include "setup/wizard/copy_entry.h"
#include "setup/wizard/insert_disk.h"
#include "tests/setup/wizard_fixture.h"

namespace {

// Alive and not merely waiting to be collected by whoever inherited it.
bool running(pid_t pid) {
    // A pid that is gone has no stat file, so the open fails, getline reads nothing and the answer
    // is false.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return false;
    // The state letter stands two characters after the bracket that closes the command name. The
    // name may itself hold brackets and spaces, so the last ')' is taken. In "123 (sh) Z 1" it is
    // at index 7 and the state at index 9: 'Z', a zombie, counts as not running.
    const size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

// Adds to the wizard fixture an installation that is there before the run, and checks on the boxes
// shown. The tests tell an untouched installation by the texts written here: "echo old" in the
// program and "the user's profile" in the record file.
class WizardCopyTest : public WizardTest {
protected:
    // An earlier installation of the given version with one record file of the user's.
    void earlier_installation(float version, bool with_settings = true) {
        // Can be called on a folder that exists already. With with_settings false the program and
        // the profile are there but Zelvane.phf is not, for tests that need a folder without it or
        // that write their own settings.
        fs::create_directories(install_path());
        if (with_settings) {
            TFields f;
            f.version = version;
            make_settings(installed("Zelvane.phf"), f);
        }
        make_program(installed("zelvane"), "#!/bin/sh\necho old\n");
        write_bytes(installed("Profile.phf"), "the user's profile");
    }
    bool no_box_holds(const std::u16string& part) { return !ui_->any_text_contains(part); }
    // Every box since the last check was the closing box of a complete install.
    ::testing::AssertionResult only_closing_boxes() {
        // No box at all passes too, so a test that needs the closing box itself has to count the
        // boxes. The title must match in full. The list is emptied only on success, so after a
        // failure the boxes are still there to look at, and after a success the next check starts
        // afresh.
        for (const auto& box : ui_->boxes)
            if (box.title != u"Setup has completed successfully.")
                return ::testing::AssertionFailure() << "a box \"" << to_utf8(box.title) << "\": " << to_utf8(box.text);
        ui_->boxes.clear();
        return ::testing::AssertionSuccess();
    }
};

TEST_F(WizardCopyTest, AFullPackageInstallsIntoTheUsersDataFolder) {
    usual_package();
    // The package is a file of its own beside the unpacked folder, and the installer learns its
    // path from the variable sfxname. The closing box and the copy in the installation folder both
    // use its bare name, ZV-Full.run.
    write_bytes((temp_ / "ZV-Full.run").string(), "the package");
    ::setenv("sfxname", (temp_ / "ZV-Full.run").c_str(), 1);
    install();
    EXPECT_TRUE(wizard_closed());
    // The closing box names the downloaded package and the desktop entry, which was made
    // with the one in the program group; the first entry's program is the one to start.
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].title, u"Setup has completed successfully.");
    EXPECT_EQ(ui_->boxes[0].text, u"The file: ZV-Full.run (which you downloaded), has\nbeen put in the folder where "
                                  u"Data Zelvane is installed.\nA copy will be saved to your backup the first time\n"
                                  u"you do a backup.\n\nTo start Data Zelvane:\nGo to your desktop and double-click "
                                  u"the Data Zelvane icon.\n");
    ui_->boxes.clear();
    for (const char* entry : {"Data-Zelvane.desktop", "Uninstall-Data-Zelvane.desktop"}) {
        EXPECT_TRUE(fs::exists(desktop_path() / entry)) << entry;
        EXPECT_TRUE(fs::exists(data_ / "applications/Zelvane" / entry)) << entry;
    }
    // The expected command goes through exec_quote as the entry's own does, so the check holds
    // whatever characters the temporary folder's path has.
    EXPECT_EQ(entry_value(desktop_path() / "Data-Zelvane.desktop", "Exec"), plat::os::exec_quote(installed("zelvane")));
    EXPECT_EQ(entry_value(desktop_path() / "Data-Zelvane.desktop", "Path"), install_path().string());
    EXPECT_EQ(control<TLabel>(u"pMessage")->Caption(), u"Creating the menu and desktop entries..12");
    EXPECT_EQ(read_all(installed("zelvane")), "#!/bin/sh\necho zelvane\n");
    // The program can be run by its owner and the settings only read and written by him; group and
    // others get nothing. The same holds for the folder and both sample key files below.
    EXPECT_EQ(mode_of(installed("zelvane")), 0700u);
    EXPECT_EQ(mode_of(installed("Zelvane.phf")), 0600u);
    // The package's setup program is installed under the name uninstall. Neither setup nor
    // SETUP.PHF may turn up under its own name.
    EXPECT_EQ(read_all(installed("uninstall")), "#!/bin/sh\nexit 0\n");
    EXPECT_EQ(entry_value(desktop_path() / "Uninstall-Data-Zelvane.desktop", "Exec"),
              plat::os::exec_quote(installed("uninstall")));
    EXPECT_FALSE(fs::exists(install_path() / "setup"));
    EXPECT_FALSE(fs::exists(install_path() / "SETUP.PHF"));
    EXPECT_EQ(read_all(installed("Help/index.html")), "<html>help</html>");
    EXPECT_EQ(read_all(installed("ZV-Full.run")), "the package");
    EXPECT_EQ(mode_of(installed(to_utf8(SAMPLE_BKEY))), 0600u);
    EXPECT_EQ(mode_of(installed(to_utf8(SAMPLE_VKEY))), 0600u);
    EXPECT_EQ(mode_of(install_path().string()), 0700u);
    EXPECT_EQ(control<TProgressBar>(u"pProgressBar")->Position(), 100);
    EXPECT_TRUE(form_->Completed());
}

// An install is all or nothing: one damaged file and nothing of the earlier installation
// is replaced, converted or backed up, whichever file it is; the box names the damaged
// files as the package names them, and the run does not count as done.
TEST_F(WizardCopyTest, ADamagedFileInstallsNothing) {
    // The files whose checksum is spoiled, and the words the box must begin with.
    struct TCase {
        std::vector<const char*> damaged;
        const char16_t* told;
    };
    // One damaged file is told in the singular, several as a list. The last case names quenor.jpg
    // first but expects zelvane first: the list follows the order of the manifest, where
    // quenor.jpg was added last.
    const TCase cases[] = {
        {{"zelvane"}, u"File: zelvane\nof the package ZV-UPGRADE.run\nhas been damaged.\n\n"},
        {{"Profile.phf"}, u"File: Profile.phf\nof the package ZV-UPGRADE.run\nhas been damaged.\n\n"},
        {{"setup"}, u"File: setup\nof the package ZV-UPGRADE.run\nhas been damaged.\n\n"},
        {{"quenor.jpg", "zelvane"},
         u"These files\nof the package ZV-UPGRADE.run have been damaged:\n   zelvane\n   quenor.jpg\n\n"},
    };
    SU_DISK_type = 'U';
    // The package is 1.06 over an installed 1.05, so no question about an older version comes
    // between and the one box expected is the one about the damage.
    usual_package(1.06f);
    add_entry("Profile.phf", "the package's profile");
    add_entry("quenor.jpg", "the logo");
    write_bytes((temp_ / "ZV-UPGRADE.run").string(), "a damaged package");
    ::setenv("sfxname", (temp_ / "ZV-UPGRADE.run").c_str(), 1);
    for (const TCase& c : cases) {
        SCOPED_TRACE(to_utf8(c.told));
        fs::remove_all(install_path());
        earlier_installation(1.05f);
        make_program(installed("uninstall"), "the old uninstaller");
        write_bytes(installed("ZV-UPGRADE.run"), "the good package");
        // Path to content for everything below the folder. Folders get an empty text, so a file or
        // folder that was added, removed or changed makes the two maps differ.
        std::map<std::string, std::string> before;
        for (const auto& e : fs::recursive_directory_iterator(install_path()))
            before[e.path().string()] = e.is_regular_file() ? read_all(e.path().string()) : "";
        // The file stays as it is and its recorded checksum is changed: flipping the lowest bit
        // makes the two disagree. The manifest counts from 1.
        for (int i = 1; i <= FILE_name.Upper(); ++i)
            for (const char* d : c.damaged)
                if (TString(widen(d).c_str()) == FILE_name[i])
                    FILE_parity[i] ^= 1;
        install();
        // The same flip a second time gives back the right checksum, since x ^ 1 ^ 1 is x. Without
        // it the damage of one case would carry over into the next, because the package is built
        // once for all of them.
        for (int i = 1; i <= FILE_name.Upper(); ++i)
            for (const char* d : c.damaged)
                if (TString(widen(d).c_str()) == FILE_name[i])
                    FILE_parity[i] ^= 1;
        std::map<std::string, std::string> after;
        for (const auto& e : fs::recursive_directory_iterator(install_path()))
            after[e.path().string()] = e.is_regular_file() ? read_all(e.path().string()) : "";
        EXPECT_EQ(after, before);
        EXPECT_FALSE(form_->Completed());
        EXPECT_TRUE(wizard_closed());
        ASSERT_EQ(ui_->boxes.size(), 1u);
        EXPECT_EQ(ui_->boxes[0].title, u"Damaged Package:");
        // rfind with position 0 can match only at the start, so comparing its result with 0 asks
        // whether the text begins with these words. The tests below use the same form.
        EXPECT_EQ(ui_->boxes[0].text.rfind(c.told, 0), 0u) << to_utf8(ui_->boxes[0].text);
        EXPECT_NE(ui_->boxes[0].text.find(u"\n\nNothing was installed: the installation is unchanged.\n\n"),
                  std::u16string::npos);
        // Named as the package names it, never by the folder it was unpacked into.
        EXPECT_EQ(ui_->boxes[0].text.find(widen(pkg_.string())), std::u16string::npos);
        // The next case counts its boxes from none, and its install must not meet the form of this
        // one.
        ui_->boxes.clear();
        destroy_object(form_);
        form_ = nullptr;
    }
}

// A sound package over the same installation completes, and the run counts as done.
TEST_F(WizardCopyTest, AWholePackageCompletes) {
    // The counterpart of the damaged package: the same versions and disk type with the checksums
    // left alone, which shows that it was the damage that stopped the install there.
    SU_DISK_type = 'U';
    usual_package(1.06f);
    earlier_installation(1.05f);
    install();
    EXPECT_TRUE(form_->Completed());
    EXPECT_EQ(read_all(installed("zelvane")), "#!/bin/sh\necho zelvane\n");
    EXPECT_TRUE(only_closing_boxes());
}

// The uninstaller is "uninstall" after every install, whatever earlier installs left: an
// uninstaller under its second name goes once the new one is in place, and a link under
// that name goes itself, never what it points at.
TEST_F(WizardCopyTest, TheUninstallerKeepsOneNameOverUpdates) {
    // What is in the folder before the first install: plain is "uninstall", dashed is
    // "un-install", and dashed_link makes the second a symbolic link instead of a file.
    struct TCase {
        const char* name;
        bool plain, dashed, dashed_link;
    };
    const TCase cases[] = {{"a new installation", false, false, false},
                           {"after an even number of updates", true, false, false},
                           {"after an odd number of updates", false, true, false},
                           {"both names", true, true, false},
                           {"a link under the second name", false, true, true}};
    usual_package();
    // The link's target lies outside the installation folder, so clearing that folder between the
    // cases does not touch it.
    write_bytes(path("linked"), "the user's file");
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(install_path());
        fs::create_directories(install_path());
        if (c.plain)
            make_program(installed("uninstall"), "old");
        // The link is asked for first: its case has dashed set as well, and only one thing can
        // stand under the name.
        if (c.dashed_link)
            fs::create_symlink(path("linked"), installed("un-install"));
        else if (c.dashed)
            make_program(installed("un-install"), "older");
        // Three installs in a row, so that a name that changed with each update would show in one
        // of the rounds whether the count is odd or even.
        for (int update = 0; update < 3; ++update) {
            install();
            EXPECT_EQ(read_all(installed("uninstall")), "#!/bin/sh\nexit 0\n") << update;
            // symlink_status looks at the link itself. Plain exists would follow it, and a link
            // left behind with its target gone would pass as removed.
            EXPECT_FALSE(fs::exists(fs::symlink_status(installed("un-install")))) << update;
            EXPECT_EQ(entry_value(desktop_path() / "Uninstall-Data-Zelvane.desktop", "Exec"),
                      plat::os::exec_quote(installed("uninstall")))
                << update;
            EXPECT_TRUE(form_->Completed());
            destroy_object(form_);
            form_ = nullptr;
        }
        EXPECT_EQ(read_all(path("linked")), "the user's file");
    }
}

// Calls the backup step by itself, with the clock held still and the folder's date set, so the age
// of OldVersion is exact to the second.
TEST_F(WizardCopyTest, OldVersionIsRenewedOnlyAfterEightDays) {
    struct TCase {
        // Negative for a folder dated in the future: -2 puts it at today + 172800 seconds, and
        // such a folder is not renewed.
        int days_old; // of OldVersion's modification date
        bool restore;
        bool copied;
    };
    // Seven days is still too fresh and eight is enough. A restore renews the copy whatever its
    // age, here after one day.
    const TCase cases[] = {{7, false, false}, {-2, false, false}, {8, false, true}, {1, true, true}};
    usual_package();
    const int64_t today = 1800000000;
    // The clock is shared by the whole process, so it is given back at the end of the test.
    plat::os::set_test_now(today);
    for (const TCase& c : cases) {
        fs::remove_all(install_path());
        earlier_installation(1.05f);
        make_program(installed("x_vkey.zve"), "key");
        fs::create_directories(install_path() / "OldVersion");
        // The first time is the last access, the second the modification. For 8 days the second is
        // 1800000000 - 691200 = 1799308800. It is set after the folder is made and with nothing
        // written into it afterwards, as a new entry would move the date.
        const timespec times[2] = {{today, 0}, {today - int64_t{c.days_old} * 86400, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, (install_path() / "OldVersion").c_str(), times, 0), 0);
        TSetupRun run;
        folder_page_run(run);
        // For this step it is enough that a restore folder is named; the case with restore set
        // expects the copy although OldVersion is one day old.
        if (c.restore)
            run.restore_folder = widen(home_.string()).c_str();
        // A backup that is not due is no failure: the step returns true in all four cases, and
        // only the files tell whether it copied.
        EXPECT_TRUE(backup_files(run, recording_view())) << c.days_old;
        for (const char* f : {"Zelvane.phf", "Profile.phf", "x_vkey.zve"})
            EXPECT_EQ(fs::exists(install_path() / "OldVersion" / f), c.copied) << c.days_old << " " << f;
        // The backup takes record files and keys. The program is not among them, even when the
        // copy is due.
        EXPECT_FALSE(fs::exists(install_path() / "OldVersion" / "zelvane"));
    }
    // Back to the real clock for the tests that follow.
    plat::os::set_test_now(std::nullopt);
}

TEST_F(WizardCopyTest, AFailedBackupClosesTheWizardWithNothingInstalled) {
    usual_package();
    earlier_installation(1.05f);
    plat::os::TFailingFiles faults;
    // With an allowance of 0 the first write to a path holding "OldVersion" already fails, so it
    // is the backup that breaks and not the copying of the package.
    faults.disk_full_after(0, "OldVersion");
    install();
    EXPECT_TRUE(wizard_closed());
    EXPECT_TRUE(reported(u"Cannot write to file: "));
    // The backup comes before the first entry is copied, so its failure leaves the old program in
    // place and no uninstaller is made.
    EXPECT_EQ(read_all(installed("zelvane")), "#!/bin/sh\necho old\n");
    EXPECT_FALSE(fs::exists(install_path() / "uninstall"));
}

TEST_F(WizardCopyTest, WhichEntriesAreInstalled) {
    struct TCase {
        const char16_t* entry;
        bool at0, at32, at64;
    };
    // The installer's own files are left out whatever the platform, also in a subfolder. A name
    // ending in 32.exe or 64.exe, in either case, goes only where the bits match and so nowhere at
    // 0. Other names go everywhere.
    const TCase cases[] = {
        {u"SETUP.PHF", false, false, false},    {u"sub/Autorun.inf", false, false, false},
        {u"Zelvane32.exe", false, true, false}, {u"tool64.EXE", false, false, true},
        {u"zelvane", true, true, true},         {u"Help", true, true, true},
    };
    TSetupRun run;
    folder_page_run(run);
    for (const TCase& c : cases) {
        const bool expected[] = {c.at0, c.at32, c.at64};
        // Walks along expected in step with the loop over 0, 32 and 64, so the order of the two
        // lists must stay the same.
        int k = 0;
        for (int bits : {0, 32, 64}) {
            run.platform_bits = bits;
            EXPECT_EQ(should_copy(run, TString(c.entry)), expected[k++]) << to_utf8(c.entry) << " at " << bits;
        }
    }
}

TEST_F(WizardCopyTest, TheProbePicksThe64Or32BitProgram) {
    for (bool runs : {true, false}) {
        // Both rounds build the package anew: the manifest lists are cut to nothing and the
        // folders removed, or the entries of the first round would still be counted in the second.
        FILE_name.Stretch(0);
        FILE_parity.Stretch(0);
        fs::remove_all(pkg_);
        fs::remove_all(install_path());
        fs::create_directories(pkg_);
        add_settings(1.05f);
        // Only the last argument differs between the rounds: it decides whether the 64 bit program
        // can be run. The 32 bit one can be run in both.
        add_entry("tool64.exe", "#!/bin/sh\nexit 0\n", runs);
        add_entry("tool32.exe", "#!/bin/sh\nexit 0\n", true);
        TSetupRun run;
        folder_page_run(run);
        ASSERT_TRUE(insert_disk(run, 1, recording_view()));
        EXPECT_EQ(run.platform_bits, runs ? 64 : 32);
        // The manifest has three entries but two paths are kept: the program for the other word
        // size is dropped when the disk is read, before any copying.
        ASSERT_EQ(run.FromPath.Upper(), 2);
        EXPECT_EQ(run.FromPath[2], TString(runs ? u"tool64.exe" : u"tool32.exe"));
        // The same choice once more through the real form, since the run above was only a run of
        // its own and installed nothing.
        install();
        EXPECT_EQ(fs::exists(install_path() / "tool64.exe"), runs);
        EXPECT_EQ(fs::exists(install_path() / "tool32.exe"), !runs);
        destroy_object(form_);
        form_ = nullptr;
    }
}

TEST_F(WizardCopyTest, AProbeThatNeverEndsIsEndedWithWhatItStarted) {
    add_settings(1.05f);
    const fs::path pids = home_ / "pids";
    // The script writes down its own pid and that of the sleep it put in the background, then
    // waits for it. The probe therefore neither ends by itself nor is alone.
    add_entry("tool64.exe", "#!/bin/sh\nsleep 60 &\necho $$ $! > '" + pids.string() + "'\nwait\n", true);
    // Room for a busy machine to start the probe and let it write down what it started.
    probe_limit_mS = 2000;
    TSetupRun run;
    folder_page_run(run);
    ASSERT_TRUE(insert_disk(run, 1, recording_view()));
    // A program that started and had to be ended did run, so the machine counts as 64 bit.
    EXPECT_EQ(run.platform_bits, 64);
    std::ifstream in(pids);
    // Both begin at 0 so that a missing or half written file is caught by the checks below and no
    // wrong process is asked about.
    pid_t shell = 0, child = 0;
    in >> shell >> child;
    ASSERT_GT(shell, 0);
    ASSERT_GT(child, 0);
    // The shell must be gone as soon as insert_disk returns, with no waiting.
    EXPECT_FALSE(running(shell));
    // The child may take a moment to go, so it is polled. The limit of 30 seconds plus the 2 of
    // the probe stays below the 60 of the sleep, so a child that merely ran to its end cannot pass
    // for one that was ended.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (running(child) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(running(child));
}

TEST_F(WizardCopyTest, ARestoreIntoAnExistingFolderKeepsFoldersAndTheUsersKeys) {
    usual_package();
    // The package and the backup both bring an Ntru.bkey with different contents, so the text
    // found at the end shows which of the two won.
    add_entry("Ntru.bkey", "the package's key");
    earlier_installation(1.05f);
    // Neither in the package nor in the backup: the kind of file that a restore over an existing
    // folder has to leave and to name.
    write_bytes(installed("old.txt"), "the user's, not the install's");
    fs::create_directories(install_path() / "OldVersion");
    fs::create_directories(install_path() / "Help");
    fs::create_directories(install_path() / "my.notes");
    write_bytes(installed("my.notes/a"), "mine");
    // Outside the installation folder, so the restore reads from a place that the install itself
    // does not write to.
    const fs::path backup = home_ / "backup";
    fs::create_directories(backup);
    write_bytes((backup / "Profile.phf").string(), "restored profile");
    write_bytes((backup / "Ntru.bkey").string(), "the user's key");
    // The page is gone through by hand here, because the restore folder has to be typed in before
    // Install is clicked.
    show_form();
    accept_agreement();
    control<TEdit>(u"pRestoreFolder")->SetText(widen(backup.string()));
    control<TButton>(u"pAccept")->Click();
    EXPECT_EQ(read_all(installed("Ntru.bkey")), "the user's key");
    EXPECT_FALSE(fs::exists(install_path() / SAMPLE_VKEY)); // no sample pair over restored keys
    // A file the install did not make stays, and the user is told.
    EXPECT_EQ(read_all(installed("old.txt")), "the user's, not the install's");
    EXPECT_TRUE(ui_->any_text_contains(u"they were left as they were:\n   old.txt"));
    EXPECT_EQ(read_all(installed("my.notes/a")), "mine");
    EXPECT_TRUE(fs::is_directory(install_path() / "OldVersion"));
    EXPECT_TRUE(fs::exists(install_path() / "Help" / "index.html"));
    // Whatever OldVersion's age, the data from before the restore are in it.
    EXPECT_EQ(read_all(installed("OldVersion/Profile.phf")), "the user's profile");
}

TEST_F(WizardCopyTest, ARestoreDeletesNothingInAFolderWithoutTheSettingsFile) {
    usual_package();
    // The folder holds a program and a profile but no Zelvane.phf. The restore must not take it
    // for its own and clear it.
    earlier_installation(1.05f, false);
    write_bytes(installed("letter.doc"), "stays");
    const fs::path backup = home_ / "backup";
    fs::create_directories(backup);
    write_bytes((backup / "Profile.phf").string(), "restored profile");
    show_form();
    accept_agreement();
    control<TEdit>(u"pRestoreFolder")->SetText(widen(backup.string()));
    control<TButton>(u"pAccept")->Click();
    EXPECT_EQ(read_all(installed("letter.doc")), "stays");
}

TEST_F(WizardCopyTest, TheSamplePairIsMadeOnceAndNeverReplaced) {
    usual_package();
    install();
    const std::string first = read_all(installed(to_utf8(SAMPLE_VKEY)));
    // Two empty texts would be equal as well, and the comparison after the second install would
    // then prove nothing.
    ASSERT_FALSE(first.empty());
    destroy_object(form_);
    form_ = nullptr;
    install();
    EXPECT_EQ(read_all(installed(to_utf8(SAMPLE_VKEY))), first);
    EXPECT_TRUE(only_closing_boxes());
}

TEST_F(WizardCopyTest, VersionQuestions) {
    // An update into a folder without the program; No changes nothing and opens the picker,
    // to change to the folder with the previous version. The wizard stays on its page.
    SU_DISK_type = 'U';
    usual_package();
    // The answer is queued before the install starts, as the question comes up while install() is
    // running.
    ui_->answers.push_back(mb::IDNO);
    install();
    auto t = texts();
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].rfind(u"The folder that you are installing this update to,", 0), 0u);
    // texts() has taken the boxes it returned, so nothing else is left to be seen here: the one
    // question was all that was asked.
    EXPECT_EQ(ui_->boxes.size(), 0u);
    EXPECT_FALSE(fs::exists(install_path()));
    EXPECT_EQ(picked_titles_, std::vector<std::u16string>{u"Select the folder with your previous version:"});
    EXPECT_FALSE(wizard_closed());
    EXPECT_EQ(control<TLabel>(u"pMessage")->Caption(),
              u"Choose the folder of your previous version, then click Install.");
    destroy_object(form_);
    form_ = nullptr;

    // An older package over a newer installation; No cancels.
    SU_DISK_type = 'F';
    earlier_installation(1.5f);
    ui_->answers.push_back(mb::IDNO);
    install();
    // Yes erases the newer installation: No is the default.
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].type & mb::DEFBUTTON2, mb::DEFBUTTON2);
    t = texts();
    ASSERT_EQ(t.size(), 1u);
    // Both versions are told with three decimals: 1.05 as 1.050 and 1.5 as 1.500.
    EXPECT_EQ(t[0], u"The software you are installing is an old version!\n\nAre you sure you want to setup an old "
                    u"version (v 1.050)\nof the software and erase the new one (v 1.500)\ncurrently on your hard "
                    u"drive?");
    EXPECT_FALSE(form_->Completed());
    EXPECT_EQ(read_all(installed("zelvane")), "#!/bin/sh\necho old\n");
    EXPECT_FALSE(fs::exists(install_path() / "uninstall"));
}

// The version checks come before the first entry of a run: each question's No stops the
// copy loop, and only the older package's No cancels the run.
TEST_F(WizardCopyTest, TheVersionChecksComeBeforeTheFirstEntry) {
    struct TCase {
        const char* name;
        char disk_type;
        float installed; // 0: no program in the folder
        int answer;      // to the question; 0: none is asked
        TEntryResult result;
        bool cancelled;
    };
    // The same version counts as not older, so 1.05 over 1.05 asks nothing. The two refusals end
    // differently: without a previous version the run is not cancelled and the user can choose
    // another folder, while refusing the older package cancels it.
    const TCase cases[] = {
        {"a new install", 'F', 0, 0, TEntryResult::copied, false},
        {"an update of the same version", 'U', 1.05f, 0, TEntryResult::copied, false},
        {"an update without a program, no", 'U', 0, mb::IDNO, TEntryResult::no_previous_version, false},
        {"an update without a program, yes", 'U', 0, mb::IDYES, TEntryResult::copied, false},
        {"an older package, no", 'F', 1.5f, mb::IDNO, TEntryResult::stopped, true},
        {"an older package, yes", 'F', 1.5f, mb::IDYES, TEntryResult::copied, false},
    };
    usual_package();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(install_path());
        // The folder is there even when no program is, so the update cases turn on the missing
        // program and not on a missing folder.
        fs::create_directories(install_path());
        if (c.installed > 0)
            earlier_installation(c.installed);
        SU_DISK_type = c.disk_type;
        TSetupRun run;
        folder_page_run(run);
        // copy_entry is called directly here, so the version that it compares with the installed
        // one is set by hand.
        run.package_version = 1.05f;
        if (c.answer)
            ui_->answers.push_back(c.answer);
        EXPECT_EQ(copy_entry(run, recording_view()), c.result);
        // Exactly one question for a case with an answer and none for the others. This also shows
        // that no queued answer is left over for the next case.
        EXPECT_EQ(texts().size(), c.answer ? 1u : 0u);
        EXPECT_EQ(run.cancel_flag, c.cancelled);
        // Only an entry that went on is copied: the first, the installer as the uninstaller.
        const bool went_on = c.result == TEntryResult::copied;
        EXPECT_EQ(fs::exists(install_path() / "uninstall"), went_on);
        // The index starts at 1 and moves to 2 only past an entry that was dealt with. After a
        // refusal it still points at the first, so the run could begin again there.
        EXPECT_EQ(run.file_index, went_on ? 2 : 1);
    }
}

// What one entry's copy tells the copy loop: a failed copy lets the install go on without
// counting as whole; a record file that does not convert, or a help folder that cannot be
// written, breaks the run and leaves the file index on the entry.
TEST_F(WizardCopyTest, WhatOneEntrysCopyTellsTheLoop) {
    // Declared before the cases because one of them starts the faults inside its arrange function.
    // They have to outlast that call and work until copy_entry is done.
    std::optional<plat::os::TFailingFiles> faults;
    struct TCase {
        const char* name;
        // Runs once the manifest and the installation folder are empty, and puts in place what the
        // case needs.
        std::function<void()> arrange;
        TEntryResult result;
        bool all_copied, cancelled;
    };
    const TCase cases[] = {
        {"a plain file", [&] { add_entry("notes.txt", "notes"); }, TEntryResult::copied, true, false},
        {"a file where a folder stands",
         [&] {
             add_entry("quenor.jpg", "the logo");
             // A folder of the same name stands where the file should go, so the file cannot take
             // its place. This is the failure that lets the run go on: all_copied turns false, but
             // the index still moves to 2.
             fs::create_directories(install_path() / "quenor.jpg");
         },
         TEntryResult::failed, false, false},
        {"a record file that does not convert",
         [&] {
             // There has to be an installed Profile.phf, as only then is there something to
             // convert. The package's file is no record file, so the conversion fails.
             earlier_installation(1.05f);
             add_entry("Profile.phf", "not a record file");
         },
         TEntryResult::broken, true, true},
        {"a help folder that cannot be written",
         [&] {
             fs::create_directories(pkg_ / "Help");
             write_bytes((pkg_ / "Help" / "index.html").string(), "<html>help</html>");
             add_manifest("Help", COPY_UNCHECKED);
             faults.emplace();
             // The text names the folder below the installation, so reading the package's own Help
             // goes on undisturbed and only writing the copy fails.
             faults->disk_full_after(0, "Zelvane/Help/");
         },
         TEntryResult::broken, true, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // With the lists emptied, the entry that the case adds is number 1, the one that
        // copy_entry takes first.
        FILE_name.Stretch(0);
        FILE_parity.Stretch(0);
        fs::remove_all(install_path());
        fs::create_directories(install_path());
        c.arrange();
        TSetupRun run;
        folder_page_run(run);
        run.package_version = 1.05f;
        EXPECT_EQ(copy_entry(run, recording_view()), c.result);
        // all_copied turns false only for a failed copy. A broken run leaves it true and is told
        // by cancel_flag instead, so a caller has to look at both.
        EXPECT_EQ(run.all_copied, c.all_copied);
        EXPECT_EQ(run.cancel_flag, c.cancelled);
        EXPECT_EQ(run.file_index, c.result == TEntryResult::broken ? 1 : 2);
        ASSERT_FALSE(shown_.statuses.empty());
        EXPECT_EQ(shown_.statuses.back().rfind(u"Copying To:  " + widen(install_path().string()) + u"/", 0), 0u);
        // Ends the simulated full disk, if this case started one, before the next case writes its
        // files.
        faults.reset();
        shown_ = {};
        (void)texts();
    }
}

TEST_F(WizardCopyTest, ProgressStaysWithinTheBarForAHugePackage) {
    usual_package();
    // The plus turns the lambda into a plain function pointer. 600 MB is 629,145,600 bytes, and a
    // hundred times that is 62,914,560,000, far beyond what 32 bits hold.
    package_sizeP = +[](const TString&) -> int64_t { return 600LL * 1024 * 1024; };
    TSetupRun run;
    folder_page_run(run);
    ASSERT_TRUE(insert_disk(run, 1, recording_view()));
    // Makes sure that the test is worth its name: the product behind the percentage must be too
    // large for a signed 32 bit number.
    EXPECT_GT(run.total_bytes * 100, int64_t{1} << 31);
    int last = 0;
    for (int64_t done = 0; done < run.total_bytes; done += 10240 * 64) {
        // Starts below every allowed value, so a call that returned true without setting the
        // position would fail the next check.
        int p = -1;
        EXPECT_TRUE(advance_progress(run, 10240 * 64, p));
        // The bar may stand still for a step but never goes back.
        EXPECT_GE(p, last);
        EXPECT_LE(p, 100);
        last = p;
    }
    EXPECT_EQ(last, 100);
}

// The form's own progress call moves that form's bar as the copies' callback moves the
// living wizard's, and asks to stop once its copy is cancelled.
TEST_F(WizardCopyTest, ShowProgressMovesTheBarOfTheFormItIsCalledOn) {
    struct TCase {
        int64_t bytes;
        int position;
    };
    // 1,000 bytes to copy on the one disk of a one-folder package.
    const TCase steps[] = {{0, 0}, {250, 25}, {250, 50}, {499, 99}, {1, 100}, {4000, 100}};
    add_settings(1.05f);
    package_sizeP = +[](const TString&) -> int64_t { return 1000; };
    TpSetupForm* called = show_form();
    // Lets go of the first form, so that show_form makes a second one beside it. From here on the
    // test itself has to destroy the first.
    form_ = nullptr;
    TpSetupForm* living = show_form(); // the wizard the copies' callback reports to
    ASSERT_EQ(pSetupForm, living);
    // Gives the called form the total of bytes that its percentages are worked out from.
    ASSERT_TRUE(called->InsertDisk(1));
    for (const TCase& step : steps) {
        EXPECT_TRUE(called->ShowProgress(step.bytes)) << step.bytes;
        EXPECT_EQ(find_component<TProgressBar>(called, u"pProgressBar")->Position(), step.position) << step.bytes;
        // The other form's bar must not move at all, which shows that the call does not go through
        // pSetupForm.
        EXPECT_EQ(find_component<TProgressBar>(living, u"pProgressBar")->Position(), 0) << step.bytes;
    }
    // Cancel on the called form while its copy runs.
    find_component<TButton>(called, u"pReject")->Click();
    EXPECT_TRUE(reported(u"Software installation cancelled!"));
    EXPECT_FALSE(called->ShowProgress(1));
    EXPECT_TRUE(install_progress(1)); // the living wizard's copy goes on
    // form_ holds the living wizard by now, so nobody else would destroy this one.
    destroy_object(called);
}

TEST_F(WizardCopyTest, AFailedConversionStopsTheInstall) {
    add_settings(1.05f);
    // The order of the entries matters: the file that fails to convert comes before the program,
    // so the old program must still be there when the run breaks.
    add_entry("Profile.phf", "not a record file");
    add_entry("zelvane", "#!/bin/sh\n", true);
    earlier_installation(1.05f);
    install();
    EXPECT_FALSE(form_->Completed());
    EXPECT_EQ(read_all(installed("Profile.phf")), "the user's profile");
    EXPECT_EQ(read_all(installed("zelvane")), "#!/bin/sh\necho old\n");
    EXPECT_TRUE(no_box_holds(u"Setup has completed"));
}

TEST_F(WizardCopyTest, AFailedHelpCopyStopsTheInstall) {
    // As above, Help stands before the program in the manifest, and the program must never be
    // reached. There is no earlier installation here, so its mere absence is the proof.
    add_settings(1.05f);
    fs::create_directories(pkg_ / "Help");
    write_bytes((pkg_ / "Help" / "index.html").string(), "<html>help</html>");
    add_manifest("Help", COPY_UNCHECKED);
    add_entry("zelvane", "#!/bin/sh\n", true);
    plat::os::TFailingFiles faults;
    // Only writing below the installed Help folder fails; the settings before it can be written.
    faults.disk_full_after(0, "Zelvane/Help/");
    install();
    EXPECT_FALSE(form_->Completed());
    EXPECT_TRUE(ui_->any_text_contains(u"Cannot copy help file:\n   "));
    EXPECT_FALSE(fs::exists(install_path() / "zelvane"));
}

TEST_F(WizardCopyTest, AMissingPackageFileStopsBeforeAnythingIsCopied) {
    add_settings(1.05f);
    // Listed in the manifest, but no such file is put into the package. The settings are number 1,
    // hence File# 2 in the message.
    add_manifest("zelvane", 0x1234);
    install();
    const auto t = texts();
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].rfind(u"Missing file: zelvane (File# 2)\n\n", 0), 0u) << to_utf8(t[0]);
    EXPECT_EQ(t[0].find(u"*SELLER"), std::u16string::npos);
    // The settings are whole and come first, yet they are not installed either: the files are
    // looked for before the first one is copied.
    EXPECT_FALSE(fs::exists(install_path() / "Zelvane.phf"));
}

TEST_F(WizardCopyTest, AManifestWithNothingToInstallStops) {
    // The only entry is one that is left out on every platform, so after the choice nothing
    // remains to copy.
    add_manifest("SETUP.PHF", 0);
    install();
    EXPECT_TRUE(reported(u"This package holds no files that can be installed on this computer,"));
    EXPECT_TRUE(wizard_closed());
    // The sample pair is made by the install and not taken from the package, so its absence shows
    // that the run ended before that step.
    EXPECT_FALSE(fs::exists(install_path() / SAMPLE_BKEY));
}

TEST_F(WizardCopyTest, AnUpdateConvertsTheSettingsKeepingTheirValues) {
    // The package's settings have a field more than the installed ones.
    SU_DISK_type = 'U';
    TFields package;
    package.version = 1.06f;
    package.name = "template";
    package.with_extra = true;
    make_settings((pkg_ / "Zelvane.phf").string(), package);
    // The checksum is taken after the file is written, as it has to match the finished bytes.
    add_manifest("Zelvane.phf", checksum_of(pkg_ / "Zelvane.phf"));
    add_entry("zelvane", "#!/bin/sh\necho new\n", true);
    // Without settings, because the ones written below have values of their own to look for
    // afterwards.
    earlier_installation(1.05f, false);
    TFields old;
    old.version = 1.05f;
    old.name = "Bob";
    old.count = 9;
    make_settings(installed("Zelvane.phf"), old);
    // The bytes before the conversion. OldVersion must hold these and not the converted file, so
    // the backup has to come first.
    const std::string before = read_all(installed("Zelvane.phf"));
    install();
    EXPECT_TRUE(only_closing_boxes());
    TPhysicalFile in;
    ASSERT_TRUE(in.Open(widen(installed("Zelvane.phf")).c_str(), 'I'));
    ASSERT_TRUE(in.Read(1));
    TString name;
    // Fields are looked up by name, since the converted file has the package's layout and a number
    // from the old one need not fit.
    in.record.field(in.record.FieldNum("NAME")).AppendTo(name);
    EXPECT_EQ(name, TString(u"Bob"));
    EXPECT_EQ(std::lround(in.record.field(in.record.FieldNum("COUNT")).GetNum(1)), 9);
    // A number above 0 means that the field was found. The user's values and the new field
    // together show a conversion, not a file that was kept or replaced whole.
    EXPECT_GT(in.record.FieldNum("EXTRA"), 0);
    in.Close();
    EXPECT_EQ(read_all(installed("OldVersion/Zelvane.phf")), before);
    EXPECT_EQ(read_all(installed("zelvane")), "#!/bin/sh\necho new\n");
}

namespace {

// The history an earlier version wrote: the key pair's entry without a date.
void old_history(const std::string& path) {
    TString p(widen(path).c_str());
    TPhysicalFile f;
    ASSERT_TRUE(create_record_file(f, p, history_layout()));
    TLong date = 0;
    int time = 0;
    TString action(u"KA"), where(u"Ntru"), key(u"Ntru");
    // The fields are tied to these variables, and each Write stores what they hold at that moment.
    // A second record needs only new values and another Write.
    ASSERT_TRUE(f.LinkVar(date, "DATE", NO_SCREEN_FIELD) && f.LinkVar(time, "TIME", NO_SCREEN_FIELD) &&
                f.LinkVar(action, "ACTION", NO_SCREEN_FIELD, nullptr, nullptr) &&
                f.LinkVar(where, "PATH", NO_SCREEN_FIELD, nullptr, nullptr) &&
                f.LinkVar(key, "KEY", NO_SCREEN_FIELD, nullptr, nullptr));
    // The date is still 0 here: this is the record without a date.
    ASSERT_TRUE(f.Write());
    action = u"fS";
    where = u"/home/ann/letter.txt";
    key = u"enciphered";
    date = 20260301;
    ASSERT_TRUE(f.Write());
    f.Close();
}

// Each record of a history: date, action, path and key.
std::vector<std::string> history_rows(const std::string& path) {
    std::vector<std::string> rows;
    TPhysicalFile f;
    // A file that cannot be opened gives an empty list, as an empty history would. The caller
    // checks the number of rows before it relies on them.
    if (!f.Open(widen(path).c_str(), 'I'))
        return rows;
    TLong date = 0;
    int time = 0;
    TString action, where, key;
    // Each Read fills the variables tied here, and the loop ends when no next record is found. The
    // second record above comes out as "20260301 fS /home/ann/letter.txt enciphered". The time is
    // tied but left out of the row.
    if (f.LinkVar(date, "DATE", NO_SCREEN_FIELD) && f.LinkVar(time, "TIME", NO_SCREEN_FIELD) &&
        f.LinkVar(action, "ACTION", NO_SCREEN_FIELD, nullptr, nullptr) &&
        f.LinkVar(where, "PATH", NO_SCREEN_FIELD, nullptr, nullptr) &&
        f.LinkVar(key, "KEY", NO_SCREEN_FIELD, nullptr, nullptr))
        while (f.Read(NEXT_REC))
            rows.push_back(std::to_string(static_cast<long>(date)) + " " + to_utf8(action.Str_ptr()) + " " +
                           to_utf8(where.Str_ptr()) + " " + to_utf8(key.Str_ptr()));
    f.Close();
    return rows;
}

} // namespace

TEST_F(WizardCopyTest, AnUpdateLeavesTheUsersFilesAndRecordsAsTheyWere) {
    SU_DISK_type = 'U';
    usual_package(1.06f);
    for (const char* name : {"Profile.phf", "History.phf"}) {
        // The package brings a profile and a history of its own, so the user's files are really in
        // danger of being replaced by them.
        TString p(widen((pkg_ / name).string()).c_str());
        ASSERT_TRUE(std::string(name) == "Profile.phf" ? write_profile_record(p) : write_history_record(p));
        add_manifest(name, checksum_of(pkg_ / name));
    }
    earlier_installation(1.05f);
    // The profile that earlier_installation made is plain text and would not convert. A real
    // record file takes its place, or the update would break at this entry.
    fs::remove(installed("Profile.phf"));
    TString profile(widen(installed("Profile.phf")).c_str());
    ASSERT_TRUE(write_profile_record(profile));
    old_history(installed("History.phf"));
    TString error;
    // Made before the update, so that there are keys for it to leave alone.
    ASSERT_EQ(make_sample_pair(TString(widen(install_path().string()).c_str()), error), 'Y');
    write_bytes(installed("letter_txt.zve"), "the user's encrypted letter");
    // The history is compared record by record and the files below byte by byte. An equal list of
    // rows is asked for, not an equal file.
    const std::vector<std::string> rows = history_rows(installed("History.phf"));
    ASSERT_EQ(rows.size(), 2u);
    std::map<std::string, std::string> kept;
    for (const char* name : {"Ntru.bkey", "Ntru.vkey", "letter_txt.zve", "Profile.phf"})
        kept[name] = read_all(installed(name));

    install();
    // The record without a date goes through the conversion, and the user must not be bothered
    // about it.
    EXPECT_FALSE(ui_->any_text_contains(u"invalid date"));
    EXPECT_FALSE(ui_->any_text_contains(u"Invalid dates"));
    EXPECT_TRUE(only_closing_boxes());
    EXPECT_EQ(history_rows(installed("History.phf")), rows);
    for (const auto& [name, bytes] : kept)
        EXPECT_EQ(read_all(installed(name)), bytes) << name;
}

// The closing box on each host, with the desktop folder there and without it, and after
// menu entries that could not be made. Without a desktop folder the entries are in the menu
// only, which the closing box says in its last line; every Linux install ends with a box,
// and one whose menu entries are missing does not count as complete.
TEST_F(WizardCopyTest, TheClosingBoxOnEachHost) {
    // start holds only the beginning of the closing box's text, for what follows differs from host
    // to host.
    struct TCase {
        const char16_t* host;
        bool desktop;
        bool menu; // the menu's folder can be made
        const char16_t* title;
        std::u16string start;
        bool completed;
    };
    const std::u16string no_desktop = u"To start Data Zelvane:\nChoose Data Zelvane in your menu of applications.\n"
                                      u"No desktop icons: there is no desktop folder.\n";
    const std::u16string on_desktop =
        u"To start Data Zelvane:\nGo to your desktop and double-click the Data Zelvane icon.\n";
    // The three Win10 cases and the three LX cases pair up. Only Win10 goes on to offer starting
    // the program, and on both a missing desktop still counts as complete while a missing menu
    // does not.
    const TCase cases[] = {
        {u"LX", true, true, u"Setup has completed successfully.", on_desktop, true},
        {u"LX", false, true, u"Setup has completed successfully.", no_desktop, true},
        {u"LX", true, false, u"SETUP PARTIALLY COMPLETED !!!",
         u"The software was installed, but some of its menu\nentries were not made. You can start Data Zelvane\n"
         u"from its folder:\n   " +
             widen(installed("zelvane")),
         false},
        {u"Mac", true, true, u"Setup has completed", u"To start Data Zelvane:\nOpen the folder\n   ", true},
        {u"Win10", true, true, u"Setup has completed successfully.",
         on_desktop + u"\nDo you want to start Data Zelvane now?", true},
        {u"Win10", false, true, u"Setup has completed successfully.",
         no_desktop + u"\nDo you want to start Data Zelvane now?", true},
        {u"Win10", true, false, u"SETUP PARTIALLY COMPLETED !!!", u"The software was installed but some program icons",
         false},
    };
    usual_package();
    for (const TCase& c : cases) {
        SCOPED_TRACE(to_utf8(c.host) + (c.desktop ? " with a desktop" : " without a desktop") +
                     (c.menu ? "" : ", no menu"));
        overide_OS = c.host;
        fs::remove_all(install_path());
        fs::remove_all(desktop_path());
        fs::remove_all(data_ / "applications");
        if (c.desktop)
            fs::create_directories(desktop_path());
        // A plain file under the name of the folder makes it impossible to create anything below
        // it, which gives a menu failure without any simulated fault.
        if (!c.menu)
            write_bytes((data_ / "applications").string(), "a file where the menu's folder would be");
        // Replaces the list instead of adding to it: hosts that do not ask leave their answer
        // unused, and it must not pile up for the next case.
        ui_->answers.assign({mb::IDNO}); // the offer to start the program
        werroR = u"";                    // each run of the installer starts without errors
        num_werroR = 0;
        install();
        // The words of a Mac desktop must not appear on any host. The search minds the case, so
        // "menu of applications" in the expected text is no match.
        for (const auto& box : ui_->boxes)
            for (const char16_t* other : {u"Launchpad", u"Finder", u"Applications"})
                EXPECT_EQ(box.text.find(other), std::u16string::npos) << to_utf8(box.text);
        // The diagnostic boxes, titled "Debug:", are set apart so that the one closing box can be
        // counted by itself.
        std::vector<TShownBox> closing;
        for (const auto& box : ui_->boxes)
            if (box.title != u"Debug:")
                closing.push_back(box);
        // The menu's failure is reported with its reason; a missing desktop is no failure.
        EXPECT_EQ(ui_->boxes.size() - closing.size(), c.menu || c.host == std::u16string(u"Mac") ? 0u : 1u)
            << "the diagnostic box";
        ASSERT_EQ(closing.size(), 1u);
        EXPECT_EQ(closing[0].title, c.title);
        EXPECT_EQ(closing[0].text.rfind(c.start, 0), 0u) << to_utf8(closing[0].text);
        EXPECT_EQ(form_->Completed(), c.completed);
        // Without a desktop the menu group gets its entries all the same, and no desktop
        // folder is made for them.
        EXPECT_EQ(fs::exists(data_ / "applications/Zelvane/Data-Zelvane.desktop"),
                  c.menu && c.host != std::u16string(u"Mac"));
        EXPECT_EQ(fs::exists(desktop_path()), c.desktop);
        ui_->boxes.clear();
        destroy_object(form_);
        form_ = nullptr;
    }
    // The last case leaves its plain file under this name.
    fs::remove(data_ / "applications");
    // The host name is global and would otherwise still be Win10 for the next test.
    overide_OS = u"";
}

// Presses Esc on the wizard while a copy lets messages run, once the named file is on
// its way.
class TEscDuringCopy : public TUiDouble {
public:
    // Takes the address of the fixture's pointer and not the form, because the form is made only
    // later, inside install().
    TEscDuringCopy(TpSetupForm** form, std::string png) : form_(form), png_(std::move(png)) {}
    void slice() override {
        TUiDouble::slice();
        TpSetupForm* f = *form_;
        // Esc is pressed once, and there may be no form yet while the wizard is being set up.
        if (pressed || !f)
            return;
        const std::u16string status = find_component<TLabel>(f, u"pMessage")->Caption();
        // Waits until the status names the file "big" and the bar stands at 40 or more, so the key
        // comes in the middle of that file and not before its first bytes.
        if (status.find(u"Copying To:  ") != 0 || status.find(u"big") == std::u16string::npos ||
            find_component<TProgressBar>(f, u"pProgressBar")->Position() < 40)
            return;
        // Set before the picture and the key, since either may let messages run and come back into
        // slice(); the inner call then returns at once.
        pressed = true;
        (void)grab_to_png(f, png_);
        press_key(f, VK_ESCAPE);
    }
    bool pressed = false;

private:
    TpSetupForm** form_;
    std::string png_;
};

TEST_F(WizardCopyTest, EscDuringTheCopyCancelsIt) {
    add_settings(1.05f);
    earlier_installation(1.05f);
    write_bytes(installed("big"), "old content");
    // At 300,000 bytes it makes up most of the package, so the bar passes 40 while this file is
    // still on its way.
    add_entry("big", std::string(300000, 'b'));
    add_entry("zelvane", "#!/bin/sh\n", true);
    // The service takes over the object, and the plain pointer is kept only to ask it questions
    // while it is in place.
    auto* esc = new TEscDuringCopy(&form_, png("setup_copying.png"));
    std::unique_ptr<TUiService> kept = set_ui_service(std::unique_ptr<TUiService>(esc));
    install();
    EXPECT_TRUE(esc->pressed);
    // Copied out before the old service is put back: the call below gives up this double, which is
    // then destroyed, and esc must not be used after it.
    std::vector<std::u16string> seen = esc->texts();
    (void)set_ui_service(std::move(kept));
    EXPECT_FALSE(form_->Completed());
    // The half copied file never took the old one's place, and the check below wants no temporary
    // copy left beside it.
    EXPECT_EQ(read_all(installed("big")), "old content");
    EXPECT_FALSE(fs::exists(install_path() / "big.NEW") || fs::exists(install_path() / "bNEW"));
    // The program comes after "big" in the manifest and is not reached.
    EXPECT_EQ(read_all(installed("zelvane")), "#!/bin/sh\necho old\n");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], u"Software installation cancelled!");
}

} // namespace
