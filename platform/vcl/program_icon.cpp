#include "platform/vcl/program_icon.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QString>

namespace plat::vcl {

namespace {

// A white padlock on a rounded deep-blue square: the program locks files away. Drawn on a
// 256-unit grid and scaled, so each size is painted, not shrunk from a picture.
QImage draw_icon(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 256.0, size / 256.0);

    QLinearGradient sky(0, 0, 0, 256);
    sky.setColorAt(0, QColor(0x1f, 0x5f, 0xa8));
    sky.setColorAt(1, QColor(0x0b, 0x2a, 0x55));
    p.setPen(Qt::NoPen);
    p.setBrush(sky);
    p.drawRoundedRect(QRectF(8, 8, 240, 240), 44, 44);

    // The shackle: a thick arch above the body.
    QPen shackle(QColor(0xe8, 0xee, 0xf5), 26, Qt::SolidLine, Qt::FlatCap);
    p.setPen(shackle);
    p.setBrush(Qt::NoBrush);
    QPainterPath arch;
    arch.moveTo(84, 124);
    arch.lineTo(84, 94);
    arch.arcTo(QRectF(84, 50, 88, 88), 180, -180);
    arch.lineTo(172, 124);
    p.drawPath(arch);

    // The body, and its keyhole cut in the background colour.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xff, 0xff, 0xff));
    p.drawRoundedRect(QRectF(56, 118, 144, 100), 18, 18);
    p.setBrush(QColor(0x0b, 0x2a, 0x55));
    p.drawEllipse(QPointF(128, 156), 15, 15);
    QPainterPath slot;
    slot.moveTo(121, 160);
    slot.lineTo(135, 160);
    slot.lineTo(140, 196);
    slot.lineTo(116, 196);
    slot.closeSubpath();
    p.drawPath(slot);
    p.end();
    return image;
}

} // namespace

bool save_program_icon(const std::string& path, int size) {
    if (size < 1)
        return false;
    return draw_icon(size).save(QString::fromStdString(path), "PNG");
}

void use_program_icon() {
    QIcon icon;
    for (int size : PROGRAM_ICON_SIZES)
        icon.addPixmap(QPixmap::fromImage(draw_icon(size)));
    QApplication::setWindowIcon(icon);
}

} // namespace plat::vcl
