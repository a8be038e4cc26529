#pragma once

// Push buttons, picture buttons, check boxes and radio buttons. A button's click sets its
// form's ModalResult to the button's own (when that is not 0) before OnClick runs.

#include <memory>

#include "platform/vcl/tcontrol.h"
#include "platform/vcl/tgraphics.h"

class TButton : public TWinControl {
public:
    explicit TButton(TComponent* owner);
    String ClassName() const override { return u"TButton"; }

    void SetCaption(const String& caption) override;
    bool Default() const { return default_; }
    void SetDefault(bool on);
    bool Cancel() const { return cancel_; }
    void SetCancel(bool on) { cancel_ = on; }
    TModalResult ModalResult() const { return modal_result_; }
    void SetModalResult(TModalResult result) { modal_result_ = result; }
    bool WordWrap() const { return word_wrap_; }
    void SetWordWrap(bool on) { word_wrap_ = on; }
    void Click() override;
    void Dispatch(TMessage& message) override;

    bool SetLayoutProperty(const String& name, const TLayoutValue& value) override;

private:
    bool default_ = false;
    bool cancel_ = false;
    bool word_wrap_ = false;
    TModalResult modal_result_ = mrNone;
};

class TBitBtn : public TButton {
public:
    explicit TBitBtn(TComponent* owner);
    ~TBitBtn() override;
    String ClassName() const override { return u"TBitBtn"; }
    TBitmap* Glyph() { return glyph_.get(); }
    // Shows the glyph once it has been loaded or drawn.
    void GlyphChanged();

private:
    std::unique_ptr<TBitmap> glyph_;
};

class TCheckBox : public TWinControl {
public:
    explicit TCheckBox(TComponent* owner);
    String ClassName() const override { return u"TCheckBox"; }
    bool Checked() const;
    // A change fires OnClick, whether the user or the program makes it.
    void SetChecked(bool on);
    void Dispatch(TMessage& message) override;
    bool SetLayoutProperty(const String& name, const TLayoutValue& value) override;

protected:
    void CaptionChanged() override;
};

class TRadioButton : public TWinControl {
public:
    explicit TRadioButton(TComponent* owner);
    String ClassName() const override { return u"TRadioButton"; }
    bool Checked() const;
    // Checking one unchecks the others of the same parent; a change fires OnClick.
    void SetChecked(bool on);
    void Dispatch(TMessage& message) override;
    bool SetLayoutProperty(const String& name, const TLayoutValue& value) override;

protected:
    void CaptionChanged() override;
};
