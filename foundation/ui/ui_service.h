#pragma once

#include <memory>

#include "platform/os/window_handle.h"

class TString;
class TControl;
class TForm;
class TBaseForm;

// Message-box types and results, with the values the system tests.
namespace mb {
inline constexpr unsigned OK = 0x00;
inline constexpr unsigned OKCANCEL = 0x01;
inline constexpr unsigned YESNOCANCEL = 0x03;
inline constexpr unsigned YESNO = 0x04;
inline constexpr unsigned ICONSTOP = 0x10;
inline constexpr unsigned ICONQUESTION = 0x20;
inline constexpr unsigned ICONWARNING = 0x30;
inline constexpr unsigned ICONINFORMATION = 0x40;
inline constexpr unsigned DEFBUTTON2 = 0x100; // the second button is the default
inline constexpr short IDOK = 1;
inline constexpr short IDCANCEL = 2;
inline constexpr short IDYES = 6;
inline constexpr short IDNO = 7;
} // namespace mb

// How the text of the program's own message box lines up.
enum class TBoxAlign { left, right, centre };

// Screen cursors, with the class library's values.
inline constexpr short CURSOR_DEFAULT = 0;
inline constexpr short CURSOR_HOURGLASS = -11;

// What the foundation library needs of the user interface. The form framework installs the
// real implementation; until then (and in tools and tests) a silent one answers every box
// with its first button. Everything here runs on the user-interface thread.
class TUiService {
public:
    virtual ~TUiService() = default;

    // The platform's plain message box; returns mb::IDOK and the like.
    virtual short message_box(HWND owner, const char16_t* text, const char16_t* title, unsigned type) = 0;

    // The program's own message box with up to three named buttons. Returns 3, 4 or 5 for
    // the first to third button, 2 when closed by its frame.
    virtual int form_msg_box(TBaseForm* owner, HWND corner, const char16_t* text, const char16_t* title,
                             const char16_t* button1, const char16_t* button2, const char16_t* button3,
                             TBoxAlign alignment, int default_button, bool beep) = 0;

    // One pass of pending window messages.
    virtual void slice() = 0;

    // Windows and focus, as message boxes and test boxes choose their owner.
    virtual HWND focus_window() = 0;
    virtual void set_focus(HWND window) = 0;
    virtual HWND foreground_window() = 0;
    virtual HWND parent_window(HWND window) = 0;
    virtual bool is_visible(HWND window) = 0;
    virtual void window_title(HWND window, TString& title) = 0;
    virtual HWND form_window(TForm* form) = 0; // null unless the form is enabled and visible

    virtual short screen_cursor() = 0;
    virtual void set_screen_cursor(short cursor) = 0;
    virtual void set_clipboard_text(const char16_t* text) = 0;
    virtual void beep(unsigned type) = 0;
    virtual void post_quit(int exit_code) = 0;

    // Any supported control's text, chosen by the control's class name.
    virtual void set_item(TControl* control, const char16_t* text, const char16_t* caller) = 0;
    virtual void get_string_item(TString& result, TControl* control, bool no_cr) = 0;

    // The progress window of long work: the text stays on screen for at least ms
    // milliseconds (below 1: it replaces the text on screen and is not queued); stay keeps
    // the window up until the work says it has ended. Without a window system, nothing.
    virtual void progress_msg(const char16_t* /*text*/, int /*ms*/, bool /*stay*/) {}
    // The long work has ended: the window goes once its last text has had its time.
    virtual void progress_end() {}
    // The shortest time a progress text stays on screen, in ms, as the window has tuned it.
    virtual int progress_min_visible() { return 100; }
    // The installed screen fonts in the system's order, counted from 1; a number outside
    // 1..screen_font_count() gives false. Without a window system there are none.
    virtual int screen_font_count() { return 0; }
    virtual bool screen_font_name(int /*number*/, TString& /*name*/) { return false; }
};

// The service in force; never null.
TUiService& ui();
// Installs a service and returns the one it replaces (null restores the silent one).
std::unique_ptr<TUiService> set_ui_service(std::unique_ptr<TUiService> service);

// The silent service: boxes answer with their first button, no windows exist.
std::unique_ptr<TUiService> make_silent_ui_service();
