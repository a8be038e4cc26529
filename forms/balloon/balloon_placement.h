#pragma once

// What places a balloon and tells its state to the form that shows it: the steps the
// placements at a control share (forms/balloon only).

#include <vector>

#include "forms/base/base_form.h"

// Where a balloon at a control aims: a check box by its box, not its caption, so the span
// is its height; the shift moves the tip toward the box by most of half the span.
struct TBalloonAim {
    int span;
    int shift;
};
TBalloonAim aim_at(const TControl* control);

// One placement of a balloon at a control: its shape and where its tip goes.
struct TBalloonTry {
    TBalloonShape shape;
    int x;
    int y;
    int shift;
};
// The twelve placements at a control in the order they are tried: the tip at its middle, then
// its left and its right end, each time above it first (or below it first).
std::vector<TBalloonTry> tries_at(TControl* control, bool above_first);

struct TBalloonPlacement {
    // A control that only the current balloon keeps out of sight (it, or the form's child that
    // holds it, was hidden under the balloon) is brought back before it is tested, so a second
    // balloon can point at what the first one covered.
    static void bring_back_from_balloon(TBaseForm& form, TControl* control);
    // Whether a balloon can point at the control: it exists and is shown, once the current
    // balloon has given it back.
    static bool can_point_at(TBaseForm& form, TControl* control);
    // The focusing balloons: nothing for a hidden or disabled control; a windowed control takes
    // the focus before its balloon is placed.
    static bool focus_for_balloon(TBaseForm& form, TControl* control);

    // The core placement without showing anything: the text label and the pointer placed in
    // the shape with the tip at (x, y); false when the box does not fit the form.
    static bool place(TBaseForm& form, const char16_t* text, TBalloonShape shape, int x, int y, int shift);
    // Whether the placed balloon covers that child of the form, which showing it would hide.
    static bool covers(const TBaseForm& form, TControl* child);
    // Whether it covers any child of the form.
    static bool covers_any(const TBaseForm& form);
    // Shows the placed balloon: hides what it covers, sounds, and starts its time.
    static void show_placed(TBaseForm& form, const char16_t* text);
    // Takes the form's children that the balloon covers out of its way.
    static void hide_covered_controls(TBaseForm& form);

    // Room below the row of the control (a child of the form) for the balloon placed last, its
    // text in the label: the rows below move down and the form grows; false, with nothing
    // moved, for a control inside another.
    static bool make_room_below(TBaseForm& form, TControl* control);
    // The balloon has gone: the rows and the form's height back as they were, unless the form
    // keeps the room (then its buttons stay where the user aims, and the next balloon of the
    // same row takes the room as it is).
    static void give_back_room(TBaseForm& form);
    // The rows and the form's height back as they were, kept room or not.
    static void release_room(TBaseForm& form);
};
