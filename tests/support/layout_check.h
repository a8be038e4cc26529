#pragma once

// The layout audit as a test sees it: each finding is a failure of the running test, and the
// state's screenshot is written into the build folder (the test's working folder) to look at.

#include <gtest/gtest.h>

#include <string>

#include "forms/text/layout_measures.h"
#include "platform/vcl/vcl_testing_layout.h"

inline void expect_finished_look(TForm* form, const std::string& state, const std::string& png_path,
                                 std::vector<std::pair<String, String>> designed_overlaps = {}) {
    TLayoutAudit audit;
    audit.state = state;
    audit.gap = OBJ_GAP;
    audit.png_path = png_path;
    audit.designed_overlaps = std::move(designed_overlaps);
    for (const std::string& finding : audit_layout(form, audit))
        ADD_FAILURE() << "layout: " << finding;
}
