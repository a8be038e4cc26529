/*
 * Puts Qt's push button, check box and radio button behind the toolkit's control classes. The
 * TButton, TCheckBox and TRadioButton constructors create the Qt widget, attach it through a
 * TWidgetHost and route its signal to Click inside guarded. The checked state lives in the Qt
 * widget alone, so a change made by code reaches Click by the same toggled signal as the user's.
 */
#include "platform/vcl/tbuttons.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

#include "platform/vcl/event_call.h"
#include "platform/vcl/qt_bridge.h"
#include "platform/vcl/tform.h"

// ---- TButton

TButton::TButton(TComponent* owner) : TWinControl(owner) {
    auto* button = new QPushButton;
    // In a dialog, Qt would otherwise make a focused button the default one; here only SetDefault
    // does.
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::StrongFocus);
    AttachHost(new TWidgetHost(this, button));
    QObject::connect(button, &QPushButton::clicked, host_, [this] { guarded([this] { Click(); }); });
    SetBounds(0, 0, 75, 25);
}

void TButton::SetCaption(const String& caption) {
    TWinControl::SetCaption(caption);
    static_cast<QPushButton*>(widget_of(this))->setText(qstr(caption));
}

void TButton::SetDefault(bool on) {
    default_ = on;
    static_cast<QPushButton*>(widget_of(this))->setDefault(on);
}

void TButton::Click() {
    // Taken before the form's result is set, so that object_alive can tell afterwards whether this
    // button still exists; the base Click must not run on a destroyed one.
    const std::uint64_t serial = Serial();
    if (modal_result_ != mrNone)
        if (TForm* form = ParentForm())
            form->SetModalResult(modal_result_);
    if (object_alive(this, serial))
        TWinControl::Click();
}

void TButton::Dispatch(TMessage& message) {
    if (message.Msg == BM_CLICK) {
        // Click is called directly, not through the widget, so Qt's own refusal of a disabled
        // button does not apply here.
        if (EffectiveEnabled())
            Click();
        return;
    }
    TWinControl::Dispatch(message);
}

bool TButton::SetLayoutProperty(const String& name, const TLayoutValue& v) {
    // A ModalResult that is not a number falls through to the base class; Kind, Layout, NumGlyphs
    // and Spacing are accepted without effect.
    if (name == u"Default")
        SetDefault(v.is_true());
    else if (name == u"Cancel")
        SetCancel(v.is_true());
    else if (name == u"WordWrap")
        SetWordWrap(v.is_true());
    else if (name == u"ModalResult" && v.kind == TLayoutValue::Number)
        SetModalResult(v.as_int());
    else if (name == u"Kind" || name == u"Layout" || name == u"NumGlyphs" || name == u"Spacing")
        return true;
    else
        return TWinControl::SetLayoutProperty(name, v);
    return true;
}

// ---- TBitBtn

TBitBtn::TBitBtn(TComponent* owner) : TButton(owner), glyph_(std::make_unique<TBitmap>()) {}
TBitBtn::~TBitBtn() = default;

// The icon is a copy of the bitmap's pixels, so later drawing on the glyph shows only after
// another call. The icon size follows the image, as Qt would shrink a larger one to the style's
// size.
void TBitBtn::GlyphChanged() {
    auto* button = static_cast<QPushButton*>(widget_of(this));
    if (glyph_->Empty()) {
        button->setIcon(QIcon());
        return;
    }
    const QImage& image = glyph_->Data()->image;
    button->setIcon(QIcon(QPixmap::fromImage(image)));
    button->setIconSize(image.size());
}

// ---- TCheckBox

TCheckBox::TCheckBox(TComponent* owner) : TWinControl(owner) {
    auto* box = new QCheckBox;
    box->setFocusPolicy(Qt::StrongFocus);
    AttachHost(new TWidgetHost(this, box));
    QObject::connect(box, &QCheckBox::toggled, host_, [this] { guarded([this] { Click(); }); });
    SetBounds(0, 0, 97, 17);
}

bool TCheckBox::Checked() const { return static_cast<QCheckBox*>(widget_of(this))->isChecked(); }

// Qt emits toggled only on a change, so setting the present state runs no Click.
void TCheckBox::SetChecked(bool on) { static_cast<QCheckBox*>(widget_of(this))->setChecked(on); }

void TCheckBox::CaptionChanged() { static_cast<QCheckBox*>(widget_of(this))->setText(qstr(caption_)); }

void TCheckBox::Dispatch(TMessage& message) {
    if (message.Msg == BM_CLICK) {
        if (EffectiveEnabled())
            SetChecked(!Checked());
        return;
    }
    TWinControl::Dispatch(message);
}

bool TCheckBox::SetLayoutProperty(const String& name, const TLayoutValue& v) {
    if (name == u"Checked")
        SetChecked(v.is_true());
    else if (name == u"State" || name == u"Alignment")
        return true;
    else
        return TWinControl::SetLayoutProperty(name, v);
    return true;
}

// ---- TRadioButton

TRadioButton::TRadioButton(TComponent* owner) : TWinControl(owner) {
    auto* button = new QRadioButton;
    button->setFocusPolicy(Qt::StrongFocus);
    AttachHost(new TWidgetHost(this, button));
    QObject::connect(button, &QRadioButton::toggled, host_, [this](bool on) {
        // Moving the check from one button to another emits toggled twice, false for the old and
        // true for the new; only the new one gets a Click.
        if (on)
            guarded([this] { Click(); });
    });
    SetBounds(0, 0, 113, 17);
}

bool TRadioButton::Checked() const { return static_cast<QRadioButton*>(widget_of(this))->isChecked(); }

void TRadioButton::SetChecked(bool on) { static_cast<QRadioButton*>(widget_of(this))->setChecked(on); }

void TRadioButton::CaptionChanged() { static_cast<QRadioButton*>(widget_of(this))->setText(qstr(caption_)); }

void TRadioButton::Dispatch(TMessage& message) {
    if (message.Msg == BM_CLICK) {
        // On a button already checked this changes nothing, so no Click follows.
        if (EffectiveEnabled())
            SetChecked(true);
        return;
    }
    TWinControl::Dispatch(message);
}

bool TRadioButton::SetLayoutProperty(const String& name, const TLayoutValue& v) {
    if (name == u"Checked")
        SetChecked(v.is_true());
    else if (name == u"Alignment")
        return true;
    else
        return TWinControl::SetLayoutProperty(name, v);
    return true;
}
