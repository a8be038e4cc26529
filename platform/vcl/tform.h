#pragma once

// Forms: top-level windows with a client area that may scroll, a menu, a canvas for
// painting and measuring, and modal runs. Construction is two-phase: `create_form<T>`
// builds the object, then `Create` publishes the handlers and reads the layouts, so a
// derived form's overrides are in force while its layout binds them by name.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/vcl/tcanvas.h"
#include "platform/vcl/tcontrol.h"

class TButton;
class TMainMenu;
class TForm;
class TQtForm;

// A scroll bar of a form's client area.
class TControlScrollBar {
public:
    explicit TControlScrollBar(TForm* form, bool horizontal) : form_(form), horizontal_(horizontal) {}
    int Range() const { return range_; }
    void SetRange(int range);
    int Increment() const { return increment_; }
    void SetIncrement(int increment);
    bool Tracking() const { return tracking_; }
    void SetTracking(bool on) { tracking_ = on; }
    int Position() const;
    void SetPosition(int position);
    bool Visible() const { return visible_; }
    void SetVisible(bool on);

private:
    TForm* form_;
    bool horizontal_;
    int range_ = 0;
    int increment_ = 8;
    bool tracking_ = false;
    bool visible_ = true;
};

class TForm : public TWinControl {
public:
    explicit TForm(TComponent* owner);
    ~TForm() override;
    String ClassName() const override { return u"TForm"; }

    // The second phase of construction: publishes the handlers, then reads the layouts.
    // A derived form's override calls its base's Create first, then does its own work.
    virtual void Create();
    // Publishes the handlers the layouts bind by name; an override calls its base first,
    // so the most derived handler of a name wins.
    virtual void PublishHandlers() {}
    // Reads the form's layouts, base first; the default reads the one named after the class.
    virtual void ReadLayouts();
    // Reads one layout resource ("forms/<name>.txt") onto this form; false after a report.
    bool ReadLayout(const String& name);
    // Reads a layout text (the same format) onto this form.
    bool ReadLayoutText(const std::string& text, const String& source);
    void Publish(const String& name, THandler handler);
    const THandler* FindHandler(const String& name) const;

    void SetCaption(const String& caption) override;
    int ClientWidth() const override;
    int ClientHeight() const override;
    void SetClientWidth(int width) override;
    void SetClientHeight(int height) override;
    void SetBounds(int left, int top, int width, int height) override;

    // The screen's logical resolution (96 at 100 %).
    int PixelsPerInch() const;
    TPosition Position() const { return position_; }
    void SetPosition(TPosition position) { position_ = position; }
    TFormBorderStyle BorderStyle() const { return border_style_; }
    void SetBorderStyle(TFormBorderStyle style);
    TBorderIcons BorderIcons() const { return border_icons_; }
    void SetBorderIcons(TBorderIcons icons);
    TWindowState WindowState() const;
    void SetWindowState(TWindowState state);
    TMainMenu* Menu() const { return menu_; }
    void SetMenu(TMainMenu* menu);
    TWinControl* ActiveControl() const;
    void SetActiveControl(TWinControl* control);
    TCanvas* Canvas() { return &canvas_; }
    TModalResult ModalResult() const { return modal_result_; }
    void SetModalResult(TModalResult result);
    bool KeyPreview() const { return key_preview_; }
    void SetKeyPreview(bool on) { key_preview_ = on; }
    TControlScrollBar* HorzScrollBar() { return &horz_; }
    TControlScrollBar* VertScrollBar() { return &vert_; }
    bool Modal() const { return modal_; }

    void Show();
    // Runs a nested loop until ModalResult is not 0; other forms are disabled meanwhile.
    // The application's end (Terminate) ends the run with mrCancel, without asking the
    // form's close handlers, so nothing of a dialog left open is taken or saved.
    int ShowModal();
    // Wakes the form's modal run so that it can see the application's end.
    void WakeModalRun();
    void Close();
    void BringToFront();
    // The Default and Cancel buttons that Enter and Escape press (visible and enabled ones).
    TButton* DefaultButton() const;
    TButton* CancelButton() const;

    // Deferred while one of the form's nested loops runs: the form is deleted once the last
    // of them has ended.
    void Free() override;
    bool FreePending() const { return free_pending_; }
    // Nested loops that belong to the form (modal runs, timed waits) count themselves here.
    void EnterLoop() { ++loop_depth_; }
    void LeaveLoop();

    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TNotifyEvent OnPaint;
    TNotifyEvent OnDestroy;
    TNotifyEvent OnActivate;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;

    // Another process of ours (a second start) asked the window to come forward, and FRONT
    // (the window itself or its newest modal form) did not come. A form that then tells the
    // user itself what is wanted answers true, and the process that asked says nothing more.
    virtual bool ToldNotForward(HWND /*front*/) { return false; }

    // WM_CLOSE closes the form as its close box would.
    void Dispatch(TMessage& message) override;
    bool SetLayoutProperty(const String& name, const TLayoutValue& value) override;
    bool SetLayoutEvent(const String& name, const THandler& handler) override;

    // ---- used by the window and the application's event filter
    void Paint(void* painter);
    // The close box or the window manager asked to close; false keeps the window.
    bool CloseRequested();
    // A key reached a control of this form: KeyPreview, the control's own handler, then
    // Enter and Escape for the Default and Cancel buttons. True when the key is used up.
    bool KeyDown(TWinControl* target, WORD& key, TShiftState shift);
    bool KeyUp(TWinControl* target, WORD& key, TShiftState shift);
    bool KeyPress(TWinControl* target, char16_t& key);
    void WindowStateChanged();
    void LayoutClient();

    // Every live form, in creation order.
    static const std::vector<TForm*>& Forms();

protected:
    void BeforeDestruction() override;
    void ApplyVisible() override;
    void FontChanged() override;
    void ColorChanged() override;

private:
    void do_show();
    int fitted_width(int width) const;
    void center_on_screen();
    void set_other_forms_enabled(bool enabled);

    TQtForm* window_ = nullptr;
    TCanvas canvas_;
    TControlScrollBar horz_{this, true};
    TControlScrollBar vert_{this, false};
    std::map<String, THandler> handlers_;
    TPosition position_ = poDesigned;
    TFormBorderStyle border_style_ = bsSizeable;
    TBorderIcons border_icons_ = biSystemMenu | biMinimize | biMaximize;
    TMainMenu* menu_ = nullptr;
    TModalResult modal_result_ = mrNone;
    bool key_preview_ = false;
    bool modal_ = false;
    bool shown_once_ = false;
    bool destroying_ = false;
    bool free_pending_ = false;
    int loop_depth_ = 0;
    void* modal_loop_ = nullptr;
    std::vector<std::pair<TForm*, std::uint64_t>> disabled_forms_;
    TWindowState last_state_ = wsNormal;
};

// Builds a form in two phases: the object, then its Create.
template <typename Form, typename... Args> Form* create_form(TComponent* owner, Args&&... args) {
    Form* form = new Form(owner, std::forward<Args>(args)...);
    try {
        form->Create();
    } catch (...) {
        destroy_object(form);
        throw;
    }
    return form;
}

// Where a layout problem is reported (the form framework routes it to its diagnostics);
// by default it is written to the standard error stream.
void set_layout_reporter(std::function<void(const String&)> reporter);
void report_layout_problem(const String& text);

// ---- top-level windows of other processes find ours through a per-user directory
class TWindowDirectory {
public:
    virtual ~TWindowDirectory() = default;
    virtual void join(HWND window, const String& class_name, const String& title) = 0;
    virtual void retitle(HWND window, const String& title) = 0;
    virtual void leave(HWND window) = 0;
};
// Installs the directory (null: none) and returns the one it replaces.
std::unique_ptr<TWindowDirectory> set_window_directory(std::unique_ptr<TWindowDirectory> directory);
// Joins every top-level form to the per-user window registry of the operating-system layer
// (the programs do this at start; tests and tools may leave it out).
void install_user_window_directory();
// The form a form's window stands over: the nearest of its owners that is shown (none for
// a child form or the main form). On Wayland the compositor keeps a window over another,
// and places it there, only when told whose it is.
TForm* owner_window_form(const TForm* form);
// The form whose window is active (has the keyboard); null when none of ours is.
HWND active_form_handle();
// A form of this process by class name and caption (either may be empty: any).
HWND find_form_window(const String& class_name, const String& title);
// The window that answers for a form brought forward: the newest modal form while one
// runs, else the form itself.
HWND last_active_popup(HWND window);
// Raise-and-activate, in two steps: to the top of the other windows, then the desktop is
// asked to give it the keyboard. Each is false when the window is not a shown form of ours.
// On Wayland, where the desktop brings a window forward only when asked with an activation
// token, each is true only when it could ask so (or the window has the keyboard already).
bool bring_window_to_top(HWND window);
bool set_foreground_window(HWND window);
// The same for a window the user did not ask for, answered from the loop: the request goes
// out at the loop's next turn (a form shown from its show handler is on the screen by then)
// and the answer comes once the desktop reports the window active (true), declines, or says
// nothing for longer than a desktop that agrees takes (false). Nothing waits meanwhile, and
// no answer comes for a window that has gone. BOUND_MS shortens the wait for a desktop that
// says nothing, where the user is to be told sooner.
inline constexpr int WINDOW_FORWARD_BOUND_MS = 1500;
void bring_window_forward(HWND window, std::function<void(bool came)> answer, int bound_ms = WINDOW_FORWARD_BOUND_MS);
// The activation token another copy of ours handed over with its request to come forward;
// the next bring_window_to_top or set_foreground_window asks with it.
void hand_activation_token(std::string token);
