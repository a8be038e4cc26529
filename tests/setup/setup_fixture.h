#pragma once

// What the installer tests share: the settings fixture's ordinary working folder (the
// program folder of the tests), the installer's build variant and renames, a private
// temporary folder as $TMPDIR, and the installer's state reset after each test.

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "foundation/diag/message_table.h"
#include "foundation/files/file_utils.h"
#include "records/copy/record_upgrade.h"
#include "setup/setup_globals.h"
#include "tests/records/settings_fixture.h"

class SetupTest : public SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        set_build_variant(TBuildVariant::installer);
        SPECIFIC_CONVERSION = SETUP_CONVERSION;
        if (const char* t = std::getenv("TMPDIR"))
            saved_tmpdir_ = t;
        temp_ = dir_ / "scratch";
        std::filesystem::create_directory(temp_);
        ::setenv("TMPDIR", temp_.c_str(), 1);
        saved_exe_ = exe_namE;
    }
    void TearDown() override {
        exe_namE = saved_exe_;
        uninstalL = free_sfX = false;
        arg_data_foldeR = SFXPath = werroR = u"";
        num_werroR = 0;
        SPECIFIC_CONVERSION = "";
        // The installer's first report installs its own problem text; the next test starts without.
        emsG.Destroy();
        problem_msG = 0;
        num_problem_msG = 0;
        if (saved_tmpdir_)
            ::setenv("TMPDIR", saved_tmpdir_->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
        SettingsTest::TearDown();
    }

    static std::string read_all(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static unsigned mode_of(const std::string& file) {
        struct stat st {};
        return ::stat(file.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
    }
    static void make_program(const std::string& file, const std::string& content = "#!/bin/sh\nexit 7\n") {
        write_bytes(file, content);
        ::chmod(file.c_str(), 0755);
    }

    std::filesystem::path temp_;
    std::optional<std::string> saved_tmpdir_;
    TString saved_exe_;
};
