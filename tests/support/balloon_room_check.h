#pragma once

// What a balloon that leaves the form in sight must keep: every control that was shown before
// it stays shown and clear of it while it shows, and once it has gone every control stands
// where it stood and the form has its height again.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "forms/base/base_form.h"
#include "platform/vcl/text_convert.h"
#include "tests/support/base_form_peer.h"

struct TFormLook {
    int height = 0;
    std::vector<std::pair<TControl*, int>> tops;
    std::vector<TControl*> shown;
};

inline TFormLook look_of(const TBaseForm& form) {
    TFormLook look{form.ClientHeight(), {}, {}};
    for (int i = 0; i < form.ControlCount(); ++i) {
        TControl* c = form.Controls(i);
        if (c == TBaseFormPeer::balloon_label(form))
            continue;
        look.tops.emplace_back(c, c->Top());
        if (c->Visible())
            look.shown.push_back(c);
    }
    return look;
}

inline void expect_nothing_covered(const TBaseForm& form, const TFormLook& before) {
    ASSERT_TRUE(form.BalloonShown());
    for (TControl* c : before.shown) {
        EXPECT_TRUE(c->Visible()) << to_utf8(c->Name()) << " was hidden under the balloon";
        EXPECT_FALSE(form.Overlaps(c)) << to_utf8(c->Name()) << " is under the balloon";
    }
}

inline void expect_look_back(const TBaseForm& form, const TFormLook& before) {
    EXPECT_FALSE(form.BalloonShown());
    EXPECT_EQ(form.ClientHeight(), before.height);
    for (const auto& [c, top] : before.tops)
        EXPECT_EQ(c->Top(), top) << to_utf8(c->Name());
}
