// A restore from another installation: the folder page says so, the restore takes that
// installation's keys and records (never its folders or programs), and a restore that fails
// names OldVersion only when the earlier data were kept there.

#include <gtest/gtest.h>

#include <cstdlib>

#include "setup/wizard/backup_restore.h"
#include "tests/setup/wizard_fixture.h"
#include "tests/support/layout_check.h"

namespace {

class RestoreSource : public WizardTest {
protected:
    // Another installation in ~/zv2, as an install leaves it, with its package copy.
    fs::path other_installation() {
        const fs::path other = home_ / "zv2";
        fs::create_directories(other / "Help");
        make_program((other / "zelvane").string());
        make_program((other / "uninstall").string());
        make_settings((other / "Zelvane.phf").string(), {});
        write_bytes((other / "Profile.phf").string(), "profile");
        write_bytes((other / "Ntru.bkey").string(), "public");
        write_bytes((other / "Ntru_vkey.zve").string(), "private");
        write_bytes((other / "zelvane.png").string(), "icon");
        write_bytes((other / "ZV-Full.run").string(), "package");
        write_bytes((other / "Help/contents.htm").string(), "<html>");
        return other;
    }
};

TEST_F(RestoreSource, ThePageSaysTheBackupIsAnotherInstallation) {
    usual_package();
    const fs::path other = other_installation();
    ::setenv("sfxname", (other / "ZV-Full.run").c_str(), 1);
    show_form();
    accept_agreement();
    EXPECT_EQ(str(control<TEdit>(u"pRestoreFolder")->Text().c_str()), widen(other.string()));
    EXPECT_EQ(control<TLabel>(u"pMessage")->Caption(), RESTORE_FROM_INSTALLATION);
    expect_finished_look(form_, "setup_restore_from_installation", png("setup_restore_from_installation.png"), {}, 40,
                         {u"pProgressBar"});
    control<TButton>(u"pDontRestore")->Click();
    EXPECT_EQ(control<TLabel>(u"pMessage")->Caption(), u"");
}

TEST_F(RestoreSource, OnlyTheKeysAndRecordsOfAnotherInstallationAreRestored) {
    const fs::path other = other_installation();
    TSetupRun run;
    folder_page_run(run);
    run.restore_folder = widen(other.string()).c_str();
    fs::create_directories(install_path());
    EXPECT_TRUE(restore_backup(run, recording_view()));
    EXPECT_TRUE(texts().empty());
    EXPECT_EQ(listing(install_path().string()), "Ntru.bkey Ntru_vkey.zve Profile.phf Zelvane.phf");
}

TEST_F(RestoreSource, AFailedRestoreNamesOldVersionOnlyWhenItKeptTheDataThere) {
    const fs::path backup = home_ / "backup";
    fs::create_directories(backup);
    write_bytes((backup / "Profile.phf").string(), "profile");
    for (const bool existed : {false, true}) {
        SCOPED_TRACE(existed);
        fs::remove_all(install_path());
        // A folder where the file would go: its copy cannot be made.
        fs::create_directories(install_path() / "Profile.phf");
        if (existed)
            fs::create_directories(install_path() / "OldVersion");
        TSetupRun run;
        folder_page_run(run);
        run.restore_folder = widen(backup.string()).c_str();
        run.folder_existed = existed;
        EXPECT_FALSE(restore_backup(run, recording_view()));
        const auto t = texts();
        ASSERT_FALSE(t.empty());
        const std::u16string said = t.back();
        EXPECT_EQ(said.rfind(u"These files could not be restored:\n   " + widen((backup / "Profile.phf").string()), 0),
                  0u)
            << to_utf8(said);
        EXPECT_EQ(said.find(u"OldVersion") != std::u16string::npos, existed) << to_utf8(said);
    }
}

} // namespace
