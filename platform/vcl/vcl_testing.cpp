/*
 * Lets tests act on the user interface as a user would and read back what it shows. Keys and mouse
 * events are built here and delivered synchronously to the Qt widget behind a control. A modal
 * message box blocks the code that opens it, so the box helpers work from timers that its event
 * loop keeps serving; they must be set up before the box opens. The remaining helpers wait for
 * conditions, count shown windows and inspect boxes and images.
 */
#include "platform/vcl/vcl_testing.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPixmap>
#include <QTimer>
#include <QWindow>
// Header-only: marks an event as the window system's own, so that the toolkit treats a
// test's click as it treats the user's (the keyboard moves as the clicked widget's kind says).
#include <QtTest/qtestspontaneevent.h>

#include "platform/vcl/qt_bridge.h"

namespace {

// Letters and digits have the same codes in both key sets, and the function keys run consecutively
// in both, so F3 becomes Key_F1 + 2. An unmapped key gives 0.
int qt_key(WORD vk) {
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))
        return vk;
    if (vk >= VK_F1 && vk <= VK_F12)
        return Qt::Key_F1 + (vk - VK_F1);
    switch (vk) {
    case VK_RETURN: return Qt::Key_Return;
    case VK_ESCAPE: return Qt::Key_Escape;
    case VK_TAB: return Qt::Key_Tab;
    case VK_BACK: return Qt::Key_Backspace;
    case VK_INSERT: return Qt::Key_Insert;
    case VK_DELETE: return Qt::Key_Delete;
    case VK_SHIFT: return Qt::Key_Shift;
    case VK_CONTROL: return Qt::Key_Control;
    case VK_MENU: return Qt::Key_Alt;
    case VK_CAPITAL: return Qt::Key_CapsLock;
    case VK_SPACE: return Qt::Key_Space;
    case VK_LEFT: return Qt::Key_Left;
    case VK_RIGHT: return Qt::Key_Right;
    case VK_UP: return Qt::Key_Up;
    case VK_DOWN: return Qt::Key_Down;
    case VK_HOME: return Qt::Key_Home;
    case VK_END: return Qt::Key_End;
    default: return 0;
    }
}

Qt::KeyboardModifiers modifiers_of(TShiftState s) {
    Qt::KeyboardModifiers m;
    if (s & ssShift)
        m |= Qt::ShiftModifier;
    if (s & ssCtrl)
        m |= Qt::ControlModifier;
    if (s & ssAlt)
        m |= Qt::AltModifier;
    return m;
}

// For a window the keys go to the child that holds its focus, or to the window itself when there
// is none. Other controls receive them directly. The result is null when the control has no
// widget.
QWidget* key_receiver(TWinControl* target) {
    QWidget* w = widget_of(target);
    if (!w)
        return nullptr;
    if (w->isWindow())
        if (QWidget* focus = w->focusWidget())
            return focus;
    return w;
}

} // namespace

// Sends a press and a release with the text the key would type. Letters are lower case unless
// Shift is held, as 'A' (65) + 32 gives 'a' (97), and carry no text with Ctrl or Alt.
void press_key(TWinControl* target, WORD vk, TShiftState shift) {
    QWidget* w = key_receiver(target);
    if (!w)
        return;
    const int key = qt_key(vk);
    QString text;
    if (vk == VK_RETURN)
        text = "\r";
    else if (vk == VK_ESCAPE)
        text = QString(QChar(27));
    else if (vk == VK_SPACE)
        text = " ";
    else if (vk >= 'A' && vk <= 'Z' && !(shift & (ssCtrl | ssAlt)))
        text = QString(QChar(shift & ssShift ? vk : vk + 32));
    else if (vk >= '0' && vk <= '9')
        text = QString(QChar(vk));
    // The press may run a handler that destroys the widget; the guard then turns null and the
    // release is not sent.
    QPointer<QWidget> guard(w);
    QKeyEvent press(QEvent::KeyPress, key, modifiers_of(shift), text);
    QApplication::sendEvent(w, &press);
    if (!guard)
        return;
    QKeyEvent release(QEvent::KeyRelease, key, modifiers_of(shift), text);
    QApplication::sendEvent(w, &release);
}

// Unlike press_key, this fills in the event's native fields: scan code, virtual key and the lock
// state before and after. It sends no text.
void press_key_from_keyboard(TWinControl* target, WORD vk, bool caps_lock_was_on) {
    QWidget* w = key_receiver(target);
    if (!w)
        return;
    const int key = qt_key(vk);
    const quint32 scan_code = 8 + vk; // any: a key from a keyboard has one
    const quint32 before = caps_lock_was_on ? CAPS_LOCK_BIT : 0;
    // Caps Lock's release carries the lock its press set, and on X11 a lock undone by the
    // press holds until the release.
    const quint32 after = vk == VK_CAPITAL ? CAPS_LOCK_BIT : before;
    QPointer<QWidget> guard(w);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, scan_code, vk, before);
    QApplication::sendEvent(w, &press);
    if (!guard)
        return;
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, scan_code, vk, after);
    QApplication::sendEvent(w, &release);
}

void type_text(TWinControl* target, const String& text) {
    for (char16_t c : text) {
        // Looked up again for each character, because handling the previous one may have moved the
        // focus or destroyed the widget.
        QWidget* w = key_receiver(target);
        if (!w)
            return;
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(c)));
        QApplication::sendEvent(w, &press);
    }
}

void move_pointer_over(TControl* target, int x, int y) {
    QWidget* w = client_of(target);
    if (!w)
        return;
    const QPointF local(x, y);
    QMouseEvent move(QEvent::MouseMove, local, w->mapToGlobal(local), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}

// A negative x or y stands for the middle of the widget: one of 100 by 30 is clicked at (50, 15).
void click_at(TControl* target, int x, int y) {
    QWidget* w = client_of(target);
    if (!w)
        return;
    if (x < 0 || y < 0) {
        x = w->width() / 2;
        y = w->height() / 2;
    }
    QPointer<QWidget> guard(w);
    const QPointF local(x, y);
    const QPointF global = w->mapToGlobal(local);
    // The widget under the point takes the press, as the window system delivers it: a click
    // on a control's caption goes to the caption, one on a form's empty part to the form.
    QWidget* under = w->childAt(local.toPoint());
    QWidget* receiver = under ? under : w;
    // The event needs the point in the receiver's own coordinates, so it is converted back from
    // the global position.
    const QPointF at = receiver->mapFromGlobal(global);
    // Handed to the application as the window system's event is: sendEvent would make it
    // the program's own, which moves no keyboard.
    QPointer<QWidget> clicked(receiver);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QSpontaneKeyEvent::setSpontaneous(&press);
    qApp->notify(receiver, &press);
    // The press can destroy the control's widget or the child that took it, so both are checked
    // before the release.
    if (!guard || !clicked)
        return;
    // The buttons argument is the state after the event, hence NoButton here although the left
    // button caused it.
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QSpontaneKeyEvent::setSpontaneous(&release);
    qApp->notify(receiver, &release);
}

// Goes through the widget's close event, so the form can still refuse to close.
void press_close_box(TControl* form) {
    if (QWidget* w = widget_of(form))
        w->close();
}

void minimize_window(TControl* form) {
    // Only the minimized bit is added, so a maximized state is kept for the restore.
    if (QWidget* w = widget_of(form))
        w->setWindowState(w->windowState() | Qt::WindowMinimized);
}

void restore_window(TControl* form) {
    if (QWidget* w = widget_of(form)) {
        w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
        w->show();
    }
}

bool grab_to_png(TControl* control, const std::string& path) {
    QWidget* w = widget_of(control);
    if (!w)
        return false;
    return w->grab().save(QString::fromStdString(path), "PNG");
}

// The condition is checked before the clock, so one that already holds succeeds even with a
// timeout of 0. It runs again after each slice of event processing, so it should be cheap and
// repeatable.
bool wait_until(const std::function<bool()>& condition, int timeout_ms) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() >= timeout_ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Names the timers that answer_next_box hangs under the application object, so one still waiting
// can be found there.
const char* answer_poll_name() { return "zelvane-answer-next-box"; }

namespace {

// Presses the button of the box that answers `result` (1 OK, 2 Cancel, ... 7 No), or closes
// the box when it has none. Enter goes where the keyboard is, as the user's key would.
void press_box_button(QMessageBox* box, int result) {
    if (result == PRESS_ENTER) {
        QWidget* target = box->focusWidget() ? box->focusWidget() : box;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        QApplication::sendEvent(target, &release);
        return;
    }
    // Stays in force for 1 and for other values the switch does not list.
    QMessageBox::StandardButton wanted = QMessageBox::Ok;
    switch (result) {
    case 2: wanted = QMessageBox::Cancel; break;
    case 3: wanted = QMessageBox::Abort; break;
    case 4: wanted = QMessageBox::Retry; break;
    case 5: wanted = QMessageBox::Ignore; break;
    case 6: wanted = QMessageBox::Yes; break;
    case 7: wanted = QMessageBox::No; break;
    default: break;
    }
    if (QAbstractButton* b = box->button(wanted))
        b->click();
    else
        box->reject();
}

} // namespace

// Returns at once and answers a single box later. seen_text is written from the timer, so it must
// stay valid until then.
void answer_next_box(int result, String* seen_text, const std::string& png_path) {
    auto* poll = new QTimer(QCoreApplication::instance());
    poll->setObjectName(answer_poll_name());
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, result, seen_text, png_path] {
        // Modal windows of other kinds are passed over, and the poll goes on waiting.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        // Text and picture are taken before the button is pressed, since that press ends the box.
        if (seen_text)
            *seen_text = ustr(box->text());
        if (!png_path.empty())
            (void)box->grab().save(QString::fromStdString(png_path), "PNG");
        press_box_button(box, result);
        poll->stop();
        // Deletion is deferred because this code runs inside the timer's own timeout signal.
        poll->deleteLater();
    });
    poll->start();
}

String modal_box_text() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    return box ? ustr(box->text()) : String();
}

// Measures at the label's present width; gives 0 when the control is not shown by a QLabel.
int text_height_needed(const TControl* label) {
    const auto* shown = qobject_cast<const QLabel*>(widget_of(label));
    return shown ? shown->heightForWidth(shown->width()) : 0;
}

bool png_pixel(const std::string& path, int x, int y, uint32_t& rgb) {
    const QImage image(QString::fromStdString(path));
    if (image.isNull() || !image.valid(x, y))
        return false;
    // Drops the alpha byte, so 0xFF102030 becomes 0x102030.
    rgb = image.pixel(x, y) & 0xFFFFFFu;
    return true;
}

// Installed on the application object, so it sees the events of its widgets. Only top-level
// windows count, and one that is hidden and shown again counts twice.
class TWindowShowCounter::TFilter : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show)
            if (auto* w = qobject_cast<QWidget*>(watched); w && w->isWindow())
                ++count;
        // False passes the event on, so counting does not disturb it.
        return false;
    }
};

TWindowShowCounter::TWindowShowCounter() : filter_(std::make_unique<TFilter>()) {
    qApp->installEventFilter(filter_.get());
}

TWindowShowCounter::~TWindowShowCounter() { qApp->removeEventFilter(filter_.get()); }

int TWindowShowCounter::count() const { return filter_->count; }

// Answers a series of boxes in script order, polling every 5 ms for as long as it lives.
class TBoxAnswers::TPoll {
public:
    explicit TPoll(std::vector<TBoxAnswer> script) : script_(std::move(script)) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { answer(); });
        timer_.start();
    }
    std::vector<TSeenBox> seen;

private:
    void answer() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // The box just answered may still be active at the next poll; remembering it prevents a
        // second answer.
        if (!box || box == last_)
            return;
        last_ = box;
        // The number of boxes seen so far is the script position, so it has to be read before the
        // new entry is added. Boxes beyond the script's end get a default TBoxAnswer.
        const TBoxAnswer step = seen.size() < script_.size() ? script_[seen.size()] : TBoxAnswer{};
        seen.push_back({ustr(box->text()), ustr(box->windowTitle())});
        if (!step.png.empty())
            (void)box->grab().save(QString::fromStdString(step.png), "PNG");
        press_box_button(box, step.result);
    }
    std::vector<TBoxAnswer> script_;
    QTimer timer_;
    QMessageBox* last_ = nullptr;
};

TBoxAnswers::TBoxAnswers(std::vector<TBoxAnswer> script) : poll_(std::make_unique<TPoll>(std::move(script))) {}

TBoxAnswers::~TBoxAnswers() = default;

const std::vector<TSeenBox>& TBoxAnswers::seen() const { return poll_->seen; }

// Gives the handle of the control behind the box's parent widget, or null when there is no message
// box, no parent or no control for it.
HWND modal_box_over() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    QWidget* parent = box ? box->parentWidget() : nullptr;
    TControl* form = parent ? control_of_widget(parent) : nullptr;
    return form ? form->Handle() : nullptr;
}

TRect modal_box_frame() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box)
        return {};
    const QRect r = box->frameGeometry();
    // Right and bottom are exclusive here, whereas QRect::right() is one less: left 10 and width
    // 100 give 110, not 109.
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}
