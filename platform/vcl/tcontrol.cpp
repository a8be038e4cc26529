/*
 * Ties controls to Qt widgets and carries state both ways. Setters record a value in the control
 * and push it to the widget if there is one, while widget events pass through TWidgetHost's filter
 * to MouseEvent or the focus handlers. Font and colour flow down the parent chain to children that
 * still follow their parent. Two tables hold the live links, from handle to windowed control and
 * from widget to host, and the free functions at the end answer window queries through them. A
 * control needs AttachHost before its bounds can be set.
 */
#include "platform/vcl/tcontrol.h"

#include <algorithm>
#include <unordered_map>

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QMouseEvent>
#include <QPalette>

#include "platform/vcl/event_call.h"
#include "platform/vcl/qt_bridge.h"
#include "platform/vcl/text_convert.h"
#include "platform/vcl/tform.h"
#include "platform/vcl/tmenus.h"

namespace {

// Handles are small ids counted up from here, so they never meet the result codes
// 1 and -1..-5, nor look like an address.
std::uintptr_t next_handlE = 0x1000;

std::unordered_map<std::uintptr_t, TWinControl*>& handle_table() {
    static std::unordered_map<std::uintptr_t, TWinControl*> table;
    return table;
}

// One host may appear under several widgets: its outer widget, its client area and any inner
// widget passed to watch.
std::unordered_map<const QWidget*, TWidgetHost*>& widget_table() {
    static std::unordered_map<const QWidget*, TWidgetHost*> table;
    return table;
}

Qt::CursorShape qt_cursor(TCursor cursor) {
    switch (cursor) {
    case crCross: return Qt::CrossCursor;
    case crIBeam: return Qt::IBeamCursor;
    case crHourGlass: return Qt::WaitCursor;
    case crHandPoint: return Qt::PointingHandCursor;
    default: return Qt::ArrowCursor;
    }
}

// Buttons other than right and middle count as left.
TMouseButton button_of(Qt::MouseButton b) {
    return b == Qt::RightButton ? mbRight : b == Qt::MiddleButton ? mbMiddle : mbLeft;
}

} // namespace

// ---- the tie between a control and its widget

TWidgetHost::TWidgetHost(TControl* c, QWidget* w, QWidget* inner_client)
    : QObject(w), control(c), widget(w), client(inner_client ? inner_client : w) {
    widget_table()[w] = this;
    w->installEventFilter(this);
    if (client && client != widget)
        watch(client);
}

TWidgetHost::~TWidgetHost() {
    // Erases by host rather than by widget, because each watched inner widget has its own entry.
    for (auto it = widget_table().begin(); it != widget_table().end();)
        it = it->second == this ? widget_table().erase(it) : std::next(it);
}

void TWidgetHost::watch(QWidget* inner) {
    widget_table()[inner] = this;
    inner->installEventFilter(this);
}

// Cuts the control off before its widget is deleted. Events that arrive during deletion then find
// no control, and blocked signals keep slots that captured the control from running.
void TWidgetHost::release() {
    control = nullptr;
    if (widget)
        widget->blockSignals(true);
}

// Returns false on every path, so the widget still does its own handling after the control has
// been told.
bool TWidgetHost::eventFilter(QObject* watched, QEvent* event) {
    if (!control)
        return false;
    TControl* c = control;
    switch (event->type()) {
    case QEvent::Enter: c->MouseEvent(4, mbLeft, 0, 0, 0); break;
    case QEvent::Leave: c->MouseEvent(5, mbLeft, 0, 0, 0); break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        // A disabled control takes no clicks: the toolkit hands them to its parent, and the
        // control must not act on them first.
        if (widget && !widget->isEnabled())
            return false;
        auto* me = static_cast<QMouseEvent*>(event);
        // A client area leaves presses it does not take to its parents, so the same press
        // would reach the outer widget once more: the control has had it already.
        if (watched == widget && client && client != widget &&
            client->rect().contains(client->mapFromGlobal(me->globalPosition().toPoint())))
            return false;
        QWidget* source = qobject_cast<QWidget*>(watched);
        QPoint p = me->position().toPoint();
        // Positions are reported relative to the outer widget, whichever inner widget got the
        // event. A press at 3, 4 in an inner widget placed at 5, 20 is reported as 8, 24.
        if (source && source != widget && widget)
            p = widget->mapFromGlobal(source->mapToGlobal(p));
        const TShiftState shift = shift_of(me->modifiers(), me->buttons());
        if (event->type() == QEvent::MouseButtonPress) {
            pressed_ = me->button() == Qt::LeftButton;
            c->MouseEvent(0, button_of(me->button()), shift, p.x(), p.y());
        } else if (event->type() == QEvent::MouseButtonRelease) {
            // Taken before the handler runs, because OnMouseUp may destroy the control and this
            // host with it. For the same reason the host's members are read below only after
            // object_alive(c) has held.
            const bool was_pressed = pressed_;
            pressed_ = false;
            c->MouseEvent(1, button_of(me->button()), shift, p.x(), p.y());
            // A click needs the left button pressed here and released inside the widget. A
            // double-click arrives as press, release, double-click, release; the third event does
            // not set pressed_, so the last release makes no second Click.
            if (object_alive(c) && clicks_from_mouse && was_pressed && me->button() == Qt::LeftButton && widget &&
                widget->rect().contains(p))
                guarded([c] { c->Click(); });
            // A right click opens the control's pop-up menu where the pointer is.
            if (object_alive(c) && me->button() == Qt::RightButton && c->PopupMenu()) {
                const QPoint at = me->globalPosition().toPoint();
                TPopupMenu* menu = c->PopupMenu();
                guarded([menu, at] { menu->Popup(at.x(), at.y()); });
            }
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            c->MouseEvent(3, button_of(me->button()), shift, p.x(), p.y());
        } else {
            c->MouseEvent(2, mbLeft, shift, p.x(), p.y());
        }
        break;
    }
    case QEvent::FocusIn:
        if (auto* wc = dynamic_cast<TWinControl*>(c))
            fire(wc->OnEnter, wc);
        break;
    case QEvent::FocusOut:
        if (auto* wc = dynamic_cast<TWinControl*>(c))
            fire(wc->OnExit, wc);
        break;
    default: break;
    }
    return false;
}

// Climbs from the widget to the nearest one with a live control, so an inner widget nobody
// registered still leads to its control. A released host is passed over.
TControl* control_of_widget(QWidget* widget) {
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        auto it = widget_table().find(w);
        if (it != widget_table().end() && it->second->control)
            return it->second->control;
    }
    return nullptr;
}

// Gives null for a null control or one without a host, which callers use as their test for having
// a widget.
QWidget* widget_of(const TControl* control) {
    return control && control->Host() ? control->Host()->widget.data() : nullptr;
}

QWidget* client_of(const TControl* control) {
    return control && control->Host() ? control->Host()->client.data() : nullptr;
}

TShiftState shift_of(Qt::KeyboardModifiers m, Qt::MouseButtons b) {
    TShiftState s = 0;
    if (m & Qt::ShiftModifier)
        s |= ssShift;
    if (m & Qt::ControlModifier)
        s |= ssCtrl;
    if (m & Qt::AltModifier)
        s |= ssAlt;
    if (b & Qt::LeftButton)
        s |= ssLeft;
    if (b & Qt::RightButton)
        s |= ssRight;
    if (b & Qt::MiddleButton)
        s |= ssMiddle;
    return s;
}

// ---- TControl

TControl::TControl(TComponent* owner) : TComponent(owner), font_(std::make_unique<TFont>()) {
    // Any change to the font ends following the parent's, except one that ParentFontChanged is
    // making at that moment.
    font_->OnChange = [this](TObject*) {
        if (!applying_parent_font_)
            parent_font_ = false;
        FontChanged();
    };
}

// The order matters: leave the parent's list, release the host, clear host_, then delete the
// widget. The widget's deletion takes the host with it, so the widget pointer is fetched first and
// the host is not touched afterwards.
TControl::~TControl() {
    if (parent_)
        std::erase(parent_->controls_, this);
    parent_ = nullptr;
    if (host_) {
        QWidget* w = host_->widget;
        host_->release();
        host_ = nullptr;
        delete w;
    }
}

void TControl::AttachHost(TWidgetHost* host) {
    host_ = host;
    QWidget* w = host->widget;
    // Hidden until ApplyVisible runs with a parent, so that the bare widget does not appear as a
    // window of its own.
    w->hide();
    w->setFont(qfont_of(*font_));
    ColorChanged();
}

void TControl::SetParent(TWinControl* parent) {
    if (parent == parent_)
        return;
    if (parent == this)
        throw Exception(u"A control cannot be its own parent");
    // Only windowed controls have a place in the parent's tab list; for others this is null.
    auto* self = dynamic_cast<TWinControl*>(this);
    if (parent_) {
        std::erase(parent_->controls_, this);
        if (self)
            std::erase(parent_->tab_list_, self);
    }
    parent_ = parent;
    QWidget* w = widget_of(this);
    if (parent_) {
        parent_->controls_.push_back(this);
        if (self)
            parent_->tab_list_.push_back(self);
        if (w) {
            // Qt's setParent moves the widget to 0, 0 and hides it. The geometry is therefore
            // saved and put back, and ApplyVisible at the end restores visibility.
            const QRect g = w->geometry();
            w->setParent(client_of(parent_));
            w->setGeometry(g);
        }
        // Joining a parent adopts its font and colour at once, but only where the control still
        // follows them.
        if (parent_font_)
            ParentFontChanged(*parent_->Font());
        if (parent_color_)
            ParentColorChanged(parent_->Color());
    } else if (w) {
        const QRect g = w->geometry();
        w->setParent(nullptr);
        w->setGeometry(g);
    }
    ApplyVisible();
}

// The search starts at the control itself, so a form returns itself. Without a form in the chain
// the result is null.
TForm* TControl::ParentForm() const {
    for (const TControl* c = this; c; c = c->parent_)
        if (auto* f = dynamic_cast<const TForm*>(c))
            return const_cast<TForm*>(f);
    return nullptr;
}

// A window's position is that of its frame; its size is that of its inside.
int TControl::Left() const {
    if (!host_)
        return 0;
    QWidget* w = host_->widget;
    return w->isWindow() ? w->frameGeometry().x() : w->geometry().x();
}
int TControl::Top() const {
    if (!host_)
        return 0;
    QWidget* w = host_->widget;
    return w->isWindow() ? w->frameGeometry().y() : w->geometry().y();
}
int TControl::Width() const { return host_ ? host_->widget->geometry().width() : 0; }
int TControl::Height() const { return host_ ? host_->widget->geometry().height() : 0; }

// Negative sizes become zero: a width of -3 gives 0. Without a widget the call has no effect, so
// constructors attach the host first.
void TControl::SetBounds(int left, int top, int width, int height) {
    if (!host_)
        return;
    host_->widget->setGeometry(left, top, std::max(0, width), std::max(0, height));
}

int TControl::ClientWidth() const { return Width(); }
int TControl::ClientHeight() const { return Height(); }
void TControl::SetClientWidth(int width) { SetWidth(width); }
void TControl::SetClientHeight(int height) { SetHeight(height); }

TPoint TControl::ClientToScreen(TPoint p) const {
    QWidget* w = client_of(this);
    if (!w)
        return p;
    const QPoint g = w->mapToGlobal(QPoint(p.x, p.y));
    return {g.x(), g.y()};
}

TPoint TControl::ScreenToClient(TPoint p) const {
    QWidget* w = client_of(this);
    if (!w)
        return p;
    const QPoint g = w->mapFromGlobal(QPoint(p.x, p.y));
    return {g.x(), g.y()};
}

void TControl::SetVisible(bool visible) {
    if (visible == visible_)
        return;
    visible_ = visible;
    ApplyVisible();
}

void TControl::ApplyVisible() {
    QWidget* w = widget_of(this);
    if (!w)
        return;
    if (parent_)
        w->setVisible(visible_);
    else
        w->hide(); // a control without a parent would otherwise become a window of its own
}

// Tells whether the widget is really visible, which also depends on its parents; visible_ holds
// only what was asked for.
bool TControl::Showing() const {
    QWidget* w = widget_of(this);
    return w && w->isVisible();
}

void TControl::SetEnabled(bool enabled) {
    enabled_ = enabled;
    if (QWidget* w = widget_of(this))
        w->setEnabled(enabled);
}

// Qt's isEnabled already takes disabled parents into account. Without a widget the same answer
// comes from walking up the chain.
bool TControl::EffectiveEnabled() const {
    QWidget* w = widget_of(this);
    if (w)
        return w->isEnabled();
    for (const TControl* c = this; c; c = c->parent_)
        if (!c->enabled_)
            return false;
    return true;
}

void TControl::SetParentFont(bool on) {
    parent_font_ = on;
    if (on && parent_)
        ParentFontChanged(*parent_->Font());
}

void TControl::ParentFontChanged(const TFont& font) {
    if (!parent_font_)
        return;
    // Tells the OnChange handler set in the constructor that this change comes from the parent, so
    // parent_font_ stays on.
    applying_parent_font_ = true;
    font_->Assign(font);
    applying_parent_font_ = false;
}

void TControl::SetColor(TColor color) {
    const bool was_parents = parent_color_;
    parent_color_ = false;
    // An equal colour still needs applying if it was inherited until now: ColorChanged fills the
    // background only for a control's own colour, so the picture changes though the value does
    // not.
    if (color == color_ && !was_parents)
        return;
    color_ = color;
    ColorChanged();
}

void TControl::SetParentColor(bool on) {
    parent_color_ = on;
    if (on && parent_ && parent_->Color() != color_)
        ParentColorChanged(parent_->Color());
    else
        ColorChanged();
}

void TControl::ParentColorChanged(TColor color) {
    // Stopping at an equal colour also spares the children, as ColorChanged is what passes the
    // colour on to them.
    if (!parent_color_ || color == color_)
        return;
    color_ = color;
    ColorChanged();
}

void TControl::FontChanged() {
    if (QWidget* w = widget_of(this)) {
        w->setFont(qfont_of(*font_));
        QPalette p = w->palette();
        // The font's colour is that of a control the user can use: a disabled one keeps the
        // toolkit's grey, so it looks like what it is.
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            p.setColor(group, QPalette::WindowText, qcolor_of(font_->Color()));
            p.setColor(group, QPalette::Text, qcolor_of(font_->Color()));
            p.setColor(group, QPalette::ButtonText, qcolor_of(font_->Color()));
        }
        w->setPalette(p);
    }
    // The text may need a different amount of room in the new font.
    AdjustSize();
}

void TControl::ColorChanged() {
    QWidget* w = widget_of(this);
    if (!w)
        return;
    QPalette p = w->palette();
    const QColor c = qcolor_of(color_);
    if (ColorIsField()) {
        // A field that takes no typing is drawn in the dialog's face, not as a white box that
        // invites it.
        p.setColor(QPalette::Active, QPalette::Base, c);
        p.setColor(QPalette::Inactive, QPalette::Base, c);
        p.setColor(QPalette::Disabled, QPalette::Base, qcolor_of(clBtnFace));
    } else {
        // A control that takes its parent's colour draws on its parent, as on a themed desktop:
        // filling it would use the toolkit's button face (buttons and boxes fill with their
        // Button role), which shows as a grey strip on a white dialog. Only a colour of its
        // own fills the control's area, and then in exactly that colour.
        p.setColor(QPalette::Window, c);
        w->setBackgroundRole(QPalette::Window);
        w->setAutoFillBackground(c.alpha() != 0 && !parent_color_);
    }
    w->setPalette(p);
}

void TControl::SetCaption(const String& caption) {
    if (caption == caption_)
        return;
    caption_ = caption;
    // Runs before AdjustSize so that an automatic size is worked out from the new text.
    CaptionChanged();
    AdjustSize();
}

void TControl::SetHint(const String& hint) {
    hint_ = hint;
    if (QWidget* w = widget_of(this))
        w->setToolTip(show_hint_ ? qstr(hint_) : QString());
}

void TControl::SetShowHint(bool on) {
    show_hint_ = on;
    // Setting the same hint again refreshes the tooltip, which is empty while show_hint_ is off.
    SetHint(hint_);
}

void TControl::SetAutoSize(bool on) {
    auto_size_ = on;
    if (on)
        AdjustSize();
}

void TControl::SetCursor(TCursor cursor) {
    cursor_ = cursor;
    if (QWidget* w = widget_of(this))
        w->setCursor(QCursor(qt_cursor(cursor)));
}

void TControl::Invalidate() {
    // Only schedules a paint; Repaint and Update paint before they return.
    if (QWidget* w = client_of(this))
        w->update();
}

void TControl::Repaint() {
    if (QWidget* w = client_of(this))
        w->repaint();
}

void TControl::Update() {
    if (QWidget* w = client_of(this))
        w->repaint();
}

// The order of controls_ follows the stacking, with the last control on top. The tab order is a
// separate list and does not change.
void TControl::BringToFront() {
    if (QWidget* w = widget_of(this))
        w->raise();
    if (parent_) {
        std::erase(parent_->controls_, this);
        parent_->controls_.push_back(this);
    }
}

void TControl::SendToBack() {
    if (QWidget* w = widget_of(this))
        w->lower();
    if (parent_) {
        std::erase(parent_->controls_, this);
        parent_->controls_.insert(parent_->controls_.begin(), this);
    }
}

void TControl::Click() { fire(OnClick, this); }

// The kinds are those sent by the event filter: 0 press, 1 release, 2 move, 3 double-click, 4
// enter, 5 leave. OnDblClick, like enter and leave, gets no button or position.
void TControl::MouseEvent(int kind, TMouseButton button, TShiftState shift, int x, int y) {
    switch (kind) {
    case 0: fire(OnMouseDown, this, button, shift, x, y); break;
    case 1: fire(OnMouseUp, this, button, shift, x, y); break;
    case 2: fire(OnMouseMove, this, shift, x, y); break;
    case 3: fire(OnDblClick, this); break;
    case 4: fire(OnMouseEnter, this); break;
    case 5: fire(OnMouseLeave, this); break;
    default: break;
    }
}

// A number property given another kind of value matches no branch here and falls through to
// TComponent. The return value tells whether the property was taken.
bool TControl::SetLayoutProperty(const String& name, const TLayoutValue& v) {
    const bool is_num = v.kind == TLayoutValue::Number;
    if (name == u"Left" && is_num)
        SetLeft(v.as_int());
    else if (name == u"Top" && is_num)
        SetTop(v.as_int());
    else if (name == u"Width" && is_num)
        SetWidth(v.as_int());
    else if (name == u"Height" && is_num)
        SetHeight(v.as_int());
    else if (name == u"ClientWidth" && is_num)
        SetClientWidth(v.as_int());
    else if (name == u"ClientHeight" && is_num)
        SetClientHeight(v.as_int());
    else if (name == u"Visible")
        SetVisible(v.is_true());
    else if (name == u"Enabled")
        SetEnabled(v.is_true());
    else if ((name == u"Caption" || name == u"Text") && v.kind == TLayoutValue::Text)
        SetCaption(v.text);
    else if (name == u"Hint" && v.kind == TLayoutValue::Text)
        SetHint(v.text);
    else if (name == u"ShowHint")
        SetShowHint(v.is_true());
    else if (name == u"HelpContext" && is_num)
        SetHelpContext(v.as_int());
    else if (name == u"ParentShowHint")
        return true;
    else if (name == u"AutoSize")
        SetAutoSize(v.is_true());
    else if (name == u"ParentFont")
        SetParentFont(v.is_true());
    else if (name == u"ParentColor")
        SetParentColor(v.is_true());
    else if (name == u"Color") {
        TColor c = 0;
        if (is_num)
            c = static_cast<TColor>(v.number);
        else if (!color_from_name(v.text, c))
            return false;
        SetColor(c);
    } else if (name.rfind(u"Font.", 0) == 0) {
        // Passes the rest of the name to the font: "Font.Size" arrives there as "Size".
        return font_->SetLayoutProperty(name.substr(5), v);
    } else {
        return TComponent::SetLayoutProperty(name, v);
    }
    return true;
}

bool TControl::SetLayoutEvent(const String& name, const THandler& h) {
    if (name == u"OnClick")
        return bind_handler(OnClick, h);
    if (name == u"OnDblClick")
        return bind_handler(OnDblClick, h);
    if (name == u"OnMouseEnter")
        return bind_handler(OnMouseEnter, h);
    if (name == u"OnMouseLeave")
        return bind_handler(OnMouseLeave, h);
    if (name == u"OnMouseDown")
        return bind_handler(OnMouseDown, h);
    if (name == u"OnMouseUp")
        return bind_handler(OnMouseUp, h);
    if (name == u"OnMouseMove") {
        // The toolkit hands a move without a button held only to a widget that asks for
        // them all; a control that handles moves hears of every one.
        if (QWidget* w = client_of(this))
            w->setMouseTracking(true);
        return bind_handler(OnMouseMove, h);
    }
    if (name == u"OnResize")
        return bind_handler(OnResize, h);
    return TComponent::SetLayoutEvent(name, h);
}

// ---- TWinControl

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {
    // Handles go 0x1000, 0x1004, 0x1008 and so on. They are not reused when a control goes, so an
    // old handle finds nothing rather than a newer control.
    const std::uintptr_t id = next_handlE;
    next_handlE += 4;
    handle_ = reinterpret_cast<HWND>(id);
    handle_table()[id] = this;
}

TWinControl::~TWinControl() {
    handle_table().erase(reinterpret_cast<std::uintptr_t>(handle_));
    // Must be done here: the TControl destructor clears only the parent's controls_, not its tab
    // list.
    if (Parent())
        std::erase(Parent()->tab_list_, this);
    // Ends because each child erases itself from controls_ in its TControl destructor. The
    // children go while this control's lists and widget still exist.
    while (!controls_.empty())
        destroy_object(controls_.back());
}

TControl* TWinControl::Controls(int index) const {
    if (index < 0 || index >= ControlCount())
        throw Exception(u"Control index out of bounds (" + to_string16(index) + u")");
    return controls_[static_cast<size_t>(index)];
}

bool TWinControl::Focused() const {
    QWidget* w = widget_of(this);
    return w && w->hasFocus();
}

bool TWinControl::CanFocus() const { return Showing() && EffectiveEnabled(); }

// Throws when the control cannot take focus, so callers that are unsure test CanFocus first, as
// focus_window does. An inactive window is activated before its widget gets the focus.
void TWinControl::SetFocus() {
    if (!CanFocus())
        throw Exception(u"Cannot focus a disabled or invisible window");
    QWidget* w = widget_of(this);
    if (QWidget* top = w->window(); top && !top->isActiveWindow())
        top->activateWindow();
    w->setFocus(Qt::OtherFocusReason);
}

int TWinControl::TabOrder() const {
    if (!Parent())
        return -1;
    const auto& list = Parent()->tab_list_;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void TWinControl::SetTabOrder(int order) {
    TWinControl* p = Parent();
    if (!p)
        return;
    auto& list = p->tab_list_;
    std::erase(list, this);
    // Clamped after the control has left the list, so the largest position is the end. With A, B,
    // C, moving A to 9 leaves B, C, clamps to 2 and gives B, C, A.
    order = std::clamp(order, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + order, this);
    p->apply_tab_order();
}

void TWinControl::apply_tab_order() {
    QWidget* previous = nullptr;
    for (TWinControl* c : tab_list_) {
        QWidget* w = widget_of(c);
        if (!w)
            continue;
        // Links neighbours in pairs, A to B and then B to C. Qt can order only widgets of the same
        // window, so pairs that cross windows are passed over.
        if (previous && previous->window() == w->window())
            QWidget::setTabOrder(previous, w);
        previous = w;
    }
}

void TWinControl::SetTabStop(bool on) {
    tab_stop_ = on;
    if (QWidget* w = widget_of(this))
        if (w->focusPolicy() != Qt::NoFocus)
            w->setFocusPolicy(on ? Qt::StrongFocus : Qt::ClickFocus);
}

// Messages are ignored unless a derived class handles them.
void TWinControl::Dispatch(TMessage&) {}

// Children are offered the new font after this control has applied it. Those with a font of their
// own refuse it in ParentFontChanged, and windowed ones pass it further down.
void TWinControl::FontChanged() {
    TControl::FontChanged();
    for (TControl* c : controls_)
        c->ParentFontChanged(*Font());
}

void TWinControl::ColorChanged() {
    TControl::ColorChanged();
    for (TControl* c : controls_)
        c->ParentColorChanged(Color());
}

bool TWinControl::SetLayoutProperty(const String& name, const TLayoutValue& v) {
    if (name == u"TabOrder" && v.kind == TLayoutValue::Number)
        SetTabOrder(v.as_int());
    else if (name == u"TabStop")
        SetTabStop(v.is_true());
    else
        return TControl::SetLayoutProperty(name, v);
    return true;
}

bool TWinControl::SetLayoutEvent(const String& name, const THandler& h) {
    if (name == u"OnKeyDown")
        return bind_handler(OnKeyDown, h);
    if (name == u"OnKeyUp")
        return bind_handler(OnKeyUp, h);
    if (name == u"OnKeyPress")
        return bind_handler(OnKeyPress, h);
    if (name == u"OnEnter")
        return bind_handler(OnEnter, h);
    if (name == u"OnExit")
        return bind_handler(OnExit, h);
    return TControl::SetLayoutEvent(name, h);
}

// ---- the registry of live windows

TWinControl* find_handle(HWND handle) {
    // Unknown and outdated handles give null, which the functions below turn into false.
    auto it = handle_table().find(reinterpret_cast<std::uintptr_t>(handle));
    return it == handle_table().end() ? nullptr : it->second;
}

bool is_window(HWND handle) { return find_handle(handle) != nullptr; }

bool window_visible(HWND handle) {
    TWinControl* c = find_handle(handle);
    return c && c->Showing();
}

bool window_enabled(HWND handle) {
    TWinControl* c = find_handle(handle);
    return c && c->EffectiveEnabled();
}

HWND focus_handle() {
    // The focused widget may belong to a control without a handle, so the search climbs to the
    // nearest parent that has one.
    for (TControl* c = control_of_widget(QApplication::focusWidget()); c; c = c->Parent())
        if (HWND h = c->Handle())
            return h;
    return nullptr;
}

bool focus_window(HWND handle) {
    TWinControl* c = find_handle(handle);
    if (!c || !c->CanFocus())
        return false;
    c->SetFocus();
    return true;
}

bool window_rect(HWND handle, TRect& rect) {
    TWinControl* c = find_handle(handle);
    QWidget* w = widget_of(c);
    if (!w)
        return false;
    // Measures the inside of a window, without its frame, in screen coordinates. Right and bottom
    // are exclusive: an origin of 100, 50 and a size of 200 by 30 give 100, 50, 300, 80.
    const QPoint origin = w->isWindow() ? w->geometry().topLeft() : w->mapToGlobal(QPoint(0, 0));
    rect = {origin.x(), origin.y(), origin.x() + w->width(), origin.y() + w->height()};
    return true;
}
