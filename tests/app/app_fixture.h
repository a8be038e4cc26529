#pragma once

// What the tests of the main program's records share: the settings fixture's working
// folder and UI double, the engine and every settings and profile variable as program load
// leaves them, and the program's path inside the working folder.

#include <string>

#include "crypto/state/engine_state.h"
#include "foundation/files/file_utils.h"
#include "platform/os/file_ops.h"
#include "records/program/history.h"
#include "records/program/profile.h"
#include "records/program/record_templates.h"
#include "records/program/settings_record.h"
#include "tests/records/settings_fixture.h"

class AppRecordsTest : public SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        exe_namE = wpath("zelvane").c_str();
        restart();
    }
    void TearDown() override {
        restart();
        SettingsTest::TearDown();
    }
    void restart() {
        zelvane_perM.file.Close();
        close_profile();
        reset_settings_vars();
        master_pW = u"";
        reset_engine_state();
        texts();
    }

    TString tpath(const std::string& name) const { return TString(wpath(name).c_str()); }

    // A settings file of the installed layout, or of one changed by the caller.
    void make_perm(std::span<const TFieldSpec> layout = settings_layout(), const char* version = "1.05") {
        TString p = tpath("Zelvane.phf");
        ASSERT_TRUE(write_settings_record(p, layout, version));
        reset_settings_vars();
        texts();
    }

    bool archive_mark(const std::string& name) const {
        unsigned attributes = 0;
        EXPECT_TRUE(plat::os::get_file_attributes(path(name), attributes));
        return (attributes & plat::os::FILE_ATTRIBUTE_ARCHIVE) != 0;
    }
    void set_archive_mark(const std::string& name) const {
        unsigned attributes = 0;
        ASSERT_TRUE(plat::os::get_file_attributes(path(name), attributes));
        ASSERT_TRUE(plat::os::set_file_attributes(path(name), attributes | plat::os::FILE_ATTRIBUTE_ARCHIVE));
    }
};
