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

// A form that keeps the room its balloon made: once the balloon has gone, every control is
// where it stood beside the balloon, and the form keeps its height.
inline void expect_room_kept(const TBaseForm& form, const TFormLook& with_balloon) {
    EXPECT_FALSE(form.BalloonShown());
    EXPECT_EQ(form.ClientHeight(), with_balloon.height);
    for (const auto& [c, top] : with_balloon.tops)
        EXPECT_EQ(c->Top(), top) << to_utf8(c->Name());
}

inline void expect_look_back(const TBaseForm& form, const TFormLook& before) {
    EXPECT_FALSE(form.BalloonShown());
    EXPECT_EQ(form.ClientHeight(), before.height);
    for (const auto& [c, top] : before.tops)
        EXPECT_EQ(c->Top(), top) << to_utf8(c->Name());
}
