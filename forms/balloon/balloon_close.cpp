/*
 * Closes the form's balloon and draws the box and pointer behind its text. Closing undoes what
 * showing did: it stops the shared timer, reveals the children listed in hidden_controls, returns
 * the focus kept in refocus_control and gives back room made below a row. Painting and
 * balloon_painted_shape both derive the outline from the label's bounds and balloon_points, so the
 * two must change together.
 */
#include "forms/balloon/balloon_hints.h"

#include "forms/balloon/balloon_placement.h"
#include "platform/vcl/painted_shape.h"
#include "platform/vcl/tcanvas.h"

// Integer division: 14 characters give 1000 ms, 15 give 2000, and an empty text still gets one
// second.
int balloon_display_ms(int text_length) { return (text_length / 15 + 1) * 1000; }

bool TBaseForm::BalloonShown() const { return balloon_label && balloon_label->Visible(); }

void TBaseForm::BalloonClicked(TObject*) {
    // pDelay is shared with the timed wait: closing a balloon ends a wait as well.
    delay_done = true;
    if (pDelay)
        pDelay->SetEnabled(false);
    if (!BalloonShown()) {
        TBalloonPlacement::give_back_room(*this);
        return;
    }
    balloon_label->SetVisible(false);
    TWinControl* refocus = nullptr;
    for (int i = ControlCount() - 1; i >= 0; --i) {
        TControl* child = Controls(i);
        // The search runs over the children the form has now, so a listed control that has since
        // gone is not touched through its old pointer.
        const int entry = hidden_controls.Upper() >= 1 ? hidden_controls.In_list(child) : 0;
        if (entry < 1)
            continue;
        clear_shape_cut(child);
        child->SetVisible(true);
        // Cleared so that a later close does not reveal a control hidden since for another reason.
        hidden_controls[entry] = nullptr;
        if (child == refocus_control) {
            if (refocus_control->Enabled())
                refocus = refocus_control;
            refocus_control = nullptr;
        }
    }
    // A focused control that went while hidden must not be remembered for a later balloon.
    refocus_control = nullptr;
    TBalloonPlacement::give_back_room(*this);
    // Focus waits until the controls are visible and the rows are back in place.
    if (refocus && refocus->CanFocus())
        refocus->SetFocus();
    // The box and pointer reach beyond the text; the form paints them away.
    Invalidate();
}

void TBaseForm::FormPaint(TObject*) {
    if (!BalloonShown())
        return;
    TCanvas* canvas = Canvas();
    const TColor brush_color = canvas->Brush()->Color();
    const TBrushStyle brush_style = canvas->Brush()->Style();
    const TColor pen_color = canvas->Pen()->Color();
    canvas->Brush()->SetColor(clInfoBk);
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Pen()->SetColor(clBlack);
    const int left = balloon_label->Left();
    const int top = balloon_label->Top();
    canvas->RoundRect(left - BALLOON_MARGIN, top - BALLOON_MARGIN, left + balloon_label->Width() + BALLOON_MARGIN,
                      top + balloon_label->Height() + BALLOON_MARGIN, BALLOON_CORNER, BALLOON_CORNER);
    if (balloon_shape != 0) {
        const TBalloonPoint* p = balloon_points;
        canvas->Polygon({{p[0].x, p[0].y}, {p[1].x, p[1].y}, {p[2].x, p[2].y}});
        // The base drawn over in the box's colour opens the pointer into the box.
        canvas->Pen()->SetColor(clInfoBk);
        canvas->MoveTo(p[0].x, p[0].y);
        canvas->LineTo(p[2].x, p[2].y);
    }
    canvas->Brush()->SetColor(brush_color);
    canvas->Brush()->SetStyle(brush_style);
    canvas->Pen()->SetColor(pen_color);
}

// Without a label the shape stays empty. Visibility is not tested: after a close the label still
// yields its last box.
TPaintedShape balloon_painted_shape(const TBaseForm& form) {
    TPaintedShape shape;
    const TLabel* text = form.balloon_label;
    if (!text)
        return shape;
    shape.box = {text->Left() - BALLOON_MARGIN, text->Top() - BALLOON_MARGIN,
                 text->Left() + text->Width() + BALLOON_MARGIN, text->Top() + text->Height() + BALLOON_MARGIN};
    shape.corner = BALLOON_CORNER;
    if (form.balloon_shape != 0)
        for (const TBalloonPoint& p : form.balloon_points)
            shape.pointer.push_back({p.x, p.y});
    return shape;
}
