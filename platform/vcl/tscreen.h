#pragma once

// The screen and its monitors, the mouse, the keyboard's states and the clipboard. Tests
// may put a fixed set of monitors and a resolution in place of the real ones.

#include <memory>
#include <optional>
#include <vector>

#include "platform/vcl/tobject.h"

class TMonitor {
public:
    TMonitor(int index, TRect bounds, TRect work_area) : index_(index), bounds_(bounds), work_(work_area) {}
    int MonitorNum() const { return index_; }
    int Left() const { return bounds_.Left; }
    int Top() const { return bounds_.Top; }
    int Width() const { return bounds_.Width(); }
    int Height() const { return bounds_.Height(); }
    TRect BoundsRect() const { return bounds_; }
    TRect WorkareaRect() const { return work_; }

private:
    int index_;
    TRect bounds_;
    TRect work_;
};

class TScreen : public TComponent {
public:
    TScreen();
    String ClassName() const override { return u"TScreen"; }

    // The primary monitor's size.
    int Width() const;
    int Height() const;
    TRect WorkAreaRect() const;
    int MonitorCount() const;
    // Monitors in the desktop's order, the primary first; index outside: the primary.
    TMonitor Monitors(int index) const;
    int PixelsPerInch() const;
    // The screen-wide cursor (crHourGlass while busy); crDefault gives the controls their own.
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor cursor);
    // Installed font families, sorted.
    std::vector<String> Fonts() const;

    // Tests: a fixed set of monitors (bounds and work areas), and a fixed resolution.
    void SetTestMonitors(std::vector<TMonitor> monitors);
    void SetTestPixelsPerInch(int ppi);
    void ClearTestSettings();

private:
    TCursor cursor_ = 0;
    std::optional<std::vector<TMonitor>> test_monitors_;
    int test_ppi_ = 0;
};

// Where the desktop keeps the pointer. Some desktops let a program move it (X11), others
// ignore the request (Wayland); tests put either kind in place of the toolkit's.
class TPointerDevice {
public:
    virtual ~TPointerDevice() = default;
    virtual TPoint Position() const = 0;
    virtual void MoveTo(TPoint point) = 0;
};

class TMouse : public TObject {
public:
    String ClassName() const override { return u"TMouse"; }
    // Where the pointer is, as the desktop tells it: never a point the program only asked for.
    TPoint CursorPos() const;
    // Asks the desktop to move the pointer; a desktop may leave it where it is.
    void SetCursorPos(TPoint point);
    // Where the user left the pointer: its position, except while it stays where the
    // program moved it, where it was before. Watching for the user's presence must not
    // take the program's own moves for the user's.
    TPoint UserCursorPos() const;
    // Whether a pointer event at that screen point is the echo of the program's own move.
    bool MovedByProgram(TPoint point) const;
    bool LeftButtonDown() const;
    bool RightButtonDown() const;
    // Tests: a pointer of their own (null: the toolkit's).
    void SetTestDevice(std::shared_ptr<TPointerDevice> device);

private:
    friend void reset_window_state();
    struct TProgramMove {
        TPoint from; // where the user had left it
        TPoint to;
    };
    mutable std::optional<TProgramMove> program_move_;
    std::shared_ptr<TPointerDevice> test_device_;
};

class TClipboard : public TObject {
public:
    String ClassName() const override { return u"TClipboard"; }
    String AsText() const;
    void SetAsText(const String& text);
    // CF_TEXT (1), CF_OEMTEXT (7) and CF_UNICODETEXT (13) are the formats the system asks for.
    bool HasFormat(unsigned format) const;
    // The clipboard's text in one of those formats, as bytes ending with a NUL: CF_TEXT and
    // CF_OEMTEXT one byte a character (Latin-1, '?' for a character outside it),
    // CF_UNICODETEXT UTF-16 units in the machine's byte order. False when it holds none.
    bool FormatData(unsigned format, std::vector<unsigned char>& data) const;
    void Clear();
};

inline constexpr unsigned CF_TEXT = 1;
inline constexpr unsigned CF_OEMTEXT = 7;
inline constexpr unsigned CF_UNICODETEXT = 13;

extern TScreen* Screen;
extern TMouse* Mouse;
TClipboard* Clipboard();

// Whether a key is held (VK_SHIFT, VK_CONTROL, VK_MENU) or, for VK_CAPITAL, whether Caps
// Lock is on. Caps Lock is read from the keyboard state that comes with each key from the
// desktop, and asked of the X server where there is one; tests may set it.
bool key_down(WORD vk);
// Whether Shift is held at this moment, as the X server knows it, so that it is right before
// any window of the program has seen a key (at start); Qt's modifier state elsewhere.
bool shift_key_held();
// Tests hold or release Shift; nullopt asks the window system again.
void set_test_shift_state(std::optional<bool> held);
bool caps_lock_on();
void set_caps_lock(bool on);
// Asks the X server for the Caps Lock state; false, with the known state kept, where there
// is no X server to ask (a native Wayland or headless run).
bool read_caps_lock();
// A key as it came: whether it carries the keyboard's state (a key from the desktop does,
// one the program made up does not), that state's lock bits, whether it is Caps Lock
// itself, and whether it is pressed. The state a key carries is the one before it, so Caps
// Lock's own press turns it round; a made-up Caps Lock press only flips what is known.
void follow_caps_lock(bool carries_state, unsigned lock_bits, bool caps_key, bool press);
// The keyboard state's bit for Caps Lock, on X11 and in the Wayland keyboard state alike.
inline constexpr unsigned CAPS_LOCK_BIT = 0x2;
