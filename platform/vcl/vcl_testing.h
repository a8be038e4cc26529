#pragma once

// Help for tests that drive the real widgets: keys and clicks as the user gives them,
// screenshots, and answers for boxes that a test cannot see.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/tcontrol.h"
#include "platform/vcl/tscreen.h"

// Sends a key press and release to the control (or the focused control of its window
// when it is a form), as typed by the user.
void press_key(TWinControl* target, WORD vk, TShiftState shift = 0);
// The same as a keyboard sends it through the desktop: with a scan code and the keyboard's
// state before the key, here whether Caps Lock was on.
void press_key_from_keyboard(TWinControl* target, WORD vk, bool caps_lock_was_on);
// Types a text into the focused control of the target's window.
void type_text(TWinControl* target, const String& text);
// A left click at a point of the control's client area (its centre by default), as the user
// gives it: the widget under the point gets it, and the keyboard moves as its kind says.
void click_at(TControl* target, int x = -1, int y = -1);
// The user's pointer moving over a point of the control's client area: the event the
// control gets from the desktop.
void move_pointer_over(TControl* target, int x, int y);
// A pointer for Mouse->SetTestDevice: on X11 a program may move it, on Wayland it stays
// where the user left it.
class TTestPointer : public TPointerDevice {
public:
    explicit TTestPointer(bool follows_program) : follows_program_(follows_program) {}
    TPoint Position() const override { return position_; }
    void MoveTo(TPoint point) override {
        if (follows_program_)
            position_ = point;
    }
    void UserMovesTo(TPoint point) { position_ = point; }

private:
    bool follows_program_;
    TPoint position_{0, 0};
};
// Asks the window manager to close the form's window, as its close box does.
void press_close_box(TControl* form);
// Minimises and restores a form's window as the desktop would.
void minimize_window(TControl* form);
void restore_window(TControl* form);
// Writes what the control shows to a PNG file; false when it cannot.
bool grab_to_png(TControl* control, const std::string& path);
// Runs the loop until the condition holds or the time (ms) runs out; the condition's value.
bool wait_until(const std::function<bool()>& condition, int timeout_ms);
// The answer of a user who presses Enter at a box: whichever button the box has made its default.
inline constexpr int PRESS_ENTER = 0;
// Presses a button of the next modal box as soon as it is shown (1 OK, 2 Cancel, 6 Yes, 7 No,
// or PRESS_ENTER).
// The box's text goes to seen_text when one is given, and a screenshot of it to png_path.
void answer_next_box(int result, String* seen_text = nullptr, const std::string& png_path = {});
// The object name of a pending answer_next_box, which the state reset between tests drops.
const char* answer_poll_name();
// The text of the modal box on screen, if any.
String modal_box_text();
// The height a label's text needs at the label's present width, wrapped as it is shown.
int text_height_needed(const TControl* label);
// The colour of one pixel of a PNG file as 0xRRGGBB; false when the file cannot be read or
// the point lies outside it.
bool png_pixel(const std::string& path, int x, int y, uint32_t& rgb);

// Counts the top-level windows shown while it lives.
class TWindowShowCounter {
public:
    TWindowShowCounter();
    ~TWindowShowCounter();
    TWindowShowCounter(const TWindowShowCounter&) = delete;
    TWindowShowCounter& operator=(const TWindowShowCounter&) = delete;
    int count() const;

private:
    class TFilter;
    std::unique_ptr<TFilter> filter_;
};

// One answer of a TBoxAnswers script: the button (as for answer_next_box) and the file to
// leave a screenshot of the box in (none when empty).
struct TBoxAnswer {
    int result = 1;
    std::string png;
};
struct TSeenBox {
    String text;
    String title;
};

// Answers every modal box shown while it lives, in turn from the script; boxes past its end
// get OK. What each box said is kept in seen().
class TBoxAnswers {
public:
    explicit TBoxAnswers(std::vector<TBoxAnswer> script = {});
    ~TBoxAnswers();
    TBoxAnswers(const TBoxAnswers&) = delete;
    TBoxAnswers& operator=(const TBoxAnswers&) = delete;
    const std::vector<TSeenBox>& seen() const;

private:
    class TPoll;
    std::unique_ptr<TPoll> poll_;
};
// The form whose window that box stands over; null when none (or no box).
HWND modal_box_over();
// Where the modal message box stands on the screen, its frame; empty without one.
TRect modal_box_frame();
