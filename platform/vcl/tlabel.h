#pragma once

// A label: text without a window. With ShowAccelChar a single "&" marks the accelerator
// (it is not shown) and "&&" shows one "&". An auto-sized label takes the size of its
// text; a right-justified one keeps its right edge when the text changes.

#include "platform/vcl/tcontrol.h"

class TLabel : public TGraphicControl {
public:
    explicit TLabel(TComponent* owner);
    String ClassName() const override { return u"TLabel"; }

    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment alignment);
    TTextLayout Layout() const { return layout_; }
    void SetLayout(TTextLayout layout);
    bool WordWrap() const { return word_wrap_; }
    void SetWordWrap(bool on);
    bool ShowAccelChar() const { return show_accel_char_; }
    void SetShowAccelChar(bool on);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool on);
    TWinControl* FocusControl() const { return focus_control_; }
    void SetFocusControl(TWinControl* control) { focus_control_ = control; }
    // The text as shown: accelerator marks resolved.
    String DisplayText() const;

    bool SetLayoutProperty(const String& name, const TLayoutValue& value) override;

protected:
    void CaptionChanged() override;
    void AdjustSize() override;
    void ColorChanged() override;

private:
    void apply();
    int block_height(int lines, int line_height) const;

    TAlignment alignment_ = TAlignment::taLeftJustify;
    TTextLayout layout_ = tlTop;
    bool word_wrap_ = false;
    bool show_accel_char_ = true;
    bool transparent_ = false;
    TWinControl* focus_control_ = nullptr;
};

// The text a caption shows: with accelerators on, "&&" becomes "&" and a single "&" goes.
String strip_accelerators(const String& caption);
