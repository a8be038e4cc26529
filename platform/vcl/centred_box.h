#pragma once

// A message box that opens in the middle of the window it belongs to, or of the screen when
// it belongs to no window on the screen. An X11 toolkit makes a box without an owner the
// child of its own invisible leader window, which a window manager may place the box against
// (XWayland's puts it at the screen's top left corner): such a box is a window of its own,
// and so is every box through XWayland, whose window manager places a child window by its
// own rule.

#include <QMessageBox>

class TCentredBox : public QMessageBox {
public:
    explicit TCentredBox(QWidget* owner);

    void setVisible(bool visible) override;

private:
    // Lays the box out unseen for its final size, then puts it where it belongs before its
    // window is made again.
    void place_before_showing();
    bool placed_ = false;
};
