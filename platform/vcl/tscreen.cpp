/*
 * Answers questions about monitors, pointer, clipboard and modifier keys from Qt, and from the X
 * server where that is built in. Fixed test values for monitors, resolution, pointer and Shift are
 * consulted before the real sources. The mouse remembers the program's last move, so the user's
 * own position can still be told. Caps Lock is a stored flag that key events and read_caps_lock
 * keep current, whereas Shift is asked for at each call.
 */
#include "platform/vcl/tscreen.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QMimeData>
#include <QScreen>

#ifdef ZELVANE_HAVE_XCB
#include <cstdlib>

#include <xcb/xcb.h>

#include <QtGui/qguiapplication_platform.h>
#endif

#include "platform/os/state_resets.h"
#include "platform/vcl/keyboard_state.h"
#include "platform/vcl/qt_bridge.h"

TScreen* Screen = nullptr;
TMouse* Mouse = nullptr;

namespace {
bool caps_locK = false;
[[maybe_unused]] const bool caps_reset = plat::os::keep_initial(caps_locK);
// How many override cursors SetCursor has pushed onto Qt's stack and must pop again.
int override_deptH = 0;

// The right and bottom edges are exclusive and are computed from the size, because QRect::right()
// is one less: a screen 1920 wide at 0 gives 1920 here, not 1919.
TRect rect_of(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }
} // namespace

TScreen::TScreen() : TComponent(nullptr) {}

int TScreen::Width() const { return Monitors(0).Width(); }
int TScreen::Height() const { return Monitors(0).Height(); }
TRect TScreen::WorkAreaRect() const { return Monitors(0).WorkareaRect(); }

int TScreen::MonitorCount() const {
    if (test_monitors_)
        return static_cast<int>(test_monitors_->size());
    // Never below 1, in step with Monitors, which makes up a monitor when Qt reports no screen.
    return std::max<int>(1, static_cast<int>(QGuiApplication::screens().size()));
}

TMonitor TScreen::Monitors(int index) const {
    if (test_monitors_ && !test_monitors_->empty()) {
        if (index < 0 || index >= static_cast<int>(test_monitors_->size()))
            index = 0;
        return (*test_monitors_)[static_cast<size_t>(index)];
    }
    QList<QScreen*> screens = QGuiApplication::screens();
    QScreen* primary = QGuiApplication::primaryScreen();
    if (primary) {
        // Moves the primary to the front and keeps the others in order: A, B, C with C primary
        // becomes C, A, B. Width, Height and WorkAreaRect rely on index 0 being the primary.
        screens.removeAll(primary);
        screens.prepend(primary);
    }
    if (screens.isEmpty())
        return TMonitor(0, {0, 0, 1024, 768}, {0, 0, 1024, 768});
    if (index < 0 || index >= screens.size())
        index = 0;
    QScreen* s = screens[index];
    return TMonitor(index, rect_of(s->geometry()), rect_of(s->availableGeometry()));
}

int TScreen::PixelsPerInch() const {
    if (test_ppi_ > 0)
        return test_ppi_;
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? static_cast<int>(std::lround(s->logicalDotsPerInch())) : 96;
}

void TScreen::SetCursor(TCursor cursor) {
    if (cursor == cursor_)
        return;
    cursor_ = cursor;
    // Qt stacks override cursors, so the former one is popped before another is pushed; otherwise
    // a return to crDefault would uncover an old shape.
    while (override_deptH > 0) {
        QGuiApplication::restoreOverrideCursor();
        --override_deptH;
    }
    if (cursor != crDefault && QGuiApplication::instance()) {
        // A cursor value not listed below shows as the arrow.
        Qt::CursorShape shape = Qt::ArrowCursor;
        if (cursor == crHourGlass)
            shape = Qt::WaitCursor;
        else if (cursor == crCross)
            shape = Qt::CrossCursor;
        else if (cursor == crIBeam)
            shape = Qt::IBeamCursor;
        else if (cursor == crHandPoint)
            shape = Qt::PointingHandCursor;
        QGuiApplication::setOverrideCursor(QCursor(shape));
        ++override_deptH;
    }
}

std::vector<String> TScreen::Fonts() const {
    std::vector<String> out;
    for (const QString& family : QFontDatabase::families())
        out.push_back(ustr(family));
    return out;
}

void TScreen::SetTestMonitors(std::vector<TMonitor> monitors) { test_monitors_ = std::move(monitors); }
void TScreen::SetTestPixelsPerInch(int ppi) { test_ppi_ = ppi; }
void TScreen::ClearTestSettings() {
    test_monitors_.reset();
    test_ppi_ = 0;
}

// ---- mouse

namespace {
class TToolkitPointer : public TPointerDevice {
public:
    TPoint Position() const override {
        const QPoint p = QCursor::pos();
        return {p.x(), p.y()};
    }
    // On Wayland the toolkit leaves the pointer where it is.
    void MoveTo(TPoint point) override { QCursor::setPos(point.x, point.y); }
};

TPointerDevice& toolkit_pointer() {
    static TToolkitPointer pointer;
    return pointer;
}
} // namespace

TPoint TMouse::CursorPos() const { return test_device_ ? test_device_->Position() : toolkit_pointer().Position(); }

void TMouse::SetCursorPos(TPoint point) {
    // Read before the move, so a chain of moves keeps the user's own point. With the user at
    // (10,10), moves to (50,50) and then (80,80) leave a record from (10,10) to (80,80).
    const TPoint user = UserCursorPos();
    (test_device_ ? *test_device_ : toolkit_pointer()).MoveTo(point);
    program_move_ = TProgramMove{user, point};
}

TPoint TMouse::UserCursorPos() const {
    const TPoint p = CursorPos();
    // The record holds only while the pointer sits exactly on the target. Once a call here sees it
    // elsewhere the record is dropped, so a later return to that point counts as the user's.
    if (program_move_ && p == program_move_->to)
        return program_move_->from;
    // It went elsewhere (the user moved it), or the desktop never moved it.
    program_move_.reset();
    return p;
}

bool TMouse::MovedByProgram(TPoint point) const {
    // The pointer must still be at the target too, so an echo that arrives after the user has
    // moved on is not taken for the program's move.
    return program_move_ && point == program_move_->to && CursorPos() == point;
}

void TMouse::SetTestDevice(std::shared_ptr<TPointerDevice> device) {
    test_device_ = std::move(device);
    // The recorded move was made on the former device and says nothing about the new one.
    program_move_.reset();
}

bool TMouse::LeftButtonDown() const { return QGuiApplication::mouseButtons() & Qt::LeftButton; }
bool TMouse::RightButtonDown() const { return QGuiApplication::mouseButtons() & Qt::RightButton; }

// ---- clipboard

String TClipboard::AsText() const {
    QClipboard* c = QGuiApplication::clipboard();
    return c ? ustr(c->text()) : String();
}

void TClipboard::SetAsText(const String& text) {
    if (QClipboard* c = QGuiApplication::clipboard())
        c->setText(qstr(text));
}

bool TClipboard::HasFormat(unsigned format) const {
    QClipboard* c = QGuiApplication::clipboard();
    // The three text formats are answered alike: each is available whenever the clipboard holds
    // text.
    if (!c || (format != CF_TEXT && format != CF_OEMTEXT && format != CF_UNICODETEXT))
        return false;
    const QMimeData* data = c->mimeData();
    return data && data->hasText();
}

bool TClipboard::FormatData(unsigned format, std::vector<unsigned char>& data) const {
    data.clear();
    if (!HasFormat(format))
        return false;
    // HasFormat has just found both the clipboard and its data present, so neither pointer is
    // checked again.
    const QString text = QGuiApplication::clipboard()->mimeData()->text();
    if (format == CF_UNICODETEXT) {
        // resize fills with zeros, so the last unit is already the closing NUL: "Hi" takes 6
        // bytes, of which 4 are copied.
        data.resize((static_cast<size_t>(text.size()) + 1) * sizeof(char16_t));
        std::memcpy(data.data(), text.utf16(), static_cast<size_t>(text.size()) * sizeof(char16_t));
        return true;
    }
    data.reserve(static_cast<size_t>(text.size()) + 1);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        // A character outside Latin-1 becomes one '?', also when it takes two units.
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        // After a surrogate pair, u still holds the high half, which is above 0xFF, so the pair
        // gives a single '?'. U+00E9 stays the byte 0xE9.
        data.push_back(u < 0x100 ? static_cast<unsigned char>(u) : static_cast<unsigned char>('?'));
    }
    data.push_back(0);
    return true;
}

void TClipboard::Clear() {
    if (QClipboard* c = QGuiApplication::clipboard())
        c->clear();
}

TClipboard* Clipboard() {
    static TClipboard clipboard;
    return &clipboard;
}

// ---- keyboard states

namespace {

// Empty means that the window system is asked; a held value overrides it.
std::optional<bool> test_shifT;
[[maybe_unused]] const bool shift_reset = plat::os::keep_initial(test_shifT);

#ifdef ZELVANE_HAVE_XCB
// The pointer query carries the modifier state of the keyboard as the X server has it.
bool query_modifier_mask(uint16_t& mask) {
    // The X11 interface is null when Qt runs on another platform, such as Wayland. Each failure
    // returns false and leaves mask untouched, so callers can fall back.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c)
        return false;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen)
        return false;
    // Waits for the server's answer, a round trip on each call. The reply is allocated by xcb and
    // must be released with free.
    xcb_query_pointer_reply_t* reply = xcb_query_pointer_reply(c, xcb_query_pointer(c, screen->root), nullptr);
    if (!reply)
        return false;
    mask = reply->mask;
    std::free(reply);
    return true;
}
#endif

} // namespace

bool shift_key_held() {
    if (test_shifT)
        return *test_shifT;
#ifdef ZELVANE_HAVE_XCB
    uint16_t mask = 0;
    if (query_modifier_mask(mask))
        return (mask & XCB_MOD_MASK_SHIFT) != 0;
#endif
    return qGuiApp && (QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier);
}

void set_test_shift_state(std::optional<bool> held) { test_shifT = held; }

bool key_down(WORD vk) {
    // Caps Lock comes from the stored flag, not from a query. Keys other than the four handled
    // here read as not held.
    if (vk == VK_CAPITAL)
        return caps_locK;
    if (vk == VK_SHIFT)
        return shift_key_held();
    const Qt::KeyboardModifiers m = QGuiApplication::queryKeyboardModifiers();
    switch (vk) {
    case VK_CONTROL: return m & Qt::ControlModifier;
    case VK_MENU: return m & Qt::AltModifier;
    default: return false;
    }
}

bool caps_lock_on() { return caps_locK; }
void set_caps_lock(bool on) { caps_locK = on; }

void follow_caps_lock(bool carries_state, unsigned lock_bits, bool caps_key, bool press) {
    // The lock state before this key: from the key itself if it carries one, otherwise the stored
    // flag. With the lock off, a Caps Lock press carrying bits 0 tells on; its release is ignored,
    // and the next letter, carrying 0x2, tells on again.
    const bool was_on = carries_state ? (lock_bits & CAPS_LOCK_BIT) != 0 : caps_locK;
    if (caps_key) {
        // Its release carries the state its press made, which the press has already told;
        // a lock undone on release would read as still on.
        if (press)
            tell_caps_lock(!was_on);
        return;
    }
    tell_caps_lock(was_on);
}

bool read_caps_lock() {
#ifdef ZELVANE_HAVE_XCB
    uint16_t mask = 0;
    if (!query_modifier_mask(mask))
        return false;
    // The Lock modifier is Caps Lock.
    tell_caps_lock((mask & XCB_MOD_MASK_LOCK) != 0);
    // True means that the server answered, not that the lock is on.
    return true;
#else
    return false;
#endif
}
