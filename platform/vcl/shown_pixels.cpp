/*
 * Grabs what a control shows as a Qt image and unpacks it row by row into TColor values, built by
 * the same helper as shown_color's results so that the two compare directly.
 */
#include "platform/vcl/shown_pixels.h"

#include "platform/vcl/qt_bridge.h"

namespace {

TColor color_of_rgb(QRgb rgb) { return rgb_color(qRed(rgb), qGreen(rgb), qBlue(rgb)); }

} // namespace

TColor TShownPixels::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height)
        return clNone;
    // With a width of 10, the point (3, 2) is element 2 * 10 + 3 = 23.
    return colors[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
}

bool grab_shown_pixels(TControl* control, TShownPixels& out) {
    out = TShownPixels{};
    QWidget* widget = client_of(control);
    if (!widget)
        widget = widget_of(control);
    if (!widget)
        return false;
    QImage image = widget->grab().toImage();
    if (image.isNull())
        return false;
    // One image pixel per client pixel, whatever the screen's scale.
    if (image.width() != widget->width() || image.height() != widget->height())
        image = image.scaled(widget->width(), widget->height());
    // The cast of each scan line to QRgb needs this 32-bit layout.
    image = image.convertToFormat(QImage::Format_RGB32);
    out.width = image.width();
    out.height = image.height();
    out.colors.reserve(static_cast<size_t>(out.width) * static_cast<size_t>(out.height));
    for (int y = 0; y < out.height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < out.width; ++x)
            out.colors.push_back(color_of_rgb(row[x]));
    }
    return true;
}

// The alpha is dropped, so clNone, which qcolor_of makes transparent, comes back as black.
TColor shown_color(TColor color) { return color_of_rgb(qcolor_of(color).rgb()); }
