/*
 * Places balloons at controls and shows them. A request checks that the control can be pointed at,
 * then goes through candidate tips; for each, place measures the text in the form's label and
 * stores the shape and pointer, and show_placed hides the covered children, reveals the label and
 * starts the timer. Placing shows nothing, so a position can be tested first, and show_placed
 * relies on the last successful placement. A form has one label, so the old balloon is closed
 * before the next is placed.
 */
#include "forms/balloon/balloon_hints.h"

#include <algorithm>

#include "forms/balloon/balloon_placement.h"
#include "forms/controls/control_values.h"
#include "forms/strings/string_resources.h"
#include "forms/text/layout_measures.h"
#include "foundation/diag/message_table.h"
#include "foundation/diag/messages.h"
#include "foundation/text/text_primitives.h"

namespace {

// These kinds draw on their parent and have no window of their own, so they cannot hold the focus.
bool is_windowed_kind(const TControl* control) {
    return !is_class(control, u"TLabel") && !is_class(control, u"TBevel") && !is_class(control, u"TShape") &&
           !is_class(control, u"TImage");
}

// Whether a box of w x h (the text and its margin on every side) fits the form's client
// area, where it is drawn, in the shape with the tip at x, y; the tip moves by the shift when
// the box still fits from there.
bool balloon_fits(const TBaseForm& form, TBalloonShape shape, int& x, int y, int shift, int w, int h) {
    // Shape 5 is the last resort and passes unmeasured, with the tip left where it is; place then
    // treats it as shape 1.
    if (shape == 5)
        return true;
    // The height passed in holds one margin, for the side away from the tip. A label 13 high gives
    // h = 21 and a rise of 49, the distance from the tip to the box's far edge.
    const int rise = h + BALLOON_TEXT_GAP;
    if ((shape == 1 || shape == 2) && y - rise < OBJ_GAP)
        return false;
    if ((shape == 3 || shape == 4) && y + rise > form.ClientHeight() - OBJ_GAP)
        return false;
    if (shape == 0 || shape == 1 || shape == 4) {
        const int right = form.ClientWidth() - OBJ_GAP;
        if (x + w > right)
            return false;
        // The shift is optional and changes the caller's x. With right = 290, x = 100 and shift =
        // 8, a box 180 wide moves the tip to 108; one 185 wide still fits, but only with the tip
        // left at 100.
        if (x + shift + w <= right)
            x += shift;
    } else {
        if (x - w < OBJ_GAP)
            return false;
        if (x + shift - w >= OBJ_GAP)
            x += shift;
    }
    return true;
}

} // namespace

TBalloonAim aim_at(const TControl* control) {
    const int span = is_class(control, u"TCheckBox") ? control->Height() : control->Width();
    // A button of 75 x 25 gives span 75 and shift 12 * 4 / 5 = 9; a check box 17 high gives span
    // 17 and shift 8 * 4 / 5 = 6, whatever its caption's width.
    return {span, std::min(span / 2, control->Height() / 2) * 4 / 5};
}

std::vector<TBalloonTry> tries_at(TControl* control, bool above_first) {
    const auto [span, shift] = aim_at(control);
    const int half = span / 2;
    const int left = get_left(control);
    const int top = get_top(control);
    const int bottom = top + control->Height();
    struct TSide {
        TBalloonShape shape;
        int y;
        int shift;
    };
    // Shapes 1 and 2 stand above the control and 3 and 4 below it; the shift is positive where the
    // box extends to the right of the tip and negative where it extends to the left.
    const TSide above[] = {{1, top, shift}, {2, top, -shift}, {3, bottom, -shift}, {4, bottom, shift}};
    const TSide below[] = {{3, bottom, -shift}, {4, bottom, shift}, {1, top, shift}, {2, top, -shift}};
    std::vector<TBalloonTry> tries;
    // With left 10 and span 75 the tips are tried at 47, 10 and 84; doubling the half keeps the
    // last one inside the control when the span is odd.
    for (const int x : {left + half, left, left + 2 * half})
        for (const TSide& s : above_first ? above : below)
            tries.push_back({s.shape, x, s.y, s.shift});
    return tries;
}

void TBalloonPlacement::bring_back_from_balloon(TBaseForm& form, TControl* control) {
    if (!form.BalloonShown())
        return;
    // hidden_controls lists direct children of the form, so a nested control is looked up by the
    // ancestor that sits on the form itself.
    TControl* child = control;
    while (child && child->Parent() && child->Parent() != &form)
        child = child->Parent();
    if (!child || child->Parent() != &form)
        return;
    if (form.hidden_controls.Upper() >= 1 && form.hidden_controls.In_list(child) >= 1)
        form.BalloonClicked(nullptr);
}

bool TBalloonPlacement::can_point_at(TBaseForm& form, TControl* control) {
    if (!control)
        return false;
    bring_back_from_balloon(form, control);
    return control->Visible();
}

bool TBalloonPlacement::covers(const TBaseForm& form, TControl* child) {
    // Page controls and tab sheets are exempt: hiding one would take everything on it out of sight
    // as well.
    return child != form.balloon_label && child->Visible() && form.Overlaps(child) && !is_class(child, u"TTabSheet") &&
           !is_class(child, u"TPageControl");
}

bool TBalloonPlacement::covers_any(const TBaseForm& form) {
    for (int i = 0; i < form.ControlCount(); ++i)
        if (covers(form, form.Controls(i)))
            return true;
    return false;
}

// Entry i of the list stands for child i - 1, so closing finds each control again by itself.
// A child the balloon covers only in part is hidden whole too: half a caption or half a box
// beside the balloon reads as something else ("Symme" for "Symmetric").
void TBalloonPlacement::hide_covered_controls(TBaseForm& form) {
    const int children = form.ControlCount();
    form.hidden_controls.Stretch(children);
    for (int i = children; i >= 1; --i) {
        TControl* child = form.Controls(i - 1);
        const bool hide = covers(form, child);
        // An uncovered child gets a null entry, which also overwrites a pointer left there by an
        // earlier balloon.
        form.hidden_controls[i] = hide ? child : nullptr;
        if (!hide)
            continue;
        // Asked before hiding: a hidden control has handed its focus on.
        auto* windowed = dynamic_cast<TWinControl*>(child);
        if (windowed && is_windowed_kind(child) && windowed->Focused())
            form.refocus_control = windowed;
        child->SetVisible(false);
    }
}

bool TBalloonPlacement::focus_for_balloon(TBaseForm& form, TControl* control) {
    // can_point_at goes first: it rejects a null control, and it may close the balloon that hides
    // this one.
    if (!can_point_at(form, control) || !control->Enabled())
        return false;
    if (!is_class(control, u"TLabel"))
        if (auto* windowed = dynamic_cast<TWinControl*>(control)) {
            if (windowed->CanFocus())
                windowed->SetFocus();
            else if (!form.Showing())
                // A balloon of the form's show handler comes before the form is on the
                // screen: the control takes the focus as the form appears, so what the
                // balloon asks for can be typed at once.
                form.SetActiveControl(windowed);
        }
    // A control that could not take the focus still gets its balloon.
    return true;
}

bool TBalloonPlacement::place(TBaseForm& form, const char16_t* text, TBalloonShape shape, int x, int y, int shift) {
    if (shape < 0 || shape > 5)
        return false;
    // A reference to the form's own pointer, so a label created here is reused by later balloons
    // until FormDestroy destroys it.
    TLabel*& label = form.balloon_label;
    if (!label) {
        label = create_TLabel(&form, u"", x, y, 0, 0, u"pBalloonText", false);
        if (!label)
            return false;
        TBaseForm* owner = &form;
        label->OnClick = [owner](TObject* sender) { owner->BalloonClicked(sender); };
        label->Font()->SetStyle(0);
    }
    TString shown(text ? text : u"");
    shown << BALLOON_CLOSE_MARK;
    set_item(label, shown.Str_ptr(), u"ShowBalloon");
    // Read after the text is set, because the fit depends on the size of this text.
    const int label_width = label->Width();
    const int h = label->Height();

    // The box reaches its margin beyond the text on each side: the whole box must fit.
    if (!balloon_fits(form, shape, x, y, shift, label_width + 2 * BALLOON_MARGIN, h + BALLOON_MARGIN))
        return false;
    if (shape == 5)
        shape = 1;

    // A placement that does not fit leaves the form's shape and points as they were, though the
    // label already carries the new text.
    form.balloon_shape = shape;
    const bool to_right = shape == 0 || shape == 1 || shape == 4;
    const bool above = shape == 0 || shape == 1 || shape == 2;
    const int left = to_right ? x + BALLOON_MARGIN : x - label_width - BALLOON_MARGIN;
    const int top = above ? y - BALLOON_TEXT_GAP - h : y + BALLOON_TEXT_GAP;
    label->SetBounds(left, top, label_width, h);
    label->SetColor(clInfoBk);

    // Shape 1 with its tip at (100, 200) and a label 13 high puts the text at (108, 159) and the
    // box's bottom at 180. The pointer's base runs from (108, 179) to (124, 179), one pixel inside
    // the box, so painting over it joins the two.
    const int d = above ? -BALLOON_BASE_DY : BALLOON_BASE_DY;
    const int s = to_right ? 1 : -1;
    TBalloonPoint* points = form.balloon_points;
    points[0] = {x + BALLOON_BASE_NEAR * s, y + d};
    points[1] = {x, y};
    points[2] = {x + BALLOON_BASE_FAR * s, y + d};
    if (shape == 0)
        points[0] = points[2] = points[1];
    return true;
}

void TBalloonPlacement::show_placed(TBaseForm& form, const char16_t* text) {
    hide_covered_controls(form);
    form.balloon_label->SetVisible(true);
    beep(0x20);
    // When the timer fires, pDelayTimer closes the balloon. The time counts the caller's text,
    // without the close mark.
    if (form.pDelay) {
        form.pDelay->SetInterval(static_cast<unsigned>(balloon_display_ms(text_length(text))));
        form.pDelay->Restart();
    }
    form.delay_done = false;
    form.Invalidate();
}

bool TBaseForm::ShowBalloon(const char16_t* text, TBalloonShape shape, int x, int y, int shift) {
    // Closing first brings covered controls back, so the new balloon is tested against all of
    // them. The old balloon is gone even if the new one does not fit.
    BalloonClicked(nullptr);
    if (!TBalloonPlacement::place(*this, text, shape, x, y, shift))
        return false;
    TBalloonPlacement::show_placed(*this, text);
    return true;
}

void TBaseForm::ShowBalloon(const char16_t* text, TControl* control, bool above_first) {
    if (!TBalloonPlacement::can_point_at(*this, control))
        return;
    // The first placement that fits the form wins, even if it covers other controls; those are
    // hidden while it shows.
    for (const TBalloonTry& t : tries_at(control, above_first))
        if (ShowBalloon(text, t.shape, t.x, t.y, t.shift))
            return;
    // Nothing fitted, so shape 5 shows the text at the control's top left corner even if the box
    // reaches past the form's edge.
    ShowBalloon(text, 5, get_left(control), get_top(control), aim_at(control).span / 4);
}

void TBaseForm::ShowBalloon(const char16_t* text, TControl* control, TBalloonShape shape) {
    if (!TBalloonPlacement::can_point_at(*this, control))
        return;
    const auto [span, shift] = aim_at(control);
    // One try aims from the control's place in its parent.
    const int x = control->Left() + span / 2;
    const int top = control->Top();
    const int bottom = top + control->Height();
    // There is no second try here: if the shape does not fit, no balloon appears. Values other
    // than 1, 2 and 3 are taken as 4.
    switch (shape) {
    case 1: ShowBalloon(text, 1, x, top, shift); break;
    case 2: ShowBalloon(text, 2, x, top, -shift); break;
    case 3: ShowBalloon(text, 3, x, bottom, -shift); break;
    default: ShowBalloon(text, 4, x, bottom, shift); break;
    }
}

void TBaseForm::ShowBalloon(int id, TControl* control) { ShowBalloon(emsG[id].Str_ptr(), control, true); }

void TBaseForm::ShowBalloon(int id, TControl* control, TBalloonShape shape) {
    ShowBalloon(emsG[id].Str_ptr(), control, shape);
}

void TBaseForm::ShowBalloonFocus(const char16_t* text, TControl* control) {
    if (TBalloonPlacement::focus_for_balloon(*this, control))
        ShowBalloon(text, control, true);
}

void TBaseForm::ShowBalloonFocus(int id, TControl* control) {
    if (TBalloonPlacement::focus_for_balloon(*this, control))
        ShowBalloon(emsG[id].Str_ptr(), control, true);
}

void TBaseForm::ShowBalloonFocus(int id, TControl* control, TBalloonShape shape) {
    if (TBalloonPlacement::focus_for_balloon(*this, control))
        ShowBalloon(emsG[id].Str_ptr(), control, shape);
}

void show_balloon(int id, TControl* control) {
    if (!control)
        return;
    // The direct parent must be a base form, so a control inside a group box gets no balloon from
    // here.
    if (auto* form = dynamic_cast<TBaseForm*>(control->Parent()))
        form->ShowBalloon(id, control);
}
