#pragma once

// What the installer tests share: the settings fixture's ordinary working folder (the
// program folder of the tests), the installer's build variant and renames, and a private
// temporary folder as $TMPDIR. The installer's state is put back by its reset after each test.

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "foundation/diag/message_table.h"
#include "foundation/files/file_utils.h"
#include "records/copy/record_upgrade.h"
#include "setup/common/setup_globals.h"
#include "tests/records/settings_fixture.h"

// Environment variables that a test changes, given back as they were when it ends.
class TSavedEnv {
public:
    explicit TSavedEnv(std::vector<const char*> names) : names_(std::move(names)) {
        for (const char* n : names_) {
            const char* value = std::getenv(n);
            values_.emplace_back(value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    ~TSavedEnv() {
        for (size_t i = 0; i < names_.size(); ++i) {
            if (values_[i])
                ::setenv(names_[i], values_[i]->c_str(), 1);
            else
                ::unsetenv(names_[i]);
        }
    }
    TSavedEnv(const TSavedEnv&) = delete;
    TSavedEnv& operator=(const TSavedEnv&) = delete;

private:
    std::vector<const char*> names_;
    std::vector<std::optional<std::string>> values_;
};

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
    }
    void TearDown() override {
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
    // The names in a folder, sorted, separated by blanks.
    static std::string listing(const std::string& folder) {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(folder))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        std::string joined;
        for (const std::string& n : names)
            joined += (joined.empty() ? "" : " ") + n;
        return joined;
    }
    static void make_program(const std::string& file, const std::string& content = "#!/bin/sh\nexit 7\n") {
        write_bytes(file, content);
        ::chmod(file.c_str(), 0755);
    }

    std::filesystem::path temp_;
    std::optional<std::string> saved_tmpdir_;
};
