// Drawing one layout item: the order in which ShowText looks at it, and the text steps that
// plain texts, the page number and every command not carried out elsewhere go through.

#include "forms/layout/layout_boxes.h"
#include "forms/layout/layout_render.h"
#include "forms/layout/wtext1.h"
#include "forms/metrics/text_measure.h"
#include "foundation/diag/messages.h"

namespace {

// Restores the font's colour and style and the brush's colour and style when it ends.
class TSavedLook {
public:
    // The look is copied here and put back by the destructor, so a helper that declares one as its
    // first step can change font and brush freely, and the canvas is restored even when TextOut
    // throws. Orientation is kept too, for angled text.
    explicit TSavedLook(TCanvas* canvas)
        : canvas_(canvas), color_(canvas->Font()->Color()), style_(canvas->Font()->Style()),
          brush_color_(canvas->Brush()->Color()), brush_style_(canvas->Brush()->Style()),
          orientation_(canvas->Font()->Orientation()) {}
    ~TSavedLook() {
        canvas_->Font()->SetColor(color_);
        canvas_->Font()->SetStyle(style_);
        canvas_->Font()->SetOrientation(orientation_);
        canvas_->Brush()->SetColor(brush_color_);
        canvas_->Brush()->SetStyle(brush_style_);
    }
    // Copying is deleted because a second object would restore the same canvas a second time, at a
    // later moment.
    TSavedLook(const TSavedLook&) = delete;
    TSavedLook& operator=(const TSavedLook&) = delete;

private:
    // Not owned; the canvas has to outlive this object.
    TCanvas* canvas_;
    TColor color_;
    TFontStyles style_;
    TColor brush_color_;
    TBrushStyle brush_style_;
    int orientation_;
};

constexpr TColor LINK_BLUE = rgb_color(0, 0, 255);

} // namespace

// The cheap rejections come first, then the commands with a drawing of their own; whatever is left
// ends in show_text. An item answers both passes through this one method, with frames telling them
// apart.
bool TWtext1::ShowText(long top, long bottom, TCanvas* canvas, char16_t mode, long left, bool frames) {
    // On the screen an item with shown unset is never drawn; on paper or a device canvas it is
    // held back only while previeW is set.
    if (!shown && (previeW || mode == u'S'))
        return false;
    TString name, args;
    const bool command = IsCommand(&name, &args);
    // Only plain texts are skipped for lying outside the window, with OBJ_GAP as margin. Commands
    // go on, because a box that starts above the window may still enclose visible items.
    if (mode == u'S' && !command && (y2 <= top - OBJ_GAP || y1 >= bottom + OBJ_GAP))
        return false;
    // A lone underscore counts as handled but draws nothing, even without a canvas.
    if (text == u"_")
        return true;
    if (!canvas)
        return false;
    if (command) {
        if (name == u"PRINTER")
            return false;
        if (name == u"SQUARE")
            return show_square(top, canvas, mode, left);
        if (name == u"IMAGE")
            return show_image(args, top, canvas, mode, frames);
        if (name == u"BOX" || name == u"GRID")
            return open_box(*this, name, args, mode, top, left, frames);
        if (name == u"ENDBOX")
            return close_box(canvas, mode, frames);
        if (name == u"POSTNET")
            return show_postnet(args, top, left, canvas, mode);
        if (name == u"PAGE") {
            // A single page gets no number on paper; the screen still shows the placeholder.
            if (mode != u'S' && total_pageS < 2)
                return false;
            const TString shown_text = page_number_text(args, mode);
            // The rectangle was measured for the command's text, so it is measured again for the
            // words really shown before show_text aligns by it. The item keeps its command text
            // and can be drawn again for the next page. This also sets max_width to 0, so the page
            // number is not cut.
            if (mode != u'S')
                ReInitializePos(shown_text.Str_ptr(), mode == u'D' || !global_DCP ? canvas : global_DCP);
            return show_text(shown_text, top, canvas, mode, left, frames);
        }
    }
    return show_text(text, top, canvas, mode, left, frames);
}

namespace {

struct TOrigin {
    int x = 0;
    int y = 0;
};

// The text cut from its end to the item's width limit (in printer units on paper), but
// never below ten characters.
TString cut_to_width(const TWtext1& item, const TString& text, TCanvas* canvas, bool printer) {
    TString out(text);
    if (item.max_width > 0) {
        // For example, with 600 printer and 96 screen units per inch, a max_width of 200 becomes
        // 200 * 600 / 96 = 1250.
        const int limit = printer ? item.max_width * prt_xunitS / screen_xunitS : item.max_width;
        while (out.Length() >= 11 && text_width(out.Str_ptr(), canvas) > limit)
            out.Remove(1);
    }
    return out;
}

// Where the text starts: on paper by the alignment in printer units; on the screen
// scrolled by top, centred when asked, and never left of the window.
TOrigin text_origin(const TWtext1& item, const TString& out, long top, long left, char16_t mode, TCanvas* canvas) {
    // The 'D' mode keeps this layout position, apart from the centring below.
    TOrigin at{item.x1, item.y1};
    if (mode == u'P') {
        at.y = printer_y(item.y1, top);
        // The width is measured on the printer canvas, so it is already in printer units and is
        // subtracted after the edge has been scaled. With a right edge scaled to 2500 and a text
        // 300 wide, drawing starts at 2200.
        const int w = text_width(out.Str_ptr(), canvas);
        if (item.align == u'R')
            at.x = printer_x(item.x2, left) - w;
        else if (item.align == u'C')
            at.x = printer_x((item.x1 + item.x2) / 2, left) - w / 2;
        else
            at.x = printer_x(item.x1, left);
        return at;
    }
    if (mode == u'S')
        at.y -= static_cast<int>(top);
    // Centred again from the middle of the rectangle, since the canvas's present font may give
    // another width than the one measured at layout.
    if (item.align == u'C')
        at.x = (item.x1 + item.x2) / 2 - text_width(out.Str_ptr(), canvas) / 2;
    // A positive left turns this clamp off.
    if (mode == u'S' && left <= 0 && at.x < 0)
        at.x = 0;
    return at;
}

// The frames pass: only the text's box is reported.
void report_text_frame(const TWtext1& item, TOrigin at, long top, long left, char16_t mode) {
    // The sides come from the scaled layout rectangle, not from the measured text; at.y was
    // already scaled by text_origin. On the screen the bottom is scrolled by top, just as at.y
    // was.
    if (mode == u'P')
        report_to_box(printer_x(item.x1, left), at.y, printer_x(item.x2, left), printer_y(item.y2, top), mode, true);
    else
        report_to_box(at.x, at.y, item.x2, mode == u'S' ? item.y2 - static_cast<int>(top) : item.y2, mode, true);
}

void draw_highlighted(TCanvas* canvas, TOrigin at, const TString& out, bool is_link) {
    TSavedLook saved(canvas);
    canvas->Brush()->SetColor(rgb_color(128, 128, 128));
    canvas->Brush()->SetStyle(bsSolid);
    if (is_link) {
        canvas->Font()->SetColor(LINK_BLUE);
        canvas->Font()->SetStyle(canvas->Font()->Style() | fsUnderline);
    } else {
        // Flips the three colour bytes and leaves the top byte zero: black 0x000000 becomes white
        // 0xFFFFFF.
        canvas->Font()->SetColor(~canvas->Font()->Color() & 0x00FFFFFF);
    }
    canvas->TextOut(at.x, at.y, String(out.Str_ptr()));
}

void draw_link(TCanvas* canvas, TOrigin at, const TString& out) {
    TSavedLook saved(canvas);
    canvas->Font()->SetColor(LINK_BLUE);
    canvas->Font()->SetStyle(canvas->Font()->Style() | fsUnderline);
    canvas->TextOut(at.x, at.y, String(out.Str_ptr()));
}

// A long list of attachments reads better as two lines on the screen: the first half up to
// a ';' is drawn, and out and at are left for the rest.
void draw_first_attachments(TCanvas* canvas, TOrigin& at, TString& out) {
    // The search runs from the middle to the end. With 120 characters and a ';' at index 70, 71
    // characters including the ';' are drawn and 49 stay in out. Without a ';' in the second half
    // nothing is drawn here and the text stays on one line.
    int cut = out.Length() / 2;
    while (cut < out.Length() && out.Str_ptr()[cut] != u';')
        ++cut;
    if (cut >= out.Length())
        return;
    TString first;
    first.Copy(out, cut + 1);
    canvas->TextOut(at.x, at.y, String(first.Str_ptr()));
    // at belongs to the caller, so the rest is drawn one line lower.
    at.y += LINE_HEIGHT;
    out.Takeout(0, cut + 1);
}

void draw_plain(TCanvas* canvas, TOrigin& at, TString& out, char16_t mode, int angle) {
    if (mode == u'S' && out.Length() > 100 && out.Contains(u";") && out.Contains(u"Attach:"))
        draw_first_attachments(canvas, at, out);
    // The clear brush keeps the turned text from painting a background over its neighbours. The
    // angle is in tenths of a degree, so 900 is a quarter turn.
    if (angle > 0) {
        TSavedLook saved(canvas);
        canvas->Brush()->SetStyle(bsClear);
        canvas->Font()->SetOrientation(angle);
        canvas->TextOut(at.x, at.y, String(out.Str_ptr()));
    } else {
        canvas->TextOut(at.x, at.y, String(out.Str_ptr()));
    }
}

} // namespace

bool TWtext1::show_text(const TString& shown_text, long top, TCanvas* canvas, char16_t mode, long left, bool frames) {
    // The cut comes before text_origin, because centred and right-aligned positions depend on the
    // width of the text that is finally drawn.
    TString out = cut_to_width(*this, shown_text, canvas, mode == u'P');
    TOrigin at = text_origin(*this, out, top, left, mode, canvas);
    if (frames) {
        report_text_frame(*this, at, top, left, mode);
        return true;
    }
    try {
        // Highlighting wins over the link look, and on the screen a link wins over the plain
        // drawing. Only draw_plain splits attachments or turns the text by its angle.
        if (highlighted)
            draw_highlighted(canvas, at, out, link.IsAny());
        else if (mode == u'S' && link.IsAny())
            draw_link(canvas, at, out);
        else
            draw_plain(canvas, at, out, mode, angle);
    } catch (const Exception& e) {
        // A failed drawing is reported and the item still counts as handled, so one bad text does
        // not end the page. The position shown is the one reached, which may be the second
        // attachment line.
        TString msg(u"Error trying to display text:\n  ");
        msg << out << u"\nat (" << at.x << u"," << at.y << u")\nDetails: " << e.Message.c_str();
        info_box(msg.Str_ptr(), nullptr);
    }
    return true;
}

// The flags work in either case and in any order, and A is tested before P. On page 2 of 5, "pt"
// gives "Page 2 of 5" on paper and "Page # of T" on the screen.
TString page_number_text(const TString& args, char16_t mode) {
    TString flags(args);
    flags.ToUpper();
    TString shown;
    if (flags.Contains(u"A"))
        shown << u"Pg ";
    else if (flags.Contains(u"P"))
        shown << u"Page ";
    if (mode == u'S')
        shown << u'#';
    else
        shown << page_nuM;
    if (flags.Contains(u"T")) {
        shown << u" of ";
        if (mode == u'S')
            shown << u'T';
        else
            shown << total_pageS;
    }
    return shown;
}
