#pragma once

// What the list tests need to see of misuse reports: each report is one "Debug:" dialog,
// whose text holds the report.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/text_printers.h"
#include "tests/support/ui_double.h"

class ListReports : public ::testing::Test {
protected:
    TScopedUiDouble ui_;

    size_t count() { return ui_->boxes.size(); }
    void forget() { ui_->boxes.clear(); }

    // Passes when exactly one report was made since the last check and it holds `text`.
    ::testing::AssertionResult reported(const std::u16string& text) {
        const auto shown = ui_->boxes;
        forget();
        if (shown.size() != 1)
            return ::testing::AssertionFailure()
                   << shown.size() << " reports instead of one holding \"" << to_utf8(text) << "\"";
        if (shown[0].text.find(text) == std::u16string::npos)
            return ::testing::AssertionFailure()
                   << "report \"" << to_utf8(shown[0].text) << "\" lacks \"" << to_utf8(text) << "\"";
        return ::testing::AssertionSuccess();
    }

    ::testing::AssertionResult quiet() {
        const auto shown = ui_->boxes;
        forget();
        if (shown.empty())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "unexpected report \"" << to_utf8(shown[0].text) << "\"";
    }
};
