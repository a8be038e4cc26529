#pragma once

// Fonts, pens and brushes: the drawing attributes a control or a canvas carries. A font
// keeps Size, Height and PixelsPerInch consistent: a negative Height is the character
// height in pixels, and Size = -Height x 72 / PixelsPerInch, rounded.

#include "platform/vcl/tobject.h"

class TFont : public TObject {
public:
    TFont();
    String ClassName() const override { return u"TFont"; }

    const String& Name() const { return name_; }
    void SetName(const String& name);
    int Size() const;
    void SetSize(int points);
    int Height() const { return height_; }
    void SetHeight(int height);
    int PixelsPerInch() const { return pixels_per_inch_; }
    void SetPixelsPerInch(int ppi);
    TFontStyles Style() const { return style_; }
    void SetStyle(TFontStyles style);
    TColor Color() const { return color_; }
    void SetColor(TColor color);
    TFontPitch Pitch() const { return pitch_; }
    void SetPitch(TFontPitch pitch);
    int Charset() const { return charset_; }
    void SetCharset(int charset);
    // Tenths of a degree, counter-clockwise, as drawn text turns.
    int Orientation() const { return orientation_; }
    void SetOrientation(int tenths);
    // Takes every attribute of the other font, then reports one change.
    void Assign(const TFont& other);
    bool SameAs(const TFont& other) const;

    // Layout properties below "Font.": Name, Size, Height, Style, Color, Pitch, Charset.
    bool SetLayoutProperty(const String& name, const TLayoutValue& value);

    TNotifyEvent OnChange;

private:
    void changed();

    String name_ = u"Tahoma";
    int height_ = -11;
    int pixels_per_inch_ = 96;
    TFontStyles style_ = 0;
    TColor color_ = clWindowText;
    TFontPitch pitch_ = fpDefault;
    int charset_ = 1;
    int orientation_ = 0;
};

class TPen : public TObject {
public:
    String ClassName() const override { return u"TPen"; }
    TColor Color() const { return color_; }
    void SetColor(TColor color) {
        color_ = color;
        changed();
    }
    int Width() const { return width_; }
    void SetWidth(int width) {
        width_ = width < 0 ? 0 : width;
        changed();
    }
    TPenStyle Style() const { return style_; }
    void SetStyle(TPenStyle style) {
        style_ = style;
        changed();
    }
    TNotifyEvent OnChange;

private:
    void changed() {
        if (OnChange)
            OnChange(this);
    }
    TColor color_ = clBlack;
    int width_ = 1;
    TPenStyle style_ = psSolid;
};

class TBrush : public TObject {
public:
    String ClassName() const override { return u"TBrush"; }
    TColor Color() const { return color_; }
    void SetColor(TColor color) {
        color_ = color;
        changed();
    }
    TBrushStyle Style() const { return style_; }
    void SetStyle(TBrushStyle style) {
        style_ = style;
        changed();
    }
    TNotifyEvent OnChange;

private:
    void changed() {
        if (OnChange)
            OnChange(this);
    }
    TColor color_ = clWhite;
    TBrushStyle style_ = bsSolid;
};

// a x b / c rounded half away from zero, as the class library scales sizes.
int mul_div(int a, int b, int c);
// The colour of a name of the layouts ("clBtnFace", "clRed", "$00FFEEDD" as a number is read
// elsewhere); false for an unknown name.
bool color_from_name(const String& name, TColor& color);
