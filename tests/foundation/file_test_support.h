#pragma once

// A private folder that is the current folder for one test, the scripted UI double, and
// program hooks that record waits instead of waiting.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/text/tstring.h"
#include "foundation/ui/program_hooks.h"
#include "platform/os/file_ops.h"
#include "platform/os/user_dirs.h"
#include "tests/support/text_printers.h"
#include "tests/support/ui_double.h"
#include "tests/support/work_folder.h"

class TRecordingHooks : public TProgramHooks {
public:
    explicit TRecordingHooks(std::vector<int>* waits) : waits_(waits) {}
    void tdelay(int ms) override { waits_->push_back(ms); }

private:
    std::vector<int>* waits_;
};

class FileTest : public ::testing::Test {
protected:
    void SetUp() override {
        old_cwd_ = plat::os::current_folder();
        // Not temporary space: the working-folder rules refuse it.
        folder_ = make_work_folder("file-test").string();
        ASSERT_TRUE(plat::os::change_folder(folder_));
        hooks_before_ = set_program_hooks(std::make_unique<TRecordingHooks>(&waits));
    }
    void TearDown() override {
        set_program_hooks(std::move(hooks_before_));
        EXPECT_TRUE(plat::os::change_folder(old_cwd_));
        chmod_all(folder_);
        (void)plat::os::remove_tree(folder_);
    }
    static void chmod_all(const std::string& folder);

    std::string path(const std::string& name) const { return folder_ + "/" + name; }
    TString wpath(const std::string& name) const;
    std::string read(const std::string& name) const {
        std::ifstream in(path(name), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream out(path(name), std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    bool exists(const std::string& name) const { return plat::os::path_exists(path(name)); }
    // Texts of the boxes shown so far whose title is `title`.
    std::vector<std::u16string> boxes_titled(const std::u16string& title) const;

    TScopedUiDouble ui;
    std::vector<int> waits;
    std::string folder_;

private:
    std::string old_cwd_;
    std::unique_ptr<TProgramHooks> hooks_before_;
};
