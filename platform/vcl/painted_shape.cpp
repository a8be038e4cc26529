#include "platform/vcl/painted_shape.h"

#include <QBitmap>
#include <QPainter>
#include <QPolygon>
#include <QRegion>
#include <QWidget>

#include "platform/vcl/qt_bridge.h"
#include "platform/vcl/tform.h"

namespace {

// Where the control's widget lies in the client area of its form.
QPoint offset_in_client(QWidget* w, QWidget* client) {
    QPoint at = w->pos();
    for (QWidget* p = w->parentWidget(); p && p != client; p = p->parentWidget())
        at += p->pos();
    return at;
}

// The pixels of the widget that the shape leaves in view, drawn as the form paints the shape
// (the box's outline one pixel inside its right and bottom edge) with a pen wide enough for
// the outline and its smoothing.
QRegion left_in_view(QWidget* w, QWidget* client, const TPaintedShape& shape) {
    QBitmap bits(w->size());
    bits.fill(Qt::color1);
    {
        QPainter painter(&bits);
        painter.translate(-offset_in_client(w, client));
        painter.setPen(QPen(Qt::color0, 3));
        painter.setBrush(Qt::color0);
        const TRect& b = shape.box;
        painter.drawRoundedRect(QRectF(b.Left, b.Top, b.Width() - 1, b.Height() - 1), shape.corner / 2.0,
                                shape.corner / 2.0);
        if (shape.pointer.size() >= 3) {
            QPolygon polygon;
            for (const TPoint& p : shape.pointer)
                polygon << QPoint(p.x, p.y);
            painter.drawPolygon(polygon);
        }
    }
    return QRegion(bits);
}

} // namespace

bool cut_shape_out(TControl* control, const TPaintedShape& shape) {
    QWidget* w = control ? widget_of(control) : nullptr;
    TForm* form = control ? control->ParentForm() : nullptr;
    QWidget* client = form ? client_of(form) : nullptr;
    if (!w || !client || w->size().isEmpty())
        return false;
    const QRegion kept = left_in_view(w, client, shape);
    if (kept.isEmpty() || kept == QRegion(w->rect()))
        return false;
    w->setMask(kept);
    return true;
}

void clear_shape_cut(TControl* control) {
    if (QWidget* w = control ? widget_of(control) : nullptr)
        w->clearMask();
}

bool has_shape_cut(const TControl* control) {
    const QWidget* w = control ? widget_of(control) : nullptr;
    return w && !w->mask().isEmpty();
}
