#pragma once

// What the record tests share: a scripted user interface that records every box, a private
// working folder (the diagnostic log and the test files land there), a fixed "today"
// (10 March 2026) and the number formatting the record code expects to find.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/build_variant.h"
#include "foundation/text/number_text.h"
#include "platform/os/clock.h"
#include "tests/support/text_printers.h"
#include "tests/support/ui_double.h"
#include "tests/support/work_folder.h"

class RecordTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_dir_ = std::filesystem::current_path();
        dir_ = make_work_folder("records");
        std::filesystem::current_path(dir_);
        plat::os::set_test_now(1773151620); // 2026-03-10 14:07 UTC
        plat::os::set_test_utc_offset(0);
        DECIMALS = -1;
        set_build_variant(TBuildVariant::main_program);
    }
    void TearDown() override {
        set_build_variant(TBuildVariant::main_program);
        plat::os::set_test_now(std::nullopt);
        plat::os::set_test_utc_offset(std::nullopt);
        std::filesystem::current_path(previous_dir_);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    std::u16string wpath(const std::string& name) const {
        const std::string p = path(name);
        return utf16_of(p);
    }

    static std::vector<uint8_t> read_bytes(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    static void write_bytes(const std::string& file, const std::vector<uint8_t>& bytes) {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // The files of the working folder but the diagnostic log, by name.
    std::vector<std::string> folder_names() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir_))
            if (e.path().filename() != "Debug.txt")
                names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    static std::vector<uint8_t> fixture(const std::string& name) {
        return read_bytes(std::string(ZELVANE_TEST_DATA) + "/records/" + name);
    }

    // --- the boxes shown since the last check
    size_t shown() { return ui_->boxes.size(); }
    void forget() { ui_->boxes.clear(); }
    std::vector<std::u16string> texts() {
        auto t = ui_->texts();
        forget();
        return t;
    }
    // Passes when exactly one box was shown since the last check and it holds `text`.
    ::testing::AssertionResult reported(const std::u16string& text) {
        const auto boxes = ui_->boxes;
        forget();
        if (boxes.size() != 1) {
            auto failure = ::testing::AssertionFailure();
            failure << boxes.size() << " boxes instead of one holding \"" << to_utf8(text) << "\"";
            for (const auto& b : boxes)
                failure << "\n  box: " << to_utf8(b.text);
            return failure;
        }
        if (boxes[0].text.find(text) == std::u16string::npos)
            return ::testing::AssertionFailure()
                   << "box \"" << to_utf8(boxes[0].text) << "\" lacks \"" << to_utf8(text) << "\"";
        return ::testing::AssertionSuccess();
    }
    ::testing::AssertionResult quiet() {
        const auto boxes = ui_->boxes;
        forget();
        if (boxes.empty())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << boxes.size() << " unexpected boxes, first \"" << to_utf8(boxes[0].text) << "\"";
    }

    TScopedUiDouble ui_;
    std::filesystem::path dir_;
    std::filesystem::path previous_dir_;
};

// Hex text ("3A 30 00" or "3A3000") to bytes.
inline std::vector<uint8_t> from_hex(const std::string& hex) {
    std::vector<uint8_t> out;
    int half = -1;
    for (char c : hex) {
        int v = -1;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        if (v < 0)
            continue;
        if (half < 0) {
            half = v;
        } else {
            out.push_back(static_cast<uint8_t>(half * 16 + v));
            half = -1;
        }
    }
    return out;
}
