#include "platform/vcl/centred_box.h"

#include <QGuiApplication>
#include <QScreen>

#include "platform/vcl/window_activation.h"

namespace {

// The X server of a Wayland desktop: its window manager places a window that is the child
// of another by the compositor's own rule, wherever the program put it.
bool through_xwayland() {
    return QGuiApplication::platformName() == QLatin1String("xcb") && qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}

} // namespace

TCentredBox::TCentredBox(QWidget* owner) : QMessageBox(owner) {
    if (!owner || !owner->isVisible() || through_xwayland())
        setWindowFlags((windowFlags() & ~Qt::WindowType_Mask) | Qt::Window);
}

void TCentredBox::setVisible(bool visible) {
    // A Wayland compositor places every window itself.
    if (visible && !placed_ && !QGuiApplication::platformName().startsWith("wayland"))
        place_before_showing();
    QMessageBox::setVisible(visible);
}

void TCentredBox::place_before_showing() {
    placed_ = true;
    // The box takes its final size from its text only as it is shown. A window manager may
    // take a window's place from where it was made and nothing later (XWayland's ignores
    // every move before the window is mapped and puts it at its own corner instead), so the
    // box is shown once where nobody sees it, and its window is made again, at its place.
    setAttribute(Qt::WA_DontShowOnScreen, true);
    QMessageBox::setVisible(true);
    const QSize size = this->size();
    QMessageBox::setVisible(false);
    destroy();
    setAttribute(Qt::WA_DontShowOnScreen, false);

    const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    QRect area = owner && owner->isVisible() ? window_reported_place(owner) : QRect();
    if (area.isEmpty())
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            area = screen->availableGeometry();
    if (area.isEmpty())
        return;
    QRect frame(QPoint(0, 0), size);
    frame.moveCenter(area.center());
    move(frame.topLeft());
}
