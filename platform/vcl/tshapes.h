/*
 * Keeps the drawing options as fields with defaults, read by inline getters. In the three controls
 * a setter also asks for a repaint, and PaintOn picks the fields up later. The image list shows
 * nothing by itself, so its size setters only store a number.
 */
#pragma once

// Graphic controls without a window of their own (bevels, shapes, images) and the image
// list that holds equal-sized frames.

#include <memory>
#include <vector>

#include "platform/vcl/tcontrol.h"
#include "platform/vcl/tgraphics.h"

// bsBox and bsFrame are painted alike, and bsSpacer takes up room without drawing.
enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
enum TBevelStyle { bsLowered, bsRaised };
// The square, round square and circle are fitted to the shorter side of the control; the other
// kinds fill its bounds.
enum TShapeType { stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle };

class TBevel : public TGraphicControl {
public:
    explicit TBevel(TComponent* owner);
    String ClassName() const override { return u"TBevel"; }
    TBevelShape Shape() const { return shape_; }
    void SetShape(TBevelShape shape);
    TBevelStyle Style() const { return style_; }
    void SetStyle(TBevelStyle style);
    bool SetLayoutProperty(const String& name, const TLayoutValue& value) override;
    // The argument must point to a QPainter, since it is cast back unchecked. The void pointer
    // keeps Qt types out of this interface.
    void PaintOn(void* painter);

private:
    TBevelShape shape_ = bsBox;
    TBevelStyle style_ = bsLowered;
};

class TShape : public TGraphicControl {
public:
    explicit TShape(TComponent* owner);
    String ClassName() const override { return u"TShape"; }
    TShapeType Shape() const { return shape_; }
    void SetShape(TShapeType shape);
    // The pen stays owned by the shape, so the pointer must not be deleted or kept beyond the
    // shape's life.
    TPen* Pen() { return &pen_; }
    TBrush* Brush() { return &brush_; }
    bool SetLayoutProperty(const String& name, const TLayoutValue& value) override;
    void PaintOn(void* painter);

private:
    TShapeType shape_ = stRectangle;
    TPen pen_;
    TBrush brush_;
};

class TImage : public TGraphicControl {
public:
    explicit TImage(TComponent* owner);
    ~TImage() override;
    String ClassName() const override { return u"TImage"; }
    // Set from construction on and owned by the control; a new image goes into this object through
    // its SetGraphic.
    TPicture* Picture() { return picture_.get(); }
    bool Stretch() const { return stretch_; }
    void SetStretch(bool on);
    bool Center() const { return center_; }
    void SetCenter(bool on);
    bool Proportional() const { return proportional_; }
    void SetProportional(bool on);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool on);
    bool SetLayoutProperty(const String& name, const TLayoutValue& value) override;
    void PaintOn(void* painter);

protected:
    void AdjustSize() override;

private:
    std::unique_ptr<TPicture> picture_;
    bool stretch_ = false;
    bool center_ = false;
    // Has an effect only together with stretch_.
    bool proportional_ = false;
    bool transparent_ = false;
};

class TImageList : public TComponent {
public:
    explicit TImageList(TComponent* owner);
    ~TImageList() override;
    String ClassName() const override { return u"TImageList"; }
    int Width() const { return width_; }
    // Affects later Add calls only; frames already in the list are not cut again.
    void SetWidth(int width) { width_ = width; }
    int Height() const { return height_; }
    void SetHeight(int height) { height_ = height; }
    int Count() const { return static_cast<int>(frames_.size()); }
    // Adds the bitmap as one frame, or as several when it is a strip of frames Width wide.
    int Add(const TBitmap& bitmap);
    bool GetBitmap(int index, TBitmap* out) const;
    void Draw(TCanvas* canvas, int x, int y, int index) const;
    void Clear();
    bool SetLayoutProperty(const String& name, const TLayoutValue& value) override;

private:
    int width_ = 16;
    int height_ = 16;
    // Positions here are the indexes callers use. Add only appends, so an index keeps its frame
    // until Clear.
    std::vector<std::unique_ptr<TBitmap>> frames_;
};
