// Balloons that leave the form's other controls in sight: placed where they cover none, or
// in room the form makes for them below the row of the control they point at.

#include "forms/balloon/balloon_hints.h"

#include <algorithm>

#include "forms/balloon/balloon_placement.h"
#include "forms/text/layout_measures.h"
#include "foundation/diag/message_table.h"

namespace {

// The first placement at the control that covers no other control of the form; with
// below_only only those with the box below the control, where room was made for it.
bool place_clear(TBaseForm& form, const char16_t* text, TControl* control, bool below_only) {
    const int bottom = get_top(control) + control->Height();
    for (const TBalloonTry& t : tries_at(control, true)) {
        if (below_only && t.y != bottom)
            continue;
        if (TBalloonPlacement::place(form, text, t.shape, t.x, t.y, t.shift) && !TBalloonPlacement::covers_any(form))
            return true;
    }
    return false;
}

int bottom_of(const TControl* c) { return c->Top() + c->Height(); }

} // namespace

bool TBalloonPlacement::make_room_below(TBaseForm& form, TControl* control) {
    TLabel* label = form.balloon_label;
    if (!label || control->Parent() != &form)
        return false;
    // Room kept from an earlier balloon is measured afresh: for the same row it comes out the
    // same, and nothing on the form moves.
    release_room(form);
    // The row ends below every control that reaches across its bottom (a button a pixel
    // taller than the box beside it).
    int line = bottom_of(control);
    for (bool extended = true; extended;) {
        extended = false;
        for (int i = 0; i < form.ControlCount(); ++i) {
            TControl* c = form.Controls(i);
            if (c != label && c->Visible() && c->Top() < line && bottom_of(c) > line) {
                line = bottom_of(c);
                extended = true;
            }
        }
    }
    int next_top = form.ClientHeight();
    for (int i = 0; i < form.ControlCount(); ++i)
        if (TControl* c = form.Controls(i); c != label && c->Visible() && c->Top() >= line)
            next_top = std::min(next_top, c->Top());
    // The box below the control, its margin and a gap to the next row.
    const int needed = bottom_of(control) + BALLOON_TEXT_GAP + label->Height() + BALLOON_MARGIN + OBJ_GAP;
    const int room = needed - next_top;
    if (room <= 0)
        return true;
    // Within the band kept above the buttons' row, only the rows above that row move.
    const int floor =
        form.room_floor && object_alive(form.room_floor, form.room_floor_serial) ? form.room_floor->Top() : -1;
    const bool in_band = floor > line && room <= form.floor_band;
    for (int i = 0; i < form.ControlCount(); ++i)
        if (TControl* c = form.Controls(i); c != label && c->Top() >= line && (!in_band || c->Top() < floor)) {
            c->SetTop(c->Top() + room);
            form.room_moved.emplace_back(c, c->Serial());
        }
    if (!in_band)
        form.SetClientHeight(form.ClientHeight() + room);
    form.balloon_room_grew = !in_band;
    form.balloon_room = room;
    return true;
}

void TBalloonPlacement::give_back_room(TBaseForm& form) {
    if (!form.keep_balloon_room)
        release_room(form);
}

void TBalloonPlacement::release_room(TBaseForm& form) {
    if (form.balloon_room == 0)
        return;
    for (const auto& [c, serial] : form.room_moved)
        if (object_alive(c, serial))
            c->SetTop(c->Top() - form.balloon_room);
    form.room_moved.clear();
    if (form.balloon_room_grew)
        form.SetClientHeight(form.ClientHeight() - form.balloon_room);
    form.balloon_room = 0;
    form.balloon_room_grew = false;
}

void TBaseForm::ShowBalloonInRoom(const char16_t* text, TControl* control) {
    BalloonClicked(nullptr);
    if (!TBalloonPlacement::can_point_at(*this, control))
        return;
    if (place_clear(*this, text, control, false) ||
        (TBalloonPlacement::make_room_below(*this, control) && place_clear(*this, text, control, true))) {
        TBalloonPlacement::show_placed(*this, text);
        return;
    }
    TBalloonPlacement::release_room(*this);
    ShowBalloon(text, control, true);
}

void TBaseForm::ShowBalloonInRoom(int id, TControl* control) { ShowBalloonInRoom(emsG[id].Str_ptr(), control); }

void TBaseForm::ShowBalloonFocusInRoom(const char16_t* text, TControl* control) {
    if (TBalloonPlacement::focus_for_balloon(*this, control))
        ShowBalloonInRoom(text, control);
}

void TBaseForm::ShowBalloonFocusInRoom(int id, TControl* control) {
    ShowBalloonFocusInRoom(emsG[id].Str_ptr(), control);
}

void TBaseForm::ReserveBalloonRoom(const char16_t* text, TControl* control, TControl* floor) {
    // The room stays from now on: the first balloon finds it made, and nothing of the buttons'
    // row moves under the user's pointer when it comes or goes.
    keep_balloon_room = true;
    if (BalloonShown() || !floor || !TBalloonPlacement::can_point_at(*this, control))
        return;
    // What the balloon would take below its row, measured as it would be made and given back.
    int room = 0;
    if (!place_clear(*this, text, control, false) && TBalloonPlacement::make_room_below(*this, control)) {
        room = balloon_room;
        TBalloonPlacement::release_room(*this);
    }
    if (room <= floor_band)
        return;
    const int top = floor->Top();
    for (int i = 0; i < ControlCount(); ++i)
        if (TControl* c = Controls(i); c != balloon_label && c->Top() >= top)
            c->SetTop(c->Top() + room - floor_band);
    SetClientHeight(ClientHeight() + room - floor_band);
    floor_band = room;
    room_floor = floor;
    room_floor_serial = floor->Serial();
}

void TBaseForm::ReserveBalloonRoom(int id, TControl* control, TControl* floor) {
    ReserveBalloonRoom(emsG[id].Str_ptr(), control, floor);
}
