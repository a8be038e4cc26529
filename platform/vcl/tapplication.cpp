#include "platform/vcl/tapplication.h"

#include <string>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDialog>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QPalette>
#include <QTimer>

#include "platform/os/file_ops.h"
#include "platform/os/open_url.h"
#include "platform/os/state_resets.h"
#include "platform/os/window_registry.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/event_call.h"
#include "platform/vcl/keyboard_state.h"
#include "platform/vcl/platform_choice.h"
#include "platform/vcl/program_icon.h"
#include "platform/vcl/qt_bridge.h"
#include "platform/vcl/text_convert.h"
#include "platform/vcl/tform.h"
#include "platform/vcl/toolkit_messages.h"
#include "platform/vcl/tscreen.h"
#include "platform/vcl/window_messages.h"

TApplication* Application = nullptr;

namespace {

int paint_deptH = 0;
std::vector<unsigned>* beep_recordeR = nullptr;
[[maybe_unused]] const bool beeps_reset = plat::os::keep_initial(beep_recordeR);

// Events propagate from a child to its parents and the application's filter sees each
// step; only the first receiver counts.
struct TSeenEvent {
    const QEvent* event = nullptr;
    QPointer<QObject> receiver; // may go before the next event
    int type = 0;
    quint64 stamp = 0;
};
TSeenEvent last_seeN;

bool is_propagation(QObject* receiver, QEvent* event) {
    quint64 stamp = 0;
    if (event->isInputEvent())
        stamp = static_cast<QInputEvent*>(event)->timestamp();
    auto* w = qobject_cast<QWidget*>(receiver);
    auto* previous = qobject_cast<QWidget*>(last_seeN.receiver.data());
    const bool again = last_seeN.event == event && last_seeN.type == event->type() && last_seeN.stamp == stamp && w &&
                       previous && w != previous && w->isAncestorOf(previous);
    last_seeN.event = event;
    last_seeN.receiver = receiver;
    last_seeN.type = event->type();
    last_seeN.stamp = stamp;
    return again;
}

TWinControl* windowed_control_of(QWidget* w) {
    for (TControl* c = control_of_widget(w); c; c = c->Parent())
        if (auto* wc = dynamic_cast<TWinControl*>(c))
            return wc;
    return nullptr;
}

// A toolkit box or file dialog parented to a form is a window of its own: its keys are not
// the form's, so Enter in a box raised from a dialog never presses the dialog's default button.
bool in_own_window(QWidget* w, TForm* form) {
    QWidget* own = widget_of(form);
    return own && w->window() == own->window();
}

// The pointer event that the program's own move of the pointer brings about is no sign of
// the user.
bool program_pointer_echo(QEvent* event) {
    if (event->type() != QEvent::MouseMove || !Mouse)
        return false;
    const QPoint p = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
    return Mouse->MovedByProgram({p.x(), p.y()});
}

unsigned mouse_message(QEvent* e) {
    auto* me = static_cast<QMouseEvent*>(e);
    const bool right = me->button() == Qt::RightButton;
    const bool middle = me->button() == Qt::MiddleButton;
    switch (e->type()) {
    case QEvent::MouseButtonPress: return right ? WM_RBUTTONDOWN : middle ? WM_MBUTTONDOWN : WM_LBUTTONDOWN;
    case QEvent::MouseButtonRelease: return right ? WM_RBUTTONUP : middle ? WM_MBUTTONUP : WM_LBUTTONUP;
    case QEvent::MouseButtonDblClick: return WM_LBUTTONDBLCLK;
    default: return WM_MOUSEMOVE;
    }
}

// The X11 and Wayland platforms hand on the keyboard's state with every key that came from
// a keyboard (it has a scan code); a key the program made up has none. The headless platform
// has no keyboard: a key with a scan code there is a test's, standing in for one.
bool carries_keyboard_state(const QKeyEvent& event) {
    if (event.nativeScanCode() == 0)
        return false;
    const QString platform = QGuiApplication::platformName();
    return platform == "xcb" || platform.startsWith("wayland") || platform == "offscreen";
}

class TAppFilter : public QObject {
protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (!Application)
            return false;
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: return key_event(receiver, static_cast<QKeyEvent*>(event));
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel: {
            auto* w = qobject_cast<QWidget*>(receiver);
            if (!w || is_propagation(receiver, event))
                return false;
            TWinControl* target = windowed_control_of(w);
            if (!target || program_pointer_echo(event))
                return false;
            tagMSG m{target->Handle(), event->type() == QEvent::Wheel ? WM_MOUSEWHEEL : mouse_message(event), 0, 0};
            return Application->PassMessage(m);
        }
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Close:
        case QEvent::WindowActivate:
        case QEvent::WindowDeactivate: {
            auto* w = qobject_cast<QWidget*>(receiver);
            if (!w || !w->isWindow())
                return false;
            auto* form = dynamic_cast<TForm*>(control_of_widget(w));
            if (!form)
                return false;
            // Caps Lock may have changed while another window had the keyboard.
            if (event->type() == QEvent::WindowActivate)
                (void)read_caps_lock();
            unsigned code = WM_ACTIVATE;
            if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
                code = WM_SHOWWINDOW;
            else if (event->type() == QEvent::Move)
                code = WM_MOVE;
            else if (event->type() == QEvent::Resize)
                code = WM_SIZE;
            else if (event->type() == QEvent::Close)
                code = WM_CLOSE;
            tagMSG m{form->Handle(), code, 0, 0};
            Application->PassMessage(m);
            return false; // window events always reach the window
        }
        default: return false;
        }
    }

private:
    static bool key_event(QObject* receiver, QKeyEvent* event) {
        auto* w = qobject_cast<QWidget*>(receiver);
        if (!w || is_propagation(receiver, event))
            return false;
        const bool press = event->type() == QEvent::KeyPress;
        if (!event->isAutoRepeat())
            follow_caps_lock(carries_keyboard_state(*event), event->nativeModifiers(), event->key() == Qt::Key_CapsLock,
                             press);
        // A disabled field takes no typing, and hands none on to its form or to the field
        // that has the keyboard.
        if (!w->isEnabled())
            return true;
        TWinControl* target = windowed_control_of(w);
        if (!target)
            return false;
        WORD key = vk_of(event->key(), event->modifiers());
        tagMSG m{target->Handle(), press ? WM_KEYDOWN : WM_KEYUP, key, 0};
        if (Application->PassMessage(m))
            return true;
        TForm* form = target->ParentForm();
        if (!form || key == 0 || !in_own_window(w, form))
            return false;
        const TShiftState shift = shift_of(event->modifiers(), QGuiApplication::mouseButtons());
        if (!press)
            return form->KeyUp(target, key, shift);
        if (form->KeyDown(target, key, shift))
            return true;
        // A key the form left alone: F1 asks for the help of what has the focus.
        if (key == VK_F1 && shift == 0 && Application->HelpFor(target))
            return true;
        const QString text = event->text();
        if (text.size() == 1 && object_alive(form) && object_alive(target)) {
            char16_t c = text.at(0).unicode();
            if (form->KeyPress(target, c))
                return true;
        }
        return false;
    }
};

} // namespace

// ---- the bridge's shared helpers

QFont qfont_of(const TFont& font) {
    QFont f(qstr(font.Name()));
    f.setPixelSize(std::max(1, font.Height() < 0 ? -font.Height() : font.Height() * 4 / 5));
    f.setBold(font.Style() & fsBold);
    f.setItalic(font.Style() & fsItalic);
    f.setUnderline(font.Style() & fsUnderline);
    f.setStrikeOut(font.Style() & fsStrikeOut);
    if (font.Pitch() == fpFixed)
        f.setFixedPitch(true);
    return f;
}

QColor qcolor_of(TColor color) {
    if (color == clNone || color == clDefault)
        return QColor(0, 0, 0, 0);
    if ((color & 0xFF000000) == 0xFF000000) {
        const QPalette p = QGuiApplication::instance() ? QGuiApplication::palette() : QPalette();
        switch (color & 0xFF) {
        case 0x05: return p.color(QPalette::Base);
        case 0x06: return p.color(QPalette::Shadow);
        case 0x07:
        case 0x08: return p.color(QPalette::Text);
        case 0x0D: return p.color(QPalette::Highlight);
        case 0x0E: return p.color(QPalette::HighlightedText);
        case 0x0F:
        case 0x04: return p.color(QPalette::Button);
        case 0x10: return p.color(QPalette::Dark);
        case 0x11: return p.color(QPalette::Disabled, QPalette::Text);
        case 0x12: return p.color(QPalette::ButtonText);
        case 0x14: return p.color(QPalette::Light);
        case 0x17: return p.color(QPalette::ToolTipText);
        case 0x18: return p.color(QPalette::ToolTipBase);
        case 0x02: return p.color(QPalette::Highlight);
        case 0x09: return p.color(QPalette::HighlightedText);
        default: return p.color(QPalette::Window);
        }
    }
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
}

WORD vk_of(int key, Qt::KeyboardModifiers) {
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return static_cast<WORD>(key);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return static_cast<WORD>(VK_F1 + (key - Qt::Key_F1));
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_CapsLock: return VK_CAPITAL;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_Pause: return VK_PAUSE;
    default: return 0;
    }
}

TPaintScope::TPaintScope() { ++paint_deptH; }
TPaintScope::~TPaintScope() { --paint_deptH; }
bool in_paint() { return paint_deptH > 0; }

// ---- handler failures

void report_handler_exception(const String& message) {
    if (Application)
        Application->HandleException(message);
}

String exception_text(const std::exception& e) { return from_utf8(e.what()); }

// ---- beeps

void message_beep(unsigned type) {
    if (beep_recordeR) {
        beep_recordeR->push_back(type);
        return;
    }
    QApplication::beep();
}

void record_beeps(std::vector<unsigned>* recorder) { beep_recordeR = recorder; }

// ---- start-up

namespace {

// The layouts name fonts that Linux desktops rarely have. Their captions were sized for those
// fonts' narrow letters, so the stand-in is Liberation Sans, whose widths are those of the
// narrow sans serif the forms were drawn with; DejaVu Sans, wider by about a tenth, pushes
// captions past their buttons and is only the last resort.
void substitute_layout_fonts() {
    const bool narrow = QFontDatabase::families().contains(QStringLiteral("Liberation Sans"));
    const char* sans = narrow ? "Liberation Sans" : "DejaVu Sans";
    for (const char* family : {"MS Sans Serif", "Tahoma", "Microsoft Sans Serif", "Arial"})
        QFont::insertSubstitution(family, sans);
    QFont::insertSubstitution("Arial Narrow", "DejaVu Sans Condensed");
    QFont::insertSubstitution("Courier New", narrow ? "Liberation Mono" : "DejaVu Sans Mono");
    QFont::insertSubstitution("Times New Roman", narrow ? "Liberation Serif" : "DejaVu Serif");
}

} // namespace

TApplication* start_application() {
    if (Application)
        return Application;
    // Before the toolkit starts its platform, which traces the most.
    plat::vcl::filter_toolkit_messages();
    if (!QApplication::instance()) {
        // Kept for a hand-over before the toolkit may use it for a window of its own.
        (void)plat::os::launch_activation_token();
        // The choice travels as an argument, not through the environment, so the programs
        // this one starts (a file's usual application) make their own.
        static std::string platform = chosen_platform(session_facts());
        static char name[] = "zelvane";
        static char option[] = "-platform";
        static char* argv[] = {name, nullptr, nullptr, nullptr};
        static int argc = 1;
        if (!platform.empty()) {
            argv[argc++] = option;
            argv[argc++] = platform.data();
        }
        new QApplication(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
        substitute_layout_fonts();
    }
    Application = new TApplication;
    plat::vcl::use_program_icon();
    Screen = new TScreen;
    Mouse = new TMouse;
    auto* filter = new TAppFilter;
    filter->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(filter);
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                     QCoreApplication::instance(), [] {
                         if (Application)
                             Application->Idle();
                     });
    watch_window_requests();
    watch_keyboard_state();
    return Application;
}

// ---- TApplication

TApplication::TApplication() : TComponent(nullptr) {}
TApplication::~TApplication() = default;

void TApplication::Run() {
    if (TForm* main = MainForm())
        main->Show();
    QEventLoop loop;
    run_loop_ = &loop;
    if (!terminated_)
        loop.exec();
    run_loop_ = nullptr;
}

void TApplication::ProcessMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void TApplication::HandleMessage() { QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents); }

void TApplication::Terminate() {
    terminated_ = true;
    if (run_loop_)
        static_cast<QEventLoop*>(run_loop_)->quit();
    // Every modal run and timed wait ends as well: a close queued while a dialog is open
    // must end the program, not wait for the user to come back.
    const std::vector<TForm*> forms = TForm::Forms();
    for (TForm* form : forms)
        form->WakeModalRun();
    // So do the toolkit's own boxes and file dialogs, which are no forms.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(w);
        if (!dialog || !dialog->isVisible())
            continue;
        TControl* form = control_of_widget(dialog); // the form it was raised from, if any
        if (!form || widget_of(form) != dialog)
            dialog->reject();
    }
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        dispatcher->wakeUp();
}

void TApplication::ClearTerminated() { terminated_ = false; }

TForm* TApplication::MainForm() const { return object_alive(main_form_, main_form_serial_) ? main_form_ : nullptr; }

void TApplication::SetMainForm(TForm* form) {
    main_form_ = form;
    main_form_serial_ = form ? form->Serial() : 0;
}

bool TApplication::HelpContext(int topic) {
    if (topic <= 0 || help_file_.empty())
        return false;
    const std::string file = to_utf8(help_file_);
    plat::os::TFileInfo info;
    if (!plat::os::file_info(file, info) || !info.is_regular)
        return false;
    return plat::os::open_url(plat::os::file_url(file, std::to_string(topic)));
}

bool TApplication::HelpFor(TControl* control) {
    for (TControl* c = control; c; c = c->Parent())
        if (c->HelpContext() > 0)
            return HelpContext(c->HelpContext());
    return false;
}

void TApplication::Minimize() {
    minimized_ = true;
    if (TForm* main = MainForm())
        main->SetWindowState(wsMinimized);
}

void TApplication::Restore() {
    minimized_ = false;
    if (TForm* main = MainForm())
        main->SetWindowState(wsNormal);
}

bool TApplication::Minimized() const {
    if (TForm* main = MainForm())
        return main->WindowState() == wsMinimized;
    return minimized_;
}

void TApplication::HandleException(const String& message) {
    if (OnException) {
        try {
            OnException(this, message);
        } catch (...) {
            // A failing failure handler cannot be reported any further.
        }
        return;
    }
    ShowException(message);
}

void TApplication::ShowException(const String& message) {
    message_box(nullptr, message.empty() ? String(u"An error occurred") : message, title_, 0x10);
}

bool TApplication::PassMessage(tagMSG& message) {
    if (!OnMessage)
        return false;
    bool handled = false;
    try {
        OnMessage(message, handled);
    } catch (const Exception& e) {
        HandleException(e.Message);
    } catch (const std::exception& e) {
        HandleException(exception_text(e));
    }
    return handled;
}

void TApplication::Idle() {
    if (!OnIdle || in_idle_)
        return;
    in_idle_ = true;
    bool done = true;
    fire(OnIdle, this, done);
    in_idle_ = false;
    if (!done) // asked to be called again before the loop waits
        QTimer::singleShot(0, QCoreApplication::instance(), [] {});
}
