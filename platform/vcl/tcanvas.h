#pragma once

// A drawing surface with its font, pen and brush. Measuring works at any time; drawing
// works inside a paint of the window that owns the canvas, or on a bitmap's own canvas.

#include <memory>
#include <vector>

#include "platform/vcl/tfont.h"

class TGraphic;
struct TCanvasTarget; // the toolkit's painter or image behind the canvas

// The raster operations of a picture drawn onto the canvas (source S, destination D, brush P).
enum TCopyMode : int {
    cmSrcCopy = 0x00CC0020,
    cmSrcAnd = 0x008800C6,
    cmSrcPaint = 0x00EE0086,
    cmSrcInvert = 0x00660046,
    cmMergeCopy = 0x00C000CA,
    cmBlackness = 0x00000042,
    cmDstInvert = 0x00550009,
    cmMergePaint = 0x00BB0226,
    cmNotSrcCopy = 0x00330008,
    cmNotSrcErase = 0x001100A6,
    cmPatCopy = 0x00F00021,
    cmPatInvert = 0x005A0049,
    cmPatPaint = 0x00FB0A09,
    cmSrcErase = 0x00440328,
    cmWhiteness = 0x00FF0062
};

class TCanvas : public TObject {
public:
    TCanvas();
    ~TCanvas() override;
    String ClassName() const override { return u"TCanvas"; }

    TFont* Font() { return &font_; }
    TPen* Pen() { return &pen_; }
    TBrush* Brush() { return &brush_; }

    TSize TextExtent(const String& text);
    int TextWidth(const String& text) { return TextExtent(text).cx; }
    int TextHeight(const String& text) { return TextExtent(text).cy; }

    // Drawing; outside a paint (and without a bitmap behind it) these do nothing.
    bool CanDraw() const;
    void TextOut(int x, int y, const String& text);
    void FillRect(const TRect& rect);
    void Rectangle(int x1, int y1, int x2, int y2);
    void RoundRect(int x1, int y1, int x2, int y2, int corner_w, int corner_h);
    void Ellipse(int x1, int y1, int x2, int y2);
    void Polygon(const std::vector<TPoint>& points);
    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    TPoint PenPos() const { return pen_pos_; }
    void Draw(int x, int y, TGraphic* graphic);
    // Draws the picture into the rectangle under the copy mode. The modes that mix in the
    // brush (cmMergeCopy, cmPatCopy, cmPatInvert, cmPatPaint) draw as cmSrcCopy.
    void StretchDraw(const TRect& rect, TGraphic* graphic);
    int CopyMode() const { return copy_mode_; }
    void SetCopyMode(int mode) { copy_mode_ = mode; }

    TCanvasTarget* Target() const { return target_.get(); }

private:
    TFont font_;
    TPen pen_;
    TBrush brush_;
    TPoint pen_pos_;
    int copy_mode_ = cmSrcCopy;
    std::unique_ptr<TCanvasTarget> target_;
};
