/*
 * Draws text run by run on a borrowed canvas and keeps the pen position between calls, so several
 * runs can follow one another on a line. The constructor copies the canvas's font, which
 * SetDefFont later puts back. When the canvas is refused there, canvas_ stays null and the font
 * and text calls do nothing.
 */
#include "forms/metrics/stylus.h"

#include "forms/controls/control_kinds.h"
#include "forms/metrics/text_measure.h"

TStylus::TStylus(TCanvas* canvas, int left_margin) {
    if (which_ptr(canvas, u"TStylus", nullptr) != 0)
        return;
    canvas_ = canvas;
    left_ = left_margin;
    font_.Assign(*canvas->Font());
}

void TStylus::SetFont(const TFont& font) {
    if (canvas_)
        canvas_->Font()->Assign(font);
}

void TStylus::SetDefFont() {
    if (canvas_)
        canvas_->Font()->Assign(font_);
}

void TStylus::TextOutW(const char16_t* text, int n) {
    if (!canvas_ || !text)
        return;
    if (n < 0) {
        n = 0;
        while (text[n])
            ++n;
    }
    const String all(text, static_cast<std::size_t>(n));
    std::size_t from = 0;
    for (std::size_t lf = all.find(u'\n'); lf != String::npos; lf = all.find(u'\n', from)) {
        const String piece = all.substr(from, lf - from);
        if (!piece.empty())
            canvas_->TextOut(x_, y_, piece);
        x_ = left_;
        // An empty piece is measured as one blank, so an empty line still moves the pen down.
        y_ += text_size(piece.c_str(), canvas_, 0).cy;
        from = lf + 1;
    }
    if (from < all.size()) {
        const String rest = all.substr(from);
        canvas_->TextOut(x_, y_, rest);
        x_ += canvas_->TextExtent(rest).cx;
    }
}

void TStylus::TextOutW(int x, int y, const char16_t* text, int n) {
    MoveTo(x, y);
    TextOutW(text, n);
}
