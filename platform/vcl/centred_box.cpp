#include "platform/vcl/centred_box.h"

#include <QGuiApplication>
#include <QScreen>

TCentredBox::TCentredBox(QWidget* owner) : QMessageBox(owner) {
    if (!owner || !owner->isVisible())
        setWindowFlags((windowFlags() & ~Qt::WindowType_Mask) | Qt::Window);
}

void TCentredBox::showEvent(QShowEvent* event) {
    // The box takes its final size from its text here, before it appears: placed after that.
    QMessageBox::showEvent(event);
    const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    QRect area = owner && owner->isVisible() ? owner->frameGeometry() : QRect();
    if (area.isEmpty())
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            area = screen->availableGeometry();
    if (area.isEmpty())
        return;
    QRect frame(QPoint(0, 0), frameGeometry().size().expandedTo(size()));
    frame.moveCenter(area.center());
    move(frame.topLeft());
}
