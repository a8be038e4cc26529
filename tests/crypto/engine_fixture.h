#pragma once

// Every crypto test starts from the engine as module initialisation leaves it, with a UI
// double that records the diagnostic boxes.

#include <gtest/gtest.h>

#include <string>

#include "crypto/state/engine_state.h"
#include "tests/support/ui_double.h"

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { reset_engine_state(); }
    void TearDown() override { reset_engine_state(); }

    bool reported(const std::u16string& part) { return ui_->any_text_contains(part); }
    size_t boxes() { return ui_->boxes.size(); }

    TScopedUiDouble ui_;
};

std::string data_file(const char* name);
