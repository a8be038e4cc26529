#include "platform/vcl/tform.h"

#include <algorithm>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWindow>
#include <QWindowStateChangeEvent>

#include "platform/vcl/event_call.h"
#include "platform/vcl/form_layout.h"
#include "platform/vcl/qt_bridge.h"
#include "platform/vcl/resources.h"
#include "platform/vcl/tapplication.h"
#include "platform/vcl/tbuttons.h"
#include "platform/vcl/tedit.h"
#include "platform/vcl/text_convert.h"
#include "platform/vcl/title_bar.h"
#include "platform/vcl/tmenus.h"
#include "platform/vcl/tscreen.h"
#include "platform/vcl/window_activation.h"

namespace {

std::vector<TForm*>& form_list() {
    static std::vector<TForm*> list;
    return list;
}

std::unique_ptr<TWindowDirectory>& directory() {
    static std::unique_ptr<TWindowDirectory> d;
    return d;
}

std::function<void(const String&)>& layout_reporter() {
    static std::function<void(const String&)> r;
    return r;
}

} // namespace

// The client area: children live here and the form's painting happens here.
class TQtFormClient : public QWidget {
public:
    explicit TQtFormClient(TForm* form) : form_(form) {}
    TForm* form_;

protected:
    void paintEvent(QPaintEvent*) override {
        if (!object_alive(form_))
            return;
        QPainter painter(this);
        form_->Paint(&painter);
    }
};

class TQtForm : public QWidget {
public:
    explicit TQtForm(TForm* form) : form_(form) {
        scroll = new QScrollArea(this);
        // The frame around the client area is no control of the form: a form shown without
        // a control of its own choice gives the focus to its first control, not to the
        // frame, where typing goes nowhere the user can see. Nor does a click on the form's
        // empty part or on a caption take the keyboard from the box the user types into: the
        // typing would go on into nothing, and Enter would judge what the box held before.
        // A form without any control that takes the focus has it itself, from its activation.
        scroll->setFocusPolicy(Qt::NoFocus);
        setFocusPolicy(Qt::NoFocus);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        client = new TQtFormClient(form);
        scroll->setWidget(client);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        client->setAutoFillBackground(true);
    }
    void layout_parts() {
        const int menu_h = menu_height();
        if (menubar)
            menubar->setGeometry(0, 0, width(), menu_h);
        scroll->setGeometry(0, menu_h, width(), std::max(0, height() - menu_h));
    }
    int menu_height() const { return menubar && !menubar->isHidden() ? menubar->sizeHint().height() : 0; }

    TForm* form_;
    QScrollArea* scroll = nullptr;
    TQtFormClient* client = nullptr;
    QMenuBar* menubar = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override {
        // The form hides or frees itself, or stays; the toolkit does nothing more.
        if (object_alive(form_))
            (void)form_->CloseRequested();
        event->ignore();
    }
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        layout_parts();
        if (object_alive(form_))
            fire(form_->OnResize, form_);
    }
    void changeEvent(QEvent* event) override {
        QWidget::changeEvent(event);
        if (event->type() == QEvent::WindowStateChange && object_alive(form_)) {
            const bool was_minimized = static_cast<QWindowStateChangeEvent*>(event)->oldState() & Qt::WindowMinimized;
            form_->WindowStateChanged();
            // Minimising and restoring resize the window as far as its handlers know,
            // even where the toolkit keeps the geometry.
            if (was_minimized != bool(windowState() & Qt::WindowMinimized) && object_alive(form_))
                fire(form_->OnResize, form_);
        }
        if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
            // The toolkit gives the focus to a control only once the activation is told,
            // and to a window without any control that takes it never: that one keeps the
            // focus itself, so that keys and the focus tests reach the form.
            QTimer::singleShot(0, this, [this] {
                if (isActiveWindow() && !focusWidget())
                    setFocus(Qt::ActiveWindowFocusReason);
            });
            if (object_alive(form_))
                fire(form_->OnActivate, form_);
        }
    }
};

// ---- scroll bars

void TControlScrollBar::SetRange(int range) {
    range_ = std::max(0, range);
    form_->LayoutClient();
}

void TControlScrollBar::SetIncrement(int increment) {
    increment_ = std::max(1, increment);
    form_->LayoutClient();
}

void TControlScrollBar::SetVisible(bool on) {
    visible_ = on;
    form_->LayoutClient();
}

int TControlScrollBar::Position() const {
    auto* w = static_cast<TQtForm*>(widget_of(form_));
    if (!w)
        return 0;
    return horizontal_ ? w->scroll->horizontalScrollBar()->value() : w->scroll->verticalScrollBar()->value();
}

void TControlScrollBar::SetPosition(int position) {
    if (auto* w = static_cast<TQtForm*>(widget_of(form_)))
        (horizontal_ ? w->scroll->horizontalScrollBar() : w->scroll->verticalScrollBar())->setValue(position);
}

// ---- TForm

TForm::TForm(TComponent* owner) : TWinControl(owner) {
    window_ = new TQtForm(this);
    auto* host = new TWidgetHost(this, window_, window_->client);
    host->clicks_from_mouse = true;
    AttachHost(host);
    window_->setAttribute(Qt::WA_DeleteOnClose, false);
    SetColor(clBtnFace);
    SetParentColor(false);
    SetParentFont(false);
    TControl::SetVisible(false);
    canvas_.Font()->Assign(*Font());
    form_list().push_back(this);
    window_->resize(320, 240);
    window_->layout_parts();
}

TForm::~TForm() {
    std::erase(form_list(), this);
    if (directory())
        directory()->leave(Handle());
    if (Application && Application->MainForm() == this)
        Application->SetMainForm(nullptr);
}

const std::vector<TForm*>& TForm::Forms() { return form_list(); }

void TForm::Create() {
    PublishHandlers();
    ReadLayouts();
    if (directory())
        directory()->join(Handle(), ClassName(), Caption());
}

void TForm::ReadLayouts() {
    const String name = ClassName();
    if (find_resource(u"forms/" + name + u".txt"))
        ReadLayout(name);
}

bool TForm::ReadLayout(const String& name) {
    const std::string* text = find_resource(u"forms/" + name + u".txt");
    if (!text) {
        report_layout_problem(u"Missing form layout: " + name);
        return false;
    }
    return ReadLayoutText(*text, name);
}

bool TForm::ReadLayoutText(const std::string& text, const String& source) {
    TLayoutNode root;
    String error;
    if (!parse_layout(text, root, error) || !apply_layout(this, root, error)) {
        report_layout_problem(u"Form layout " + source + u": " + error);
        return false;
    }
    return true;
}

void TForm::Publish(const String& name, THandler handler) { handlers_[name] = std::move(handler); }

const THandler* TForm::FindHandler(const String& name) const {
    auto it = handlers_.find(name);
    return it == handlers_.end() ? nullptr : &it->second;
}

void TForm::SetCaption(const String& caption) {
    TControl::SetCaption(caption);
    window_->setWindowTitle(qstr(caption));
    if (directory())
        directory()->retitle(Handle(), caption);
    if (ClientWidth() < title_bar_width(caption))
        SetClientWidth(ClientWidth());
}

int TForm::ClientWidth() const { return window_->width(); }
int TForm::ClientHeight() const { return window_->height() - window_->menu_height(); }

// A window that the caption would make wider is made so from the start, so that a form that
// lays itself out by its client width also fills the width it is shown at.
int TForm::fitted_width(int width) const { return std::max({0, width, title_bar_width(Caption())}); }

void TForm::SetClientWidth(int width) {
    window_->resize(fitted_width(width), window_->height());
    window_->layout_parts();
}

void TForm::SetClientHeight(int height) {
    window_->resize(window_->width(), std::max(0, height) + window_->menu_height());
    window_->layout_parts();
}

void TForm::SetBounds(int left, int top, int width, int height) {
    window_->move(left, top);
    window_->resize(fitted_width(width), std::max(0, height));
    window_->layout_parts();
}

int TForm::PixelsPerInch() const { return Screen ? Screen->PixelsPerInch() : 96; }

void TForm::SetBorderStyle(TFormBorderStyle style) {
    border_style_ = style;
    Qt::WindowFlags flags = Qt::Window;
    if (style == bsNone)
        flags |= Qt::FramelessWindowHint;
    else if (style == bsDialog || style == bsToolWindow)
        flags |= Qt::Dialog;
    const bool was_visible = window_->isVisible();
    window_->setWindowFlags(flags);
    if (was_visible)
        window_->show();
}

void TForm::SetBorderIcons(TBorderIcons icons) { border_icons_ = icons; }

TWindowState TForm::WindowState() const {
    const Qt::WindowStates s = window_->windowState();
    if (s & Qt::WindowMinimized)
        return wsMinimized;
    if (s & Qt::WindowMaximized)
        return wsMaximized;
    return wsNormal;
}

void TForm::SetWindowState(TWindowState state) {
    Qt::WindowStates s = window_->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
    if (state == wsMinimized)
        s |= Qt::WindowMinimized;
    else if (state == wsMaximized)
        s |= Qt::WindowMaximized;
    window_->setWindowState(s);
    last_state_ = state;
}

void TForm::WindowStateChanged() { last_state_ = WindowState(); }

void TForm::SetMenu(TMainMenu* menu) {
    menu_ = menu;
    if (menu) {
        if (!window_->menubar)
            window_->menubar = new QMenuBar(window_);
        menu->FillBar(window_->menubar);
        window_->menubar->show();
    } else if (window_->menubar) {
        window_->menubar->hide();
    }
    window_->layout_parts();
}

TWinControl* TForm::ActiveControl() const {
    QWidget* focus = window_->focusWidget();
    for (TControl* c = control_of_widget(focus); c; c = c->Parent())
        if (auto* wc = dynamic_cast<TWinControl*>(c))
            return wc == this ? nullptr : wc;
    return nullptr;
}

void TForm::SetActiveControl(TWinControl* control) {
    if (QWidget* w = widget_of(control))
        w->setFocus(Qt::OtherFocusReason);
}

void TForm::WakeModalRun() {
    if (modal_loop_)
        static_cast<QEventLoop*>(modal_loop_)->quit();
}

void TForm::SetModalResult(TModalResult result) {
    modal_result_ = result;
    if (result != mrNone && modal_loop_)
        static_cast<QEventLoop*>(modal_loop_)->quit();
}

void TForm::LayoutClient() {
    QWidget* client = window_->client;
    // Ranges beyond what a widget can measure are cut to that.
    client->setMinimumSize(std::min(horz_.Visible() ? horz_.Range() : 0, QWIDGETSIZE_MAX),
                           std::min(vert_.Visible() ? vert_.Range() : 0, QWIDGETSIZE_MAX));
    window_->scroll->horizontalScrollBar()->setSingleStep(horz_.Increment());
    window_->scroll->verticalScrollBar()->setSingleStep(vert_.Increment());
    window_->layout_parts();
}

void TForm::ApplyVisible() {
    if (Parent()) {
        TControl::ApplyVisible();
        return;
    }
    if (Visible() && !window_->isVisible()) {
        do_show();
    } else if (!Visible() && window_->isVisible()) {
        window_->hide();
        fire(OnHide, this);
    }
}

TForm* owner_window_form(const TForm* form) {
    if (!form || form->Parent() || (Application && Application->MainForm() == form))
        return nullptr;
    for (TComponent* o = form->Owner(); o; o = o->Owner()) {
        auto* owner = dynamic_cast<TForm*>(o);
        QWidget* w = owner && owner != form && !owner->Parent() ? widget_of(owner) : nullptr;
        if (w && w->isVisible())
            return owner;
    }
    return nullptr;
}

namespace {

// A window without a parent the compositor may put anywhere; one the toolkit gives none
// (a dialog it does not take for one) gets its owner's. X11 window managers keep their own
// ways with transient windows, so only Wayland's is told.
void stand_over_owner(TForm* form, QWidget* window) {
    if (!QGuiApplication::platformName().startsWith("wayland"))
        return;
    TForm* owner = owner_window_form(form);
    QWidget* over = owner ? widget_of(owner) : nullptr;
    if (!over || !over->windowHandle())
        return;
    (void)window->winId(); // the window exists before it is shown, so it can be told
    if (QWindow* handle = window->windowHandle())
        handle->setTransientParent(over->windowHandle());
}

} // namespace

void TForm::do_show() {
    // OnShow comes before the window appears, so a handler's sizes are what is shown.
    fire(OnShow, this);
    if (!object_alive(this) || !Visible())
        return;
    if (!shown_once_ && (position_ == poScreenCenter || position_ == poDesktopCenter || position_ == poMainFormCenter ||
                         position_ == poOwnerFormCenter))
        center_on_screen();
    shown_once_ = true;
    window_->layout_parts();
    stand_over_owner(this, window_);
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void TForm::center_on_screen() {
    const TRect area = Screen ? Screen->WorkAreaRect() : TRect{0, 0, 1024, 768};
    const int left = area.Left + (area.Width() - Width()) / 2;
    const int top = area.Top + (area.Height() - Height()) / 2;
    window_->move(std::max(area.Left, left), std::max(area.Top, top));
}

void TForm::Show() {
    SetVisible(true);
    BringToFront();
}

void TForm::BringToFront() {
    if (window_->isVisible()) {
        window_->raise();
        window_->activateWindow();
    }
}

void TForm::set_other_forms_enabled(bool enabled) {
    if (!enabled) {
        disabled_forms_.clear();
        for (TForm* f : form_list()) {
            QWidget* w = widget_of(f);
            if (f == this || f->Parent() || !w || !w->isEnabled())
                continue;
            w->setEnabled(false);
            disabled_forms_.emplace_back(f, f->Serial());
        }
    } else {
        for (auto [f, serial] : disabled_forms_)
            if (object_alive(f, serial))
                widget_of(f)->setEnabled(f->Enabled());
        disabled_forms_.clear();
    }
}

namespace {
bool ending() { return Application && Application->Terminated(); }
} // namespace

int TForm::ShowModal() {
    if (modal_ || Visible())
        throw Exception(u"Cannot make a visible window modal");
    modal_ = true;
    modal_result_ = mrNone;
    const std::uint64_t serial = Serial();
    set_other_forms_enabled(false);
    Show();
    EnterLoop();
    for (;;) {
        while (modal_result_ == mrNone && !free_pending_ && object_alive(this, serial) && !ending()) {
            QEventLoop loop;
            modal_loop_ = &loop;
            if (modal_result_ == mrNone)
                loop.exec(QEventLoop::AllEvents);
            modal_loop_ = nullptr;
        }
        if (free_pending_)
            break;
        if (ending()) {
            modal_result_ = mrCancel;
            break;
        }
        // A closing run asks the form as a close would; caNone keeps it running.
        bool can_close = true;
        fire(OnCloseQuery, this, can_close);
        TCloseAction action = caHide;
        if (can_close)
            fire(OnClose, this, action);
        if (can_close && action != caNone) {
            if (action == caFree)
                free_pending_ = true;
            break;
        }
        modal_result_ = mrNone;
    }
    const TModalResult result = modal_result_ == mrNone ? mrCancel : modal_result_;
    set_other_forms_enabled(true);
    SetVisible(false);
    modal_ = false;
    LeaveLoop();
    return result;
}

void TForm::Close() {
    if (modal_) {
        SetModalResult(mrCancel);
        return;
    }
    bool can_close = true;
    fire(OnCloseQuery, this, can_close);
    if (!can_close || !object_alive(this))
        return;
    TCloseAction action = caHide;
    fire(OnClose, this, action);
    if (!object_alive(this))
        return;
    if (Application && Application->MainForm() == this) {
        if (action != caNone)
            Application->Terminate();
        return;
    }
    switch (action) {
    case caHide: SetVisible(false); break;
    case caFree: Free(); break;
    case caMinimize: SetWindowState(wsMinimized); break;
    default: break;
    }
}

void TForm::Dispatch(TMessage& message) {
    if (message.Msg == WM_CLOSE) {
        CloseRequested();
        return;
    }
    TWinControl::Dispatch(message);
}

bool TForm::CloseRequested() {
    if (modal_) {
        // The close box of a modal run gives mrCancel.
        SetModalResult(mrCancel);
        return false;
    }
    Close();
    return false;
}

namespace {

// The first shown and enabled button below the form, depth first, that has the flag set.
TButton* flagged_button(const TWinControl* form, bool (TButton::*flag)() const) {
    std::vector<const TWinControl*> stack{form};
    while (!stack.empty()) {
        const TWinControl* p = stack.back();
        stack.pop_back();
        for (int i = 0; i < p->ControlCount(); ++i) {
            TControl* c = p->Controls(i);
            if (auto* b = dynamic_cast<TButton*>(c); b && (b->*flag)() && b->Showing() && b->EffectiveEnabled())
                return b;
            if (auto* wc = dynamic_cast<TWinControl*>(c))
                stack.push_back(wc);
        }
    }
    return nullptr;
}

} // namespace

TButton* TForm::DefaultButton() const { return flagged_button(this, &TButton::Default); }

TButton* TForm::CancelButton() const { return flagged_button(this, &TButton::Cancel); }

bool TForm::KeyDown(TWinControl* target, WORD& key, TShiftState shift) {
    // Shortcuts of the main menu come before the controls see the key.
    if (menu_ && object_alive(menu_) && menu_->IsShortCut(key, shift))
        return true;
    // So do those of the form's own pop-up menu, as a dialog without a menu bar has.
    if (TPopupMenu* popup = PopupMenu(); popup && object_alive(popup) && popup->IsShortCut(key, shift))
        return true;
    const std::uint64_t serial = Serial();
    if (key_preview_ && target != this) {
        fire(OnKeyDown, this, key, shift);
        if (key == 0 || !object_alive(this, serial))
            return true;
    }
    if (target && object_alive(target)) {
        fire(target->OnKeyDown, target, key, shift);
        if (key == 0 || !object_alive(this, serial))
            return true;
    }
    if (key == VK_RETURN && !(shift & (ssCtrl | ssAlt))) {
        if (auto* focused = dynamic_cast<TButton*>(target)) {
            guarded([focused] { focused->Click(); });
            return true;
        }
        if (dynamic_cast<TMemo*>(target))
            return false; // Enter starts a new line there
        if (TButton* b = DefaultButton()) {
            guarded([b] { b->Click(); });
            return true;
        }
    } else if (key == VK_ESCAPE) {
        if (TButton* b = CancelButton()) {
            guarded([b] { b->Click(); });
            return true;
        }
    }
    return false;
}

bool TForm::KeyUp(TWinControl* target, WORD& key, TShiftState shift) {
    const std::uint64_t serial = Serial();
    if (key_preview_ && target != this) {
        fire(OnKeyUp, this, key, shift);
        if (key == 0 || !object_alive(this, serial))
            return true;
    }
    if (target && object_alive(target))
        fire(target->OnKeyUp, target, key, shift);
    return key == 0;
}

bool TForm::KeyPress(TWinControl* target, char16_t& key) {
    if (key_preview_ && target != this) {
        fire(OnKeyPress, this, key);
        if (key == 0)
            return true;
    }
    if (target && object_alive(target))
        fire(target->OnKeyPress, target, key);
    return key == 0;
}

void TForm::Paint(void* painter) {
    TPaintScope scope;
    canvas_.Target()->painter = static_cast<QPainter*>(painter);
    canvas_.Font()->Assign(*Font());
    fire(OnPaint, this);
    if (object_alive(this))
        canvas_.Target()->painter = nullptr;
}

void TForm::Free() {
    if (loop_depth_ > 0) {
        free_pending_ = true;
        if (modal_loop_)
            static_cast<QEventLoop*>(modal_loop_)->quit();
        return;
    }
    TWinControl::Free();
}

void TForm::LeaveLoop() {
    if (loop_depth_ > 0)
        --loop_depth_;
    if (loop_depth_ == 0 && free_pending_) {
        // Deleted once control has left the loop's caller, at the next turn of the outer loop.
        TForm* self = this;
        const std::uint64_t serial = Serial();
        QTimer::singleShot(0, QCoreApplication::instance(), [self, serial] {
            if (object_alive(self, serial))
                destroy_object(self);
        });
    }
}

void TForm::BeforeDestruction() {
    if (destroying_)
        return;
    destroying_ = true;
    fire(OnDestroy, this);
    window_->hide();
}

void TForm::FontChanged() {
    TWinControl::FontChanged();
    canvas_.Font()->Assign(*Font());
}

void TForm::ColorChanged() {
    TWinControl::ColorChanged();
    if (window_ && window_->client) {
        QPalette p = window_->client->palette();
        p.setColor(QPalette::Window, qcolor_of(Color()));
        window_->client->setPalette(p);
    }
}

namespace {

// One of a scroll bar's own layout properties, named without the bar's prefix.
bool set_scroll_bar_property(TControlScrollBar& bar, std::u16string_view name, const TLayoutValue& v) {
    if (name == u"Range" && v.kind == TLayoutValue::Number)
        bar.SetRange(v.as_int());
    else if (name == u"Increment")
        bar.SetIncrement(v.as_int());
    else if (name == u"Tracking")
        bar.SetTracking(v.is_true());
    else if (name == u"Visible")
        bar.SetVisible(v.is_true());
    else
        return false;
    return true;
}

// The position a layout names, or none.
std::optional<TPosition> position_named(const String& text) {
    static const std::pair<const char16_t*, TPosition> table[] = {{u"poDesigned", poDesigned},
                                                                  {u"poDefault", poDefault},
                                                                  {u"poDefaultPosOnly", poDefaultPosOnly},
                                                                  {u"poDefaultSizeOnly", poDefaultSizeOnly},
                                                                  {u"poScreenCenter", poScreenCenter},
                                                                  {u"poDesktopCenter", poDesktopCenter},
                                                                  {u"poMainFormCenter", poMainFormCenter},
                                                                  {u"poOwnerFormCenter", poOwnerFormCenter}};
    for (auto [n, p] : table)
        if (text == n)
            return p;
    return std::nullopt;
}

// The border style a layout names, or none.
std::optional<TFormBorderStyle> border_style_named(const String& text) {
    static const std::pair<const char16_t*, TFormBorderStyle> table[] = {
        {u"bsNone", bsNone},     {u"bsSingle", bsSingle},         {u"bsSizeable", bsSizeable},
        {u"bsDialog", bsDialog}, {u"bsToolWindow", bsToolWindow}, {u"bsSizeToolWin", bsSizeToolWin}};
    for (auto [n, style] : table)
        if (text == n)
            return style;
    return std::nullopt;
}

// The border icons a set names; names it does not know add none.
TBorderIcons border_icons_of(const std::vector<String>& items) {
    TBorderIcons icons = 0;
    for (const String& i : items)
        icons |= i == u"biSystemMenu" ? biSystemMenu
                 : i == u"biMinimize" ? biMinimize
                 : i == u"biMaximize" ? biMaximize
                 : i == u"biHelp"     ? biHelp
                                      : 0u;
    return icons;
}

} // namespace

bool TForm::SetLayoutProperty(const String& name, const TLayoutValue& v) {
    if (name == u"Position" && v.kind == TLayoutValue::Ident) {
        const std::optional<TPosition> p = position_named(v.text);
        if (p)
            position_ = *p;
        return p.has_value();
    }
    if (name == u"BorderStyle" && v.kind == TLayoutValue::Ident) {
        const std::optional<TFormBorderStyle> style = border_style_named(v.text);
        if (style)
            SetBorderStyle(*style);
        return style.has_value();
    }
    if (name == u"BorderIcons" && v.kind == TLayoutValue::Set) {
        SetBorderIcons(border_icons_of(v.items));
        return true;
    }
    if (name == u"KeyPreview") {
        key_preview_ = v.is_true();
        return true;
    }
    if (name == u"WindowState" && v.kind == TLayoutValue::Ident) {
        last_state_ = v.text == u"wsMinimized" ? wsMinimized : v.text == u"wsMaximized" ? wsMaximized : wsNormal;
        return true;
    }
    for (auto [prefix, bar] : {std::pair{std::u16string_view(u"HorzScrollBar."), &horz_},
                               std::pair{std::u16string_view(u"VertScrollBar."), &vert_}})
        if (name.starts_with(prefix) &&
            set_scroll_bar_property(*bar, std::u16string_view(name).substr(prefix.size()), v))
            return true;
    // Read by the layout loader before the rest; the form itself answers with the screen's.
    if (name == u"PixelsPerInch" || name == u"TextHeight" || name == u"OldCreateOrder")
        return true;
    if (name == u"Visible") {
        // A layout never shows its form while it is read.
        return true;
    }
    return TWinControl::SetLayoutProperty(name, v);
}

bool TForm::SetLayoutEvent(const String& name, const THandler& h) {
    if (name == u"OnShow")
        return bind_handler(OnShow, h);
    if (name == u"OnHide")
        return bind_handler(OnHide, h);
    if (name == u"OnPaint")
        return bind_handler(OnPaint, h);
    if (name == u"OnDestroy")
        return bind_handler(OnDestroy, h);
    if (name == u"OnActivate")
        return bind_handler(OnActivate, h);
    if (name == u"OnClose")
        return bind_handler(OnClose, h);
    if (name == u"OnCloseQuery")
        return bind_handler(OnCloseQuery, h);
    if (name == u"OnCreate")
        return false; // construction work belongs in Create
    return TWinControl::SetLayoutEvent(name, h);
}

// ---- layout reports, the window directory

void set_layout_reporter(std::function<void(const String&)> reporter) { layout_reporter() = std::move(reporter); }

void report_layout_problem(const String& text) {
    if (layout_reporter())
        layout_reporter()(text);
    else
        std::cerr << to_utf8(text) << '\n';
}

std::unique_ptr<TWindowDirectory> set_window_directory(std::unique_ptr<TWindowDirectory> d) {
    directory().swap(d);
    return d;
}

HWND active_form_handle() {
    for (TForm* f : form_list())
        if (QWidget* w = widget_of(f); w && w->isVisible() && w->isActiveWindow())
            return f->Handle();
    return nullptr;
}

HWND find_form_window(const String& class_name, const String& title) {
    for (TForm* f : form_list())
        if ((class_name.empty() || f->ClassName() == class_name) && (title.empty() || f->Caption() == title))
            return f->Handle();
    return nullptr;
}

HWND last_active_popup(HWND window) {
    const std::vector<TForm*>& forms = form_list();
    for (auto it = forms.rbegin(); it != forms.rend(); ++it)
        if ((*it)->Modal() && (*it)->Showing())
            return (*it)->Handle();
    return window;
}

namespace {
QWidget* shown_form_window(HWND window) {
    auto* form = dynamic_cast<TForm*>(find_handle(window));
    QWidget* w = form && !form->Parent() ? widget_of(form) : nullptr;
    return w && w->isVisible() ? w : nullptr;
}

std::string activation_tokeN;
HWND activated_by_tokeN = nullptr;

bool native_wayland() { return QGuiApplication::platformName().startsWith("wayland"); }

// How long a window manager may take to answer a request to bring a window forward. One
// that agrees reports the window active, one that declines marks it as asking for attention,
// and either ends the wait at once; the bound only limits it for one that says nothing, as
// XWayland's in weston never does. The user, who waits to see the window, is to be told
// within two seconds that it is behind another; a window manager that agrees answers in
// milliseconds, even on a busy machine.
constexpr int ACTIVE_BOUND_MS = WINDOW_FORWARD_BOUND_MS;
constexpr int ACTIVE_POLL_MS = 25;

// A Wayland compositor ignores a raise, and activates a window only with a token that
// stems from an event of the user: one another copy of ours was started with and handed
// over. The toolkit takes the token out of the environment only when the compositor offers
// activation; a token left there was not asked with.
bool activate_with_token(QWidget* w) {
    if (activation_tokeN.empty())
        return false;
    qputenv("XDG_ACTIVATION_TOKEN", QByteArray::fromStdString(activation_tokeN));
    activation_tokeN.clear();
    w->activateWindow();
    const bool asked = qEnvironmentVariableIsEmpty("XDG_ACTIVATION_TOKEN");
    qunsetenv("XDG_ACTIVATION_TOKEN");
    return asked;
}
} // namespace

void hand_activation_token(std::string token) { activation_tokeN = std::move(token); }

bool bring_window_to_top(HWND window) {
    QWidget* w = shown_form_window(window);
    if (!w)
        return false;
    if (w->isMinimized())
        w->showNormal();
    if (native_wayland()) {
        activated_by_tokeN = activate_with_token(w) ? window : nullptr;
        return activated_by_tokeN == window || w->isActiveWindow();
    }
    // An X11 window manager may keep the window where it is: what it reports tells.
    request_window_active(w);
    return wait_window_reported_active(w, ACTIVE_BOUND_MS);
}

void bring_window_forward(HWND window, std::function<void(bool came)> answer, int bound_ms) {
    QTimer::singleShot(0, QCoreApplication::instance(), [window, answer = std::move(answer), bound_ms] {
        QWidget* w = shown_form_window(window);
        if (!w)
            return;
        if (w->isMinimized())
            w->showNormal();
        if (native_wayland()) {
            activated_by_tokeN = activate_with_token(w) ? window : nullptr;
            if (activated_by_tokeN == window) {
                guarded([&answer] { answer(true); });
                return;
            }
        } else {
            // A window that is in front already is asked nothing: a request would only give the
            // window system a chance to answer late on a busy machine.
            if (window_reported_active(w)) {
                guarded([&answer] { answer(true); });
                return;
            }
            request_window_active(w);
        }
        // A compositor gives a new window the keyboard a moment after it shows, asked or not.
        auto* poll = new QTimer(w);
        poll->setInterval(ACTIVE_POLL_MS);
        QElapsedTimer clock;
        clock.start();
        QObject::connect(poll, &QTimer::timeout, w, [poll, w, clock, answer, bound_ms] {
            const bool active = window_reported_active(w);
            if (!active && !window_declined(w) && clock.elapsed() < bound_ms)
                return;
            poll->stop();
            poll->deleteLater();
            guarded([&answer, active] { answer(active); });
        });
        poll->start();
    });
}

bool set_foreground_window(HWND window) {
    QWidget* w = shown_form_window(window);
    if (!w || !w->isEnabled())
        return false;
    if (native_wayland()) {
        // Asked for already, with the token, when it was brought to the top.
        if (activated_by_tokeN == window)
            return true;
        return activate_with_token(w) || w->isActiveWindow();
    }
    if (window_reported_active(w))
        return true;
    request_window_active(w);
    return wait_window_reported_active(w, ACTIVE_BOUND_MS);
}
