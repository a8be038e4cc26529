#pragma once

// Controls: the visual objects of a form. Each owns its toolkit widget; the system sees only
// the T-classes. Two trees: the owner frees (TComponent), the parent shows and places
// (Controls[]). Visible and Enabled are a control's own flags; Showing and
// EffectiveEnabled include its parents. Windowed controls carry a handle from the registry
// of live windows; graphic controls (labels, bevels, shapes, images) have none.

#include <memory>
#include <vector>

#include "platform/vcl/tfont.h"

class TWinControl;
class TForm;
class TPopupMenu;
class TWidgetHost;

class TControl : public TComponent {
public:
    explicit TControl(TComponent* owner);
    ~TControl() override;
    String ClassName() const override { return u"TControl"; }

    TWinControl* Parent() const { return parent_; }
    virtual void SetParent(TWinControl* parent);
    // The form this control sits on (itself for a form); null when it is on none.
    TForm* ParentForm() const;

    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void SetLeft(int left) { SetBounds(left, Top(), Width(), Height()); }
    void SetTop(int top) { SetBounds(Left(), top, Width(), Height()); }
    void SetWidth(int width) { SetBounds(Left(), Top(), width, Height()); }
    void SetHeight(int height) { SetBounds(Left(), Top(), Width(), height); }
    virtual void SetBounds(int left, int top, int width, int height);
    TRect BoundsRect() const { return {Left(), Top(), Left() + Width(), Top() + Height()}; }
    virtual int ClientWidth() const;
    virtual int ClientHeight() const;
    virtual void SetClientWidth(int width);
    virtual void SetClientHeight(int height);
    TRect ClientRect() const { return {0, 0, ClientWidth(), ClientHeight()}; }
    TPoint ClientToScreen(TPoint point) const;
    TPoint ScreenToClient(TPoint point) const;

    bool Visible() const { return visible_; }
    virtual void SetVisible(bool visible);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    // Whether the control and all its parents are shown on the screen.
    bool Showing() const;
    bool Enabled() const { return enabled_; }
    virtual void SetEnabled(bool enabled);
    // Whether the control and all its parents are enabled.
    bool EffectiveEnabled() const;

    TFont* Font() { return font_.get(); }
    const TFont* Font() const { return font_.get(); }
    bool ParentFont() const { return parent_font_; }
    void SetParentFont(bool on);
    TColor Color() const { return color_; }
    void SetColor(TColor color);
    bool ParentColor() const { return parent_color_; }
    void SetParentColor(bool on);

    virtual String Caption() const { return caption_; }
    virtual void SetCaption(const String& caption);
    String Text() const { return Caption(); }
    void SetText(const String& text) { SetCaption(text); }
    const String& Hint() const { return hint_; }
    void SetHint(const String& hint);
    bool ShowHint() const { return show_hint_; }
    // The help page's topic number for the control; 0 for none.
    int HelpContext() const { return help_context_; }
    void SetHelpContext(int context) { help_context_ = context; }
    void SetShowHint(bool on);
    bool AutoSize() const { return auto_size_; }
    virtual void SetAutoSize(bool on);
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor cursor);
    TPopupMenu* PopupMenu() const { return popup_menu_; }
    void SetPopupMenu(TPopupMenu* menu) { popup_menu_ = menu; }

    void Invalidate();
    void Repaint();
    void Update();
    void BringToFront();
    void SendToBack();
    // The registry handle; null for graphic controls.
    virtual HWND Handle() const { return nullptr; }
    // Fires OnClick (and for buttons what a click does).
    virtual void Click();

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TNotifyEvent OnResize;

    bool SetLayoutProperty(const String& name, const TLayoutValue& value) override;
    bool SetLayoutEvent(const String& name, const THandler& handler) override;

    TWidgetHost* Host() const { return host_; }
    // Used by the widget tie: a mouse event reached the control.
    virtual void MouseEvent(int kind, TMouseButton button, TShiftState shift, int x, int y);

protected:
    // Each class's constructor builds its widget and ties it here (the host then belongs
    // to the widget).
    void AttachHost(TWidgetHost* host);
    // The font changed (own or inherited); the class applies it and re-measures.
    virtual void FontChanged();
    virtual void ColorChanged();
    virtual void CaptionChanged() {}
    // Whether this class fills its background with Color (labels and forms do; most
    // controls take the colour as the field colour).
    virtual bool ColorIsField() const { return false; }
    virtual void AdjustSize() {}
    // The parent's font or colour changed.
    void ParentFontChanged(const TFont& font);
    void ParentColorChanged(TColor color);
    // Applies own visibility to the widget (a parentless widget stays hidden unless it is a window).
    virtual void ApplyVisible();

    String caption_;
    TWidgetHost* host_ = nullptr;

private:
    friend class TWinControl;
    TWinControl* parent_ = nullptr;
    bool visible_ = true;
    bool enabled_ = true;
    std::unique_ptr<TFont> font_;
    bool parent_font_ = true;
    bool applying_parent_font_ = false;
    TColor color_ = clBtnFace;
    bool parent_color_ = true;
    String hint_;
    bool show_hint_ = false;
    int help_context_ = 0;
    bool auto_size_ = false;
    TCursor cursor_ = crDefault;
    TPopupMenu* popup_menu_ = nullptr;
};

class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* owner);
    ~TWinControl() override;
    String ClassName() const override { return u"TWinControl"; }

    int ControlCount() const { return static_cast<int>(controls_.size()); }
    TControl* Controls(int index) const;
    HWND Handle() const override { return handle_; }

    bool Focused() const;
    virtual bool CanFocus() const;
    // Raises an Exception when the control cannot take the focus (hidden or disabled).
    virtual void SetFocus();
    int TabOrder() const;
    void SetTabOrder(int order);
    bool TabStop() const { return tab_stop_; }
    void SetTabStop(bool on);

    // A message posted or sent to the control's handle. Buttons click on BM_CLICK, forms
    // close on WM_CLOSE; everything else is passed over.
    virtual void Dispatch(TMessage& message);

    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TKeyPressEvent OnKeyPress;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;

    bool SetLayoutProperty(const String& name, const TLayoutValue& value) override;
    bool SetLayoutEvent(const String& name, const THandler& handler) override;

protected:
    void FontChanged() override;
    void ColorChanged() override;
    void apply_tab_order();

private:
    friend class TControl;
    std::vector<TControl*> controls_;
    std::vector<TWinControl*> tab_list_;
    HWND handle_ = nullptr;
    bool tab_stop_ = true;
};

// Controls without a window: labels, bevels, shapes and images.
class TGraphicControl : public TControl {
public:
    explicit TGraphicControl(TComponent* owner) : TControl(owner) {}
    String ClassName() const override { return u"TGraphicControl"; }
};

// ---- the registry of live windows
// The windowed control behind a handle; null once it is gone (or for a value never handed out).
TWinControl* find_handle(HWND handle);
bool is_window(HWND handle);
// IsWindowVisible / IsWindowEnabled: the window and all its parents.
bool window_visible(HWND handle);
bool window_enabled(HWND handle);
// The windowed control that has the keyboard focus, as a handle; null when none of ours.
HWND focus_handle();
// Gives the focus to the window; false when it is gone or cannot take it.
bool focus_window(HWND handle);
// The window's rectangle in screen coordinates; false when the handle is dead.
bool window_rect(HWND handle, TRect& rect);
