#pragma once

// What the settings and version tests share: the tests' ordinary work folder (settings in
// temporary space are read-only and such a working folder would be refused), a scripted
// user interface, and a maker of small settings files.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/build_variant.h"
#include "foundation/diag/debug_msg.h"
#include "foundation/text/number_text.h"
#include "records/physical_file.h"
#include "tests/support/text_printers.h"
#include "tests/support/ui_double.h"
#include "tests/support/work_folder.h"

inline std::u16string widen(const std::string& s) { return utf16_of(s); }

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_dir_ = std::filesystem::current_path();
        dir_ = make_work_folder("settings-work");
        std::filesystem::current_path(dir_);
        DECIMALS = -1;
        set_build_variant(TBuildVariant::main_program);
    }
    void TearDown() override {
        set_build_variant(TBuildVariant::main_program);
        std::filesystem::current_path(previous_dir_);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    std::u16string wpath(const std::string& name) const { return widen(path(name)); }

    struct TFields {
        float version = 1.05f;
        const char* name = "Ann";
        int count = 7;
        bool with_count = true;
        bool with_extra = false;
        bool with_record = true;
    };

    // A settings file: VERSION_NUM (3 digits, 2 decimals), NAME (20 letters), COUNT
    // (5 digits) and, when asked, EXTRA; one record unless told otherwise.
    static void make_settings(const std::string& file, const TFields& f) {
        TRecord layout;
        layout.Setup(2 + (f.with_count ? 1 : 0) + (f.with_extra ? 1 : 0), 0, 3);
        layout.AddField("VERSION_NUM", 'N', 0, 0x32);
        layout.AddField("NAME", 'A', 0, 20);
        if (f.with_count)
            layout.AddField("COUNT", 'N', 0, 0x50);
        if (f.with_extra)
            layout.AddField("EXTRA", 'A', 0, 5);
        TPhysicalFile out;
        TString name(widen(file).c_str());
        ASSERT_TRUE(out.Create(layout, 2, name, nullptr));
        float version = f.version;
        TString text(f.name);
        int count = f.count;
        out.LinkVar(version, "VERSION_NUM", NO_SCREEN_FIELD);
        out.LinkVar(text, "NAME", NO_SCREEN_FIELD, nullptr, nullptr);
        if (f.with_count)
            out.LinkVar(count, "COUNT", NO_SCREEN_FIELD);
        if (f.with_record) {
            ASSERT_TRUE(out.Write());
        }
        out.Close();
    }
    static void write_bytes(const std::string& file, const std::string& bytes) {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    std::vector<std::u16string> texts() {
        auto t = ui_->texts();
        ui_->boxes.clear();
        return t;
    }
    // Exactly one box since the last check, holding `part`.
    ::testing::AssertionResult reported(const std::u16string& part) {
        auto t = texts();
        if (t.size() == 1 && t[0].find(part) != std::u16string::npos)
            return ::testing::AssertionSuccess();
        auto failure = ::testing::AssertionFailure();
        failure << t.size() << " boxes instead of one holding \"" << to_utf8(part) << "\"";
        for (const auto& s : t)
            failure << "\n  box: " << to_utf8(s);
        return failure;
    }
    ::testing::AssertionResult quiet() {
        auto t = texts();
        if (t.empty())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << t.size() << " unexpected boxes, first \"" << to_utf8(t[0]) << "\"";
    }

    TScopedUiDouble ui_;
    std::filesystem::path dir_;
    std::filesystem::path previous_dir_;
};
