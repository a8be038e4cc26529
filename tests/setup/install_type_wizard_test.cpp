// The install-type step on the real wizard and over a run, and what its two folders change
// in the copy: which entries a client takes and where a user-data install puts the data
// files.

#include <gtest/gtest.h>

#include "setup/wizard/copy_entry.h"
#include "setup/wizard/install_copy.h"
#include "setup/wizard/install_type.h"
#include "setup/wizard/install_type_step.h"
#include "tests/setup/wizard_fixture.h"

namespace {

class InstallTypeWizard : public WizardTest {
protected:
    fs::path installed(const std::string& name) const { return install_path() / name; }
};

// On the form the step works on the folder the page shows: a folder under "Program Files"
// keeps the data in the user's data folder, where the copy then puts the data files.
TEST_F(InstallTypeWizard, ProgramFilesSendsTheDataToTheUsersDataFolder) {
    usual_package();
    add_entry("Profile.phf", "profile");
    show_form();
    accept_agreement();
    ASSERT_TRUE(ui_->boxes.empty());
    const fs::path program = home_ / "Program Files" / "Crypt";
    picks_ = {program.string()};
    control<TButton>(u"pBrowseInstall")->Click();
    ASSERT_EQ(control<TEdit>(u"pInstallFolder")->Text(), widen(program.string()));
    ui_->answers.assign({3}); // "Single User or Server"
    EXPECT_TRUE(form_->PrepCopy());
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].title, u"Install type:");
    EXPECT_EQ(ui_->boxes[0].buttons[2], u"Client");
    EXPECT_FALSE(fs::exists(program)) << "the folder check makes nothing: Install does";
    EXPECT_TRUE(fs::is_directory(data_ / "Crypt"));
    EXPECT_TRUE(control<TButton>(u"pReject")->Visible());
    EXPECT_TRUE(control<TProgressBar>(u"pProgressBar")->Visible());
    ui_->boxes.clear();
    control<TButton>(u"pAccept")->Click();
    EXPECT_EQ(read_all((data_ / "Crypt" / "Profile.phf").string()), "profile");
    EXPECT_FALSE(fs::exists(program / "Profile.phf"));
    EXPECT_EQ(read_all((program / "zelvane").string()), "#!/bin/sh\necho zelvane\n");
}

// The step over a run fills the run's own folders.
TEST_F(InstallTypeWizard, TheStepFillsTheRunsFolders) {
    const fs::path program = home_ / "Program Files" / "Crypt";
    TSetupRun run;
    folder_page_run(run);
    run.install_folder = widen(program.string()).c_str();
    run.server_data_folder = u"/mnt/share/Zelvane";
    TInstallTypeStep step = install_type_step(run, nullptr);
    int copy_controls = 0;
    step.new_folder = [](bool) { return true; };
    step.show_copy_controls = [&] { ++copy_controls; };
    ui_->answers.assign({3}); // "Single User or Server"
    EXPECT_TRUE(prep_copy(step));
    EXPECT_EQ(str(run.data_folder), widen((data_ / "Crypt").string()));
    EXPECT_EQ(str(run.server_data_folder), u"");
    EXPECT_EQ(str(run.install_folder), widen(program.string()));
    EXPECT_EQ(copy_controls, 1);
}

TEST_F(InstallTypeWizard, TheCopyPutsDataFilesIntoTheDataFolder) {
    usual_package();
    add_entry("Notes.txt", "notes");
    add_entry("Profile.phf", "profile");
    const fs::path data = home_ / "user-data";
    fs::create_directories(install_path());
    fs::create_directories(data);
    TSetupRun run;
    folder_page_run(run);
    run.data_folder = widen(data.string()).c_str();
    run.convert_flag = false;
    EXPECT_TRUE(copy_all(run, recording_view()));
    EXPECT_TRUE(run.completed);
    EXPECT_EQ(read_all((data / "Notes.txt").string()), "notes");
    EXPECT_EQ(read_all((data / "Profile.phf").string()), "profile");
    EXPECT_TRUE(fs::exists(data / "Zelvane.phf"));
    EXPECT_EQ(read_all(installed("zelvane").string()), "#!/bin/sh\necho zelvane\n");
    EXPECT_TRUE(fs::exists(installed("uninstall")));
    EXPECT_TRUE(fs::is_directory(installed("Help")));
    for (const char* name : {"Notes.txt", "Profile.phf", "Zelvane.phf"})
        EXPECT_FALSE(fs::exists(installed(name))) << name;
}

TEST_F(InstallTypeWizard, AClientTakesOnlyTheProgramsFiles) {
    TSetupRun run;
    folder_page_run(run);
    struct Case {
        const char16_t* entry;
        bool alone, client;
    } cases[] = {
        {u"setup", true, true},       {u"zelvane", true, true},      {u"Help", true, true},
        {u"Zelvane.phf", true, true}, {u"Profile.phf", true, false}, {u"History.phf", true, false},
        {u"Notes.txt", true, false},  {u"SETUP.PHF", false, false},  {u"tool64.exe", false, false},
    };
    for (const Case& c : cases) {
        run.server_data_folder = u"";
        EXPECT_EQ(should_copy(run, TString(c.entry)), c.alone) << to_utf8(c.entry);
        run.server_data_folder = u"/mnt/share/Zelvane";
        EXPECT_EQ(should_copy(run, TString(c.entry)), c.client) << to_utf8(c.entry);
    }
}

// The drive check takes the run's install drive; the form's run names none, so a package on
// disks goes on from it.
TEST_F(InstallTypeWizard, CheckDiskTakesTheRunsDrive) {
    TSetupRun run;
    folder_page_run(run);
    run.install_drive = 'A';
    NUM_disks = 2;
    EXPECT_FALSE(check_install_drive(run));
    EXPECT_TRUE(reported(u"Installing from drive: A\nCD files"));
    NUM_disks = 0;
    EXPECT_TRUE(check_install_drive(run));
    EXPECT_TRUE(quiet());
    show_form();
    NUM_disks = 2;
    EXPECT_TRUE(form_->CheckDisk());
    EXPECT_TRUE(quiet());
}

} // namespace
