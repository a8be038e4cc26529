#pragma once

// A home of its own for the tests of shortcuts and uninstalls: HOME, the XDG folders and
// the system's data and config folders all point into the test's folder, so that nothing
// of the machine's own desktop is read or changed; the previous values come back after.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "foundation/files/native_path.h"
#include "tests/setup/setup_fixture.h"

class DesktopTest : public SetupTest {
protected:
    void SetUp() override {
        SetupTest::SetUp();
        saved_env_.emplace(std::vector<const char*>(std::begin(VARS), std::end(VARS)));
        home_ = dir_ / "home";
        for (const char* f : {"home/.config", "home/.local/share", "home/Desktop", "sysconfig", "sysdata"})
            std::filesystem::create_directories(dir_ / f);
        ::setenv("HOME", home_.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home_ / ".config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (home_ / ".local/share").c_str(), 1);
        ::setenv("XDG_STATE_HOME", (home_ / ".local/state").c_str(), 1);
        ::setenv("XDG_CONFIG_DIRS", (dir_ / "sysconfig").c_str(), 1);
        ::setenv("XDG_DATA_DIRS", (dir_ / "sysdata").c_str(), 1);
    }
    void TearDown() override {
        saved_env_.reset();
        SetupTest::TearDown();
    }

    std::string home(const std::string& below) const { return (home_ / below).string(); }
    std::string desktop(const std::string& name) const { return home("Desktop/" + name); }
    std::string group(const std::string& group_name, const std::string& name) const {
        return home(".local/share/applications/" + group_name + "/" + name);
    }
    static TString wide(const std::string& s) {
        TString t;
        append_native(t, s);
        return t;
    }

    static constexpr const char* VARS[] = {"HOME",           "XDG_CONFIG_HOME", "XDG_DATA_HOME",
                                           "XDG_STATE_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_DIRS"};
    std::filesystem::path home_;
    std::optional<TSavedEnv> saved_env_;
};
