/*
 * Draws text, shapes and pictures through a QPainter with the canvas's own font, pen and brush. A
 * drawing call first obtains a painter from the canvas target, which holds either the painter of a
 * running paint or an image; with neither, nothing is drawn. Shape calls then load the tools into
 * the painter before drawing. The pen position is shared by MoveTo, LineTo and TextOut, and the
 * copy mode affects pictures only.
 */
#include "platform/vcl/tcanvas.h"

#include <QPainterPath>
#include <QPolygon>

#include "platform/vcl/qt_bridge.h"
#include "platform/vcl/text_metrics.h"
#include "platform/vcl/tgraphics.h"

namespace {

// A painter for one drawing call: the paint's own, or a short-lived one on the bitmap.
class TPainterUse {
public:
    explicit TPainterUse(TCanvasTarget* target) {
        if (!target)
            return;
        if (target->painter) {
            painter_ = target->painter;
        } else if (target->image && !target->image->isNull()) {
            // The painter is opened on the image for this call alone; own_ ends it when the
            // TPainterUse goes out of scope, which leaves the image free for the next painter.
            own_ = std::make_unique<QPainter>(target->image);
            painter_ = own_.get();
        }
    }
    QPainter* get() const { return painter_; }

private:
    std::unique_ptr<QPainter> own_;
    QPainter* painter_ = nullptr;
};

// Loads the tools into the painter without saving its state, so on a paint's own painter they stay
// in force after the call. Pen styles not listed draw solid.
void apply_tools(QPainter& p, TFont& font, TPen& pen, TBrush& brush) {
    QPen qp(qcolor_of(pen.Color()));
    qp.setWidth(pen.Width());
    switch (pen.Style()) {
    case psDash: qp.setStyle(Qt::DashLine); break;
    case psDot: qp.setStyle(Qt::DotLine); break;
    case psClear: qp.setStyle(Qt::NoPen); break;
    default: qp.setStyle(Qt::SolidLine); break;
    }
    p.setPen(qp);
    if (brush.Style() == bsClear)
        p.setBrush(Qt::NoBrush);
    else
        p.setBrush(qcolor_of(brush.Color()));
    p.setFont(qfont_of(font));
}

// Maps a copy mode to the painter's bitwise operation. With source bits 1100 and destination 1010,
// cmSrcErase gives 1100 and 0101 = 0100, and cmNotSrcErase gives 0011 and 0101 = 0001. The default
// blends by alpha, which is what lets cleared pixels in StretchDraw show the canvas beneath.
QPainter::CompositionMode composition_of(int copy_mode) {
    switch (copy_mode) {
    case cmSrcAnd: return QPainter::RasterOp_SourceAndDestination;
    case cmSrcPaint: return QPainter::RasterOp_SourceOrDestination;
    case cmSrcInvert: return QPainter::RasterOp_SourceXorDestination;
    case cmNotSrcCopy: return QPainter::RasterOp_NotSource;
    case cmSrcErase: return QPainter::RasterOp_SourceAndNotDestination;
    case cmNotSrcErase: return QPainter::RasterOp_NotSourceAndNotDestination;
    case cmMergePaint: return QPainter::RasterOp_NotSourceOrDestination;
    case cmDstInvert: return QPainter::RasterOp_NotDestination;
    case cmBlackness: return QPainter::RasterOp_ClearDestination;
    case cmWhiteness: return QPainter::RasterOp_SetDestination;
    default: return QPainter::CompositionMode_SourceOver;
    }
}

} // namespace

TCanvas::TCanvas() : target_(std::make_unique<TCanvasTarget>()) {}
// Defined here because the header only forward-declares TCanvasTarget, and the unique_ptr needs
// the complete type to delete it.
TCanvas::~TCanvas() = default;

TSize TCanvas::TextExtent(const String& text) { return text_metrics().TextExtent(font_, text); }

bool TCanvas::CanDraw() const { return target_->painter || (target_->image && !target_->image->isNull()); }

void TCanvas::TextOut(int x, int y, const String& text) {
    TPainterUse use(target_.get());
    QPainter* p = use.get();
    if (!p)
        return;
    apply_tools(*p, font_, pen_, brush_);
    const TSize extent = TextExtent(text);
    p->save();
    // Moving the origin to the text's corner makes the rotation below turn about that corner.
    p->translate(x, y);
    if (font_.Orientation() != 0)
        p->rotate(-font_.Orientation() / 10.0);
    if (brush_.Style() != bsClear)
        p->fillRect(QRect(0, 0, extent.cx, extent.cy), qcolor_of(brush_.Color()));
    // Qt draws text in the pen's colour, so the font's colour replaces the pen until restore.
    p->setPen(qcolor_of(font_.Color()));
    const QFontMetrics m(p->font());
    // drawText takes the baseline, while y names the top of the text; the ascent bridges the two.
    p->drawText(0, m.ascent(), qstr(text));
    p->restore();
    pen_pos_ = {x + extent.cx, y};
}

void TCanvas::FillRect(const TRect& r) {
    TPainterUse use(target_.get());
    if (QPainter* p = use.get())
        if (brush_.Style() != bsClear)
            p->fillRect(QRect(r.Left, r.Top, r.Width(), r.Height()), qcolor_of(brush_.Color()));
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
    TPainterUse use(target_.get());
    if (QPainter* p = use.get()) {
        apply_tools(*p, font_, pen_, brush_);
        // The right and bottom edges are exclusive, and a one-pixel outline reaches one pixel past
        // the given size: for 0, 0, 10, 10 a size of 9 covers pixels 0 to 9.
        p->drawRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1);
    }
}

void TCanvas::RoundRect(int x1, int y1, int x2, int y2, int cw, int ch) {
    TPainterUse use(target_.get());
    if (QPainter* p = use.get()) {
        apply_tools(*p, font_, pen_, brush_);
        // The corner arguments are full ellipse widths and heights, but Qt wants radii, hence the
        // halves.
        p->drawRoundedRect(QRectF(x1, y1, x2 - x1 - 1, y2 - y1 - 1), cw / 2.0, ch / 2.0);
    }
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2) {
    TPainterUse use(target_.get());
    if (QPainter* p = use.get()) {
        apply_tools(*p, font_, pen_, brush_);
        p->drawEllipse(x1, y1, x2 - x1 - 1, y2 - y1 - 1);
    }
}

void TCanvas::Polygon(const std::vector<TPoint>& points) {
    TPainterUse use(target_.get());
    if (QPainter* p = use.get()) {
        apply_tools(*p, font_, pen_, brush_);
        QPolygon poly;
        for (const TPoint& pt : points)
            poly << QPoint(pt.x, pt.y);
        p->drawPolygon(poly);
    }
}

void TCanvas::MoveTo(int x, int y) { pen_pos_ = {x, y}; }

void TCanvas::LineTo(int x, int y) {
    TPainterUse use(target_.get());
    if (QPainter* p = use.get()) {
        apply_tools(*p, font_, pen_, brush_);
        p->drawLine(pen_pos_.x, pen_pos_.y, x, y);
    }
    // The pen moves even when there was no painter to draw the line.
    pen_pos_ = {x, y};
}

void TCanvas::Draw(int x, int y, TGraphic* graphic) {
    if (!graphic || graphic->Empty())
        return;
    StretchDraw({x, y, x + graphic->Width(), y + graphic->Height()}, graphic);
}

void TCanvas::StretchDraw(const TRect& r, TGraphic* graphic) {
    if (!graphic || graphic->Empty())
        return;
    TPainterUse use(target_.get());
    if (QPainter* p = use.get()) {
        QImage image = graphic->Data()->image;
        if (graphic->Transparent() && image.width() > 0 && image.height() > 0) {
            // The bottom-left pixel is the transparent colour, as the class library takes it.
            const QRgb key = image.pixel(0, image.height() - 1);
            // Gives 32-bit rows that can be read as QRgb. scanLine detaches the shared pixels, so
            // the graphic keeps its own picture unchanged.
            image = image.convertToFormat(QImage::Format_ARGB32);
            for (int yy = 0; yy < image.height(); ++yy) {
                QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(yy));
                for (int xx = 0; xx < image.width(); ++xx)
                    if ((row[xx] & 0x00FFFFFF) == (key & 0x00FFFFFF))
                        row[xx] = 0;
            }
        }
        p->save();
        p->setCompositionMode(composition_of(copy_mode_));
        p->drawImage(QRect(r.Left, r.Top, r.Width(), r.Height()), image);
        p->restore();
    }
}
