#pragma once

// A text pen: writes multi-line text on a canvas at a moving position, returning to its
// left margin after each line break.

#include "platform/vcl/tcanvas.h"

class TStylus {
public:
    TStylus(TCanvas* canvas, int left_margin);
    TStylus(const TStylus&) = delete;
    TStylus& operator=(const TStylus&) = delete;

    void MoveTo(int x, int y) {
        x_ = x;
        y_ = y;
    }
    void Move(int dx, int dy) {
        x_ += dx;
        y_ += dy;
    }
    void SetFont(const TFont& font);
    // Back to the font the canvas had when the pen was made.
    void SetDefFont();
    // n = -1: the whole text.
    void TextOutW(const char16_t* text, int n = -1);
    void TextOutW(int x, int y, const char16_t* text, int n = -1);

    int X() const { return x_; }
    int Y() const { return y_; }

private:
    TCanvas* canvas_ = nullptr;
    int left_ = 0;
    int x_ = 0;
    int y_ = 0;
    TFont font_;
};
