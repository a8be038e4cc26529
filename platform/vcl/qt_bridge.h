#pragma once

// The seam between the T-classes and Qt. Only the layer's .cpp files include this header.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QObject>
#include <QPainter>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "platform/vcl/tfont.h"

class TControl;

inline QString qstr(const String& s) { return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size())); }
inline String ustr(const QString& s) {
    return String(reinterpret_cast<const char16_t*>(s.utf16()), static_cast<size_t>(s.size()));
}

QFont qfont_of(const TFont& font);
// Palette entries (0xFF0000nn) map to the desktop palette; clNone and clDefault to transparent.
QColor qcolor_of(TColor color);

struct TCanvasTarget {
    QPainter* painter = nullptr; // set for the length of a paint
    QImage* image = nullptr;     // a bitmap's own pixels
};

struct TImageData {
    QImage image;
};

// Attaches a control to its widget: the widget's events reach the control through this
// filter, and the control's widget can be found from any of the widgets it watches.
class TWidgetHost : public QObject {
public:
    TWidgetHost(TControl* control, QWidget* widget, QWidget* client = nullptr);
    ~TWidgetHost() override;

    // Mouse events of an inner widget (a viewport, a calendar's table) count as the control's.
    void watch(QWidget* inner);
    // Ends the tie before the control goes; the widget is then deleted.
    void release();

    TControl* control = nullptr;
    QPointer<QWidget> widget;
    QPointer<QWidget> client;       // where child controls are placed
    bool clicks_from_mouse = false; // OnClick from a mouse release (controls without a click signal)

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool pressed_ = false;
};

// The control whose widget (or a widget inside it) this is; null when none.
TControl* control_of_widget(QWidget* widget);
QWidget* widget_of(const TControl* control);
QWidget* client_of(const TControl* control);
TShiftState shift_of(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons);
// The virtual-key code of a Qt key (0 when it has none).
WORD vk_of(int qt_key, Qt::KeyboardModifiers modifiers);
// Counts paints in progress, so a box asked for meanwhile can wait.
class TPaintScope {
public:
    TPaintScope();
    ~TPaintScope();
    TPaintScope(const TPaintScope&) = delete;
    TPaintScope& operator=(const TPaintScope&) = delete;
};
