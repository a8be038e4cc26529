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
    TSavedLook(const TSavedLook&) = delete;
    TSavedLook& operator=(const TSavedLook&) = delete;

private:
    TCanvas* canvas_;
    TColor color_;
    TFontStyles style_;
    TColor brush_color_;
    TBrushStyle brush_style_;
    int orientation_;
};

constexpr TColor LINK_BLUE = rgb_color(0, 0, 255);

} // namespace

bool TWtext1::ShowText(long top, long bottom, TCanvas* canvas, char16_t mode, long left, bool frames) {
    if (!shown && (previeW || mode == u'S'))
        return false;
    TString name, args;
    const bool command = IsCommand(&name, &args);
    if (mode == u'S' && !command && (y2 <= top - OBJ_GAP || y1 >= bottom + OBJ_GAP))
        return false;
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
            if (mode != u'S' && total_pageS < 2)
                return false;
            const TString shown_text = page_number_text(args, mode);
            if (mode != u'S')
                ReInitializePos(shown_text.Str_ptr(), mode == u'D' || !global_DCP ? canvas : global_DCP);
            return show_text(shown_text, top, canvas, mode, left, frames);
        }
    }
    return show_text(text, top, canvas, mode, left, frames);
}

bool TWtext1::show_text(const TString& shown_text, long top, TCanvas* canvas, char16_t mode, long left, bool frames) {
    TString out(shown_text);
    const bool printer = mode == u'P';
    if (max_width > 0) {
        const int limit = printer ? max_width * prt_xunitS / screen_xunitS : max_width;
        while (out.Length() >= 11 && text_width(out.Str_ptr(), canvas) > limit)
            out.Remove(1);
    }
    int x = x1;
    int y = y1;
    if (printer) {
        y = printer_y(y1, top);
        const int w = text_width(out.Str_ptr(), canvas);
        if (align == u'R')
            x = printer_x(x2, left) - w;
        else if (align == u'C')
            x = printer_x((x1 + x2) / 2, left) - w / 2;
        else
            x = printer_x(x1, left);
    } else {
        if (mode == u'S')
            y -= static_cast<int>(top);
        if (align == u'C')
            x = (x1 + x2) / 2 - text_width(out.Str_ptr(), canvas) / 2;
        if (mode == u'S' && left <= 0 && x < 0)
            x = 0;
    }
    if (frames) {
        if (printer)
            report_to_box(printer_x(x1, left), y, printer_x(x2, left), printer_y(y2, top), mode, true);
        else
            report_to_box(x, y, x2, mode == u'S' ? y2 - static_cast<int>(top) : y2, mode, true);
        return true;
    }
    try {
        if (highlighted) {
            TSavedLook saved(canvas);
            canvas->Brush()->SetColor(rgb_color(128, 128, 128));
            canvas->Brush()->SetStyle(bsSolid);
            if (link.IsAny()) {
                canvas->Font()->SetColor(LINK_BLUE);
                canvas->Font()->SetStyle(canvas->Font()->Style() | fsUnderline);
            } else {
                canvas->Font()->SetColor(~canvas->Font()->Color() & 0x00FFFFFF);
            }
            canvas->TextOut(x, y, String(out.Str_ptr()));
        } else if (mode == u'S' && link.IsAny()) {
            TSavedLook saved(canvas);
            canvas->Font()->SetColor(LINK_BLUE);
            canvas->Font()->SetStyle(canvas->Font()->Style() | fsUnderline);
            canvas->TextOut(x, y, String(out.Str_ptr()));
        } else {
            if (mode == u'S' && out.Length() > 100 && out.Contains(u";") && out.Contains(u"Attach:")) {
                // A long list of attachments reads better as two lines on the screen.
                int cut = out.Length() / 2;
                while (cut < out.Length() && out.Str_ptr()[cut] != u';')
                    ++cut;
                if (cut < out.Length()) {
                    TString first;
                    first.Copy(out, cut + 1);
                    canvas->TextOut(x, y, String(first.Str_ptr()));
                    y += LINE_HEIGHT;
                    out.Takeout(0, cut + 1);
                }
            }
            if (angle > 0) {
                TSavedLook saved(canvas);
                canvas->Brush()->SetStyle(bsClear);
                canvas->Font()->SetOrientation(angle);
                canvas->TextOut(x, y, String(out.Str_ptr()));
            } else {
                canvas->TextOut(x, y, String(out.Str_ptr()));
            }
        }
    } catch (const Exception& e) {
        TString msg(u"Error trying to display text:\n  ");
        msg << out << u"\nat (" << x << u"," << y << u")\nDetails: " << e.Message.c_str();
        info_box(msg.Str_ptr(), nullptr);
    }
    return true;
}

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
