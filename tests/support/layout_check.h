#pragma once

// The layout audit as a test sees it: each finding is a failure of the running test, and the
// state's screenshot is written into the build folder (the test's working folder) to look at.

#include <gtest/gtest.h>

#include <string>

#include "forms/balloon/balloon_hints.h"
#include "forms/text/layout_measures.h"
#include "platform/vcl/ttimer.h"
#include "platform/vcl/vcl_testing_layout.h"
#include "tests/support/base_form_peer.h"

// The balloon a base form shows, as its paint draws it, and what it hid as covered.
inline std::optional<TDrawnShape> shown_balloon(TForm* form) {
    auto* base = dynamic_cast<TBaseForm*>(form);
    if (!base || !base->BalloonShown())
        return std::nullopt;
    const TLabel* text = TBaseFormPeer::balloon_label(*base);
    const TPaintedShape painted = balloon_painted_shape(*base);
    TDrawnShape shape;
    shape.box = painted.box;
    shape.corner = painted.corner;
    shape.pointer = painted.pointer;
    shape.text_control = text->Name();
    for (TControl* hidden : TBaseFormPeer::hidden_controls(*base))
        if (hidden)
            shape.hidden.push_back(hidden->Name());
    return shape;
}

// A picture of a balloon waits for the window system to show the form, and meanwhile the
// balloon's own timer runs: on a busy machine it would take the balloon away before the
// picture is taken. A balloon the form shows stays, as for a user still reading it.
inline void hold_balloon(TForm* form) {
    auto* base = dynamic_cast<TBaseForm*>(form);
    if (!base || !base->BalloonShown())
        return;
    if (auto* timer = dynamic_cast<TTimer*>(base->FindComponent(u"pDelay")))
        timer->SetEnabled(false);
}

inline void expect_finished_look(TForm* form, const std::string& state, const std::string& png_path,
                                 std::vector<std::pair<String, String>> designed_overlaps = {}, int max_band = 40,
                                 std::vector<String> reserved_room = {}) {
    hold_balloon(form);
    TLayoutAudit audit;
    audit.state = state;
    audit.gap = OBJ_GAP;
    audit.png_path = png_path;
    audit.designed_overlaps = std::move(designed_overlaps);
    audit.drawn_shape = shown_balloon(form);
    // A dialog's message line (the login's, a blinking dialog's) keeps its room while no
    // message shows.
    audit.reserved_room = std::move(reserved_room);
    audit.reserved_room.push_back(u"pMessage");
    audit.max_band = max_band;
    for (const std::string& finding : audit_layout(form, audit))
        ADD_FAILURE() << "layout: " << finding;
}
