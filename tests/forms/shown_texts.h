#pragma once

// What a user reads on a form: the form's title and the captions of its controls that are
// showing and lie inside its client area. A picture test asserts the texts that matter here,
// so that it fails when the form stops showing them, not only when no picture was written.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "platform/vcl/tcontrol.h"
#include "tests/support/text_printers.h"

inline void collect_shown_texts(const TWinControl* parent, const TControl* form, std::vector<std::u16string>& out) {
    const TPoint origin = form->ClientToScreen(TPoint{0, 0});
    for (int i = 0; i < parent->ControlCount(); ++i) {
        const TControl* c = parent->Controls(i);
        if (!c || !c->Showing())
            continue;
        const TPoint at = c->ClientToScreen(TPoint{0, 0});
        const int left = at.x - origin.x, top = at.y - origin.y;
        const bool inside = left >= 0 && top >= 0 && left + c->Width() <= form->ClientWidth() &&
                            top + c->Height() <= form->ClientHeight();
        const std::u16string text = c->Caption();
        if (inside && !text.empty())
            out.push_back(text);
        if (const auto* w = dynamic_cast<const TWinControl*>(c))
            collect_shown_texts(w, form, out);
    }
}

inline std::vector<std::u16string> shown_texts(const TWinControl* form) {
    std::vector<std::u16string> out{std::u16string(form->Caption())};
    collect_shown_texts(form, form, out);
    return out;
}

// Passes when each text is part of one of the texts shown; the failure lists them all.
inline ::testing::AssertionResult shows(const TWinControl* form, std::initializer_list<std::u16string> texts) {
    const std::vector<std::u16string> shown = shown_texts(form);
    std::vector<std::u16string> missing;
    for (const std::u16string& t : texts) {
        bool found = false;
        for (const std::u16string& s : shown)
            found = found || s.find(t) != std::u16string::npos;
        if (!found)
            missing.push_back(t);
    }
    if (missing.empty())
        return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure();
    for (const std::u16string& t : missing)
        failure << "not shown: \"" << to_utf8(t) << "\"\n";
    for (const std::u16string& s : shown)
        failure << "  shown: \"" << to_utf8(s) << "\"\n";
    return failure;
}
