/*
 * Paints bevels, geometric shapes and pictures through Qt, and keeps a list of image frames cut
 * from strips. The three controls each attach a host whose widget forwards its paint event to the
 * control's PaintOn. Their setters store a value and call Invalidate, so the fields are read
 * afresh when the next paint arrives. SetLayoutProperty turns a named layout value into a call of
 * those setters and leaves what it does not handle to the base class. The image list has no
 * widget: it draws a frame onto a canvas the caller supplies.
 */
#include "platform/vcl/tshapes.h"

#include "platform/vcl/qt_bridge.h"

namespace {

// A widget that hands its painting to a graphic control.
template <typename Control> class TPaintedWidget : public QWidget {
public:
    explicit TPaintedWidget(Control* control) : control_(control) {
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_TransparentForMouseEvents, false);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // control_ is a raw pointer that this widget does not own, so the liveness check has to
        // come before its first use.
        if (!object_alive(control_))
            return;
        // Declared before the painter and therefore destroyed after it, so the scope spans the
        // painter's whole life.
        TPaintScope scope;
        QPainter painter(this);
        control_->PaintOn(&painter);
    }

private:
    Control* control_;
};

// The template argument carries the control's concrete type into the widget, which lets paintEvent
// call that type's PaintOn without casting the control.
template <typename Control> TWidgetHost* painted_host(Control* control) {
    auto* host = new TWidgetHost(control, new TPaintedWidget<Control>(control));
    host->clicks_from_mouse = true;
    return host;
}

} // namespace

// ---- TBevel

TBevel::TBevel(TComponent* owner) : TGraphicControl(owner) {
    AttachHost(painted_host(this));
    SetBounds(0, 0, 50, 50);
}

void TBevel::SetShape(TBevelShape shape) {
    shape_ = shape;
    Invalidate();
}

void TBevel::SetStyle(TBevelStyle style) {
    style_ = style;
    Invalidate();
}

// Draws one-pixel lines in two colours. Lowered takes the shadow colour first and the highlight
// second, and raised swaps them. bsSpacer reaches the default branch and draws nothing.
void TBevel::PaintOn(void* p) {
    QPainter& painter = *static_cast<QPainter*>(p);
    const QColor dark = qcolor_of(clBtnShadow);
    const QColor light = qcolor_of(clBtnHighlight);
    const QColor first = style_ == bsLowered ? dark : light;
    const QColor second = style_ == bsLowered ? light : dark;
    // Coordinates of the last column and row inside the control: a 50 by 50 bevel gives w = h =
    // 49.
    const int w = Width() - 1;
    const int h = Height() - 1;
    switch (shape_) {
    case bsBox:
    case bsFrame:
        painter.setPen(first);
        painter.drawLine(0, 0, w, 0);
        painter.drawLine(0, 0, 0, h);
        // The second colour is drawn later, so it wins the two corners that both pairs of lines
        // touch, top right and bottom left.
        painter.setPen(second);
        painter.drawLine(w, 0, w, h);
        painter.drawLine(0, h, w, h);
        break;
    case bsTopLine:
        painter.setPen(first);
        painter.drawLine(0, 0, w, 0);
        painter.setPen(second);
        painter.drawLine(0, 1, w, 1);
        break;
    case bsBottomLine:
        painter.setPen(first);
        // The pair takes the last two rows: at height 50, h is 49 and the lines lie on rows 48 and
        // 49.
        painter.drawLine(0, h - 1, w, h - 1);
        painter.setPen(second);
        painter.drawLine(0, h, w, h);
        break;
    case bsLeftLine:
        painter.setPen(first);
        painter.drawLine(0, 0, 0, h);
        painter.setPen(second);
        painter.drawLine(1, 0, 1, h);
        break;
    case bsRightLine:
        painter.setPen(first);
        painter.drawLine(w - 1, 0, w - 1, h);
        painter.setPen(second);
        painter.drawLine(w, 0, w, h);
        break;
    default: break;
    }
}

// An unlisted Shape word is refused here with false, while a Shape value that is not an identifier
// still goes to the base class.
bool TBevel::SetLayoutProperty(const String& name, const TLayoutValue& v) {
    if (name == u"Shape" && v.kind == TLayoutValue::Ident) {
        static const std::pair<const char16_t*, TBevelShape> table[] = {
            {u"bsBox", bsBox},           {u"bsFrame", bsFrame},
            {u"bsTopLine", bsTopLine},   {u"bsBottomLine", bsBottomLine},
            {u"bsLeftLine", bsLeftLine}, {u"bsRightLine", bsRightLine},
            {u"bsSpacer", bsSpacer}};
        for (auto [n, s] : table)
            if (v.text == n) {
                SetShape(s);
                return true;
            }
        return false;
    }
    if (name == u"Style" && v.kind == TLayoutValue::Ident) {
        // Identifiers other than bsRaised select bsLowered, which is also the field's default.
        SetStyle(v.text == u"bsRaised" ? bsRaised : bsLowered);
        return true;
    }
    return TGraphicControl::SetLayoutProperty(name, v);
}

// ---- TShape

TShape::TShape(TComponent* owner) : TGraphicControl(owner) {
    AttachHost(painted_host(this));
    // Callers can change the pen and brush through Pen() and Brush() without passing a TShape
    // setter, so the repaint hangs on their change events. Both objects are members of this
    // control, which keeps the captured pointer valid for them.
    pen_.OnChange = [this](TObject*) { Invalidate(); };
    brush_.OnChange = [this](TObject*) { Invalidate(); };
    SetBounds(0, 0, 65, 65);
}

void TShape::SetShape(TShapeType shape) {
    shape_ = shape;
    Invalidate();
}

void TShape::PaintOn(void* p) {
    QPainter& painter = *static_cast<QPainter*>(p);
    QPen qp(qcolor_of(pen_.Color()));
    qp.setWidth(pen_.Width());
    if (pen_.Style() == psClear)
        qp.setStyle(Qt::NoPen);
    painter.setPen(qp);
    painter.setBrush(brush_.Style() == bsClear ? QBrush(Qt::NoBrush) : QBrush(qcolor_of(brush_.Color())));
    painter.setRenderHint(QPainter::Antialiasing);
    const int pw = pen_.Width();
    // Qt centres a stroke on its path, so the rectangle is inset by half the pen width to keep the
    // outline inside. At 65 by 65 with width 1 it starts at 0.5 and is 64 wide, so the stroke ends
    // exactly at 65. The inset applies to a clear pen too.
    QRectF r(pw / 2.0, pw / 2.0, Width() - pw, Height() - pw);
    if (shape_ == stSquare || shape_ == stRoundSquare || shape_ == stCircle) {
        // Shrinks to the shorter side around the same centre. A 100 by 60 control with pen width 1
        // has r 99 by 59, so side is 59 and the square starts at (20.5, 0.5).
        const double side = std::min(r.width(), r.height());
        r = QRectF(r.center().x() - side / 2, r.center().y() - side / 2, side, side);
    }
    switch (shape_) {
    case stRoundRect:
    case stRoundSquare: {
        // The corner radius is a quarter of the shorter side, so a side of 64 gives 16.
        const double radius = std::min(r.width(), r.height()) / 4;
        painter.drawRoundedRect(r, radius, radius);
        break;
    }
    case stEllipse:
    case stCircle: painter.drawEllipse(r); break;
    // stRectangle and stSquare both end here; the square was already fitted above.
    default: painter.drawRect(r); break;
    }
}

bool TShape::SetLayoutProperty(const String& name, const TLayoutValue& v) {
    if (name == u"Shape" && v.kind == TLayoutValue::Ident) {
        static const std::pair<const char16_t*, TShapeType> table[] = {
            {u"stRectangle", stRectangle},     {u"stSquare", stSquare},   {u"stRoundRect", stRoundRect},
            {u"stRoundSquare", stRoundSquare}, {u"stEllipse", stEllipse}, {u"stCircle", stCircle}};
        for (auto [n, s] : table)
            if (v.text == n) {
                SetShape(s);
                return true;
            }
        return false;
    }
    TColor c = 0;
    // Takes a number as the colour itself and looks other values up by name. The comma expression
    // yields true even when the number is 0. On a failed lookup the condition is false, and the
    // property falls through to the base class at the end.
    const auto color = [&v, &c] {
        return v.kind == TLayoutValue::Number ? (c = static_cast<TColor>(v.number), true) : color_from_name(v.text, c);
    };
    if (name == u"Brush.Color" && color()) {
        brush_.SetColor(c);
        return true;
    }
    if (name == u"Pen.Color" && color()) {
        pen_.SetColor(c);
        return true;
    }
    if (name == u"Pen.Width") {
        pen_.SetWidth(v.as_int());
        return true;
    }
    if (name == u"Brush.Style") {
        brush_.SetStyle(v.text == u"bsClear" ? bsClear : bsSolid);
        return true;
    }
    return TGraphicControl::SetLayoutProperty(name, v);
}

// ---- TImage

TImage::TImage(TComponent* owner) : TGraphicControl(owner), picture_(std::make_unique<TPicture>()) {
    AttachHost(painted_host(this));
    // The bounds are adjusted first so that the repaint meets the new size. Invalidate is still
    // needed for a change that leaves the bounds as they were.
    picture_->OnChange = [this](TObject*) {
        AdjustSize();
        Invalidate();
    };
    SetBounds(0, 0, 105, 105);
}

TImage::~TImage() = default;

void TImage::SetStretch(bool on) {
    stretch_ = on;
    Invalidate();
}
void TImage::SetCenter(bool on) {
    center_ = on;
    Invalidate();
}
void TImage::SetProportional(bool on) {
    proportional_ = on;
    Invalidate();
}
void TImage::SetTransparent(bool on) {
    transparent_ = on;
    Invalidate();
}

// Without AutoSize, or with no graphic or an empty one, the current bounds stay, so removing the
// picture does not collapse the control.
void TImage::AdjustSize() {
    if (AutoSize() && picture_->Graphic() && !picture_->Graphic()->Empty())
        SetBounds(Left(), Top(), picture_->Width(), picture_->Height());
}

void TImage::PaintOn(void* p) {
    TGraphic* g = picture_->Graphic();
    if (!g || g->Empty())
        return;
    QPainter& painter = *static_cast<QPainter*>(p);
    // Starts from the picture's own size at the top left; stretching may then resize the target
    // and centring may move it, in that order, because centring needs the final size.
    QRect target(0, 0, g->Width(), g->Height());
    if (stretch_) {
        target = QRect(0, 0, Width(), Height());
        if (proportional_) {
            // The smaller ratio makes both sides fit. A 200 by 200 picture in a 100 by 50 control
            // has ratios 0.5 and 0.25, so it is drawn 50 by 50.
            const double scale = std::min(Width() / double(g->Width()), Height() / double(g->Height()));
            target.setSize(QSize(int(g->Width() * scale), int(g->Height() * scale)));
        }
    }
    // A picture larger than the control gets a negative offset and is cropped on both sides: 205
    // wide in 105 starts at -50.
    if (center_)
        target.moveTopLeft(QPoint((Width() - target.width()) / 2, (Height() - target.height()) / 2));
    painter.drawImage(target, g->Data()->image);
}

bool TImage::SetLayoutProperty(const String& name, const TLayoutValue& v) {
    if (name == u"Stretch")
        SetStretch(v.is_true());
    else if (name == u"Center")
        SetCenter(v.is_true());
    else if (name == u"Proportional")
        SetProportional(v.is_true());
    else if (name == u"Transparent")
        SetTransparent(v.is_true());
    else if (name == u"Picture" && v.kind == TLayoutValue::Text) {
        // The picture is embedded from resources/, named by its path there.
        auto bitmap = std::make_unique<TBitmap>();
        // A failed load returns before SetGraphic, so the picture shown until then stays.
        try {
            bitmap->LoadFromResource(v.text);
        } catch (const Exception&) {
            return false;
        }
        picture_->SetGraphic(std::move(bitmap));
    } else
        return TGraphicControl::SetLayoutProperty(name, v);
    return true;
}

// ---- TImageList

TImageList::TImageList(TComponent* owner) : TComponent(owner) {}
TImageList::~TImageList() = default;

// Returns the index of the first frame added, or -1 for an empty bitmap, which adds nothing.
int TImageList::Add(const TBitmap& bitmap) {
    if (bitmap.Empty())
        return -1;
    const int first = Count();
    const QImage& image = bitmap.Data()->image;
    // Only an image at least two frames wide is cut. With width_ 16, a 64-pixel image gives 4
    // frames, a 40-pixel one gives 2 and drops the last 8 columns, and a 24-pixel one stays whole.
    // Testing width_ first also prevents a division by zero.
    const int frames = width_ > 0 && image.width() >= 2 * width_ ? image.width() / width_ : 1;
    for (int i = 0; i < frames; ++i) {
        auto frame = std::make_unique<TBitmap>();
        const QImage part = frames == 1 ? image : image.copy(i * width_, 0, width_, image.height());
        frame->SetSize(part.width(), part.height());
        frame->Data()->image = part.convertToFormat(QImage::Format_ARGB32);
        frame->SetTransparent(bitmap.Transparent());
        frames_.push_back(std::move(frame));
    }
    return first;
}

// Copies the frame into the caller's bitmap; on a bad index or a null pointer it returns false and
// writes nothing.
bool TImageList::GetBitmap(int index, TBitmap* out) const {
    if (!out || index < 0 || index >= Count())
        return false;
    out->Assign(*frames_[static_cast<size_t>(index)]);
    return true;
}

// An index out of range draws nothing, so the -1 that Add returns for an empty bitmap can be
// passed on.
void TImageList::Draw(TCanvas* canvas, int x, int y, int index) const {
    if (canvas && index >= 0 && index < Count())
        canvas->Draw(x, y, frames_[static_cast<size_t>(index)].get());
}

void TImageList::Clear() { frames_.clear(); }

// Order matters: Bitmap is cut at the width in force when it arrives, so Width has to be set
// before it. Left, Top, Masked and BkColor are accepted and their values dropped.
bool TImageList::SetLayoutProperty(const String& name, const TLayoutValue& v) {
    if (name == u"Width" && v.kind == TLayoutValue::Number)
        width_ = v.as_int();
    else if (name == u"Height" && v.kind == TLayoutValue::Number)
        height_ = v.as_int();
    else if (name == u"Bitmap" && v.kind == TLayoutValue::Text) {
        // A strip of frames embedded from resources/, cut at the list's width.
        TBitmap strip;
        try {
            strip.LoadFromResource(v.text);
        } catch (const Exception&) {
            return false;
        }
        Add(strip);
    } else if (name == u"Left" || name == u"Top" || name == u"Masked" || name == u"BkColor")
        return true;
    else
        return TComponent::SetLayoutProperty(name, v);
    return true;
}
