// screen_shot OUT.png [WINDOW]: writes what the X display in DISPLAY shows (or only the window
// of that id) to a PNG file; exit 1 when it cannot. End-to-end runs under a compositor look
// at the compositor's output window with it.
// No part of any product.
#include <cstdio>
#include <cstdlib>

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: screen_shot OUT.png [WINDOW]\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return 1;
    const WId window = argc == 3 ? std::strtoull(argv[2], nullptr, 0) : 0;
    return screen->grabWindow(window).save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
}
