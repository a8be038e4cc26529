/*
 * Base fixture for the tests of the diagnostics: it gives a test an empty folder of its own and
 * sets the message table, main form, problem flag and test mode to known values. TearDown undoes
 * this in the opposite order, with the base class first on the way in and last on the way out.
 */
#pragma once

// A private current folder for tests that write Debug.txt, with the clock and locale fixed
// (10 March 2026, 14:07 UTC, English, 12-hour clock) and the build variant restored after.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "foundation/build_variant.h"
#include "foundation/diag/debug_msg.h"
#include "foundation/diag/message_table.h"
#include "foundation/diag/messages.h"
#include "tests/foundation/date_test_support.h"
#include "tests/support/ui_double.h"
#include "tests/support/work_folder.h"

class DiagWorld : public FixedDateWorld {
protected:
    void SetUp() override {
        FixedDateWorld::SetUp();
        folder_ = make_work_folder("diag").string();
        // Must be read before the switch, or TearDown could not find the way back.
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_);
        set_build_variant(TBuildVariant::main_program);
        emsG.Stretch(0);
        problem_msG = num_problem_msG = 0;
        main_forM = nullptr;
        main_wiN = nullptr;
        probleM = false;
        set_test_mode(false);
    }
    void TearDown() override {
        // Leaves the folder before deleting it, so that the process does not stay in a directory
        // that is gone.
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(folder_);
        set_build_variant(TBuildVariant::main_program);
        emsG.Stretch(0);
        problem_msG = num_problem_msG = 0;
        main_forM = nullptr;
        main_wiN = nullptr;
        set_test_mode(false);
        FixedDateWorld::TearDown();
    }
    // Reads by full path and in binary, so line ends arrive unchanged. If no log was written yet,
    // the stream does not open and the result is an empty string.
    std::string log() const {
        std::ifstream in(folder_ + "/Debug.txt", std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }

    std::string folder_;
    std::filesystem::path previous_;
    // As a member it is in place before SetUp runs and lasts until after TearDown, so boxes raised
    // there are caught as well.
    TScopedUiDouble ui_;
};
