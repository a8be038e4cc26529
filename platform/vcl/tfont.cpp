/*
 * Keeps a font's attributes, tells its owner when they change, and fills them from layout values.
 * The pixel height is what is stored; the point size is computed from it and the resolution
 * through mul_div. Most setters drop an unchanged value and otherwise store it before calling
 * changed(), so an OnChange handler already sees the new state. Layout properties go through the
 * same setters and so notify in the same way.
 */
#include "platform/vcl/tfont.h"

#include <cmath>
#include <cstdlib>

int mul_div(int a, int b, int c) {
    if (c == 0)
        return -1;
    const long long p = static_cast<long long>(a) * b;
    const long long half = std::llabs(static_cast<long long>(c)) / 2;
    const bool negative = (p < 0) != (c < 0);
    // Adding half the divisor to the magnitudes before the truncating division rounds halves away
    // from zero; the sign returns afterwards. For -11 x 72 / 96 this is (792 + 48) / 96 = 8, so
    // -8.
    const long long q = (std::llabs(p) + half) / std::llabs(static_cast<long long>(c));
    return static_cast<int>(negative ? -q : q);
}

TFont::TFont() = default;

void TFont::SetName(const String& name) {
    // An empty name is ignored, so the font keeps the face it had.
    if (name.empty() || name == name_)
        return;
    name_ = name;
    changed();
}

// A height of -11 at 96 pixels per inch reads as size 8; a positive height gives a negative size.
int TFont::Size() const { return -mul_div(height_, 72, pixels_per_inch_); }

// Stores a negative height: 8 points at 96 pixels per inch become -11. The resolution must be set
// first, as it is used only at this moment.
void TFont::SetSize(int points) { SetHeight(-mul_div(points, pixels_per_inch_, 72)); }

void TFont::SetHeight(int height) {
    if (height == height_)
        return;
    height_ = height;
    changed();
}

// The height stays as it is, so Size() reads differently afterwards: -11 is size 8 at 96 but 4 at
// 192. No change is reported, and zero or negative values are ignored.
void TFont::SetPixelsPerInch(int ppi) {
    if (ppi > 0)
        pixels_per_inch_ = ppi;
}

void TFont::SetStyle(TFontStyles style) {
    if (style == style_)
        return;
    style_ = style;
    changed();
}

void TFont::SetColor(TColor color) {
    if (color == color_)
        return;
    color_ = color;
    changed();
}

void TFont::SetPitch(TFontPitch pitch) {
    if (pitch == pitch_)
        return;
    pitch_ = pitch;
    changed();
}

void TFont::SetCharset(int charset) { charset_ = charset; }

void TFont::SetOrientation(int tenths) {
    if (tenths == orientation_)
        return;
    orientation_ = tenths;
    changed();
}

// Writes the fields directly, because the setters would report each one separately. The report
// comes even if both fonts were equal, and OnChange itself is not taken over.
void TFont::Assign(const TFont& other) {
    if (&other == this)
        return;
    name_ = other.name_;
    height_ = other.height_;
    pixels_per_inch_ = other.pixels_per_inch_;
    style_ = other.style_;
    color_ = other.color_;
    pitch_ = other.pitch_;
    charset_ = other.charset_;
    orientation_ = other.orientation_;
    changed();
}

// Resolution and charset are left out, so fonts of equal pixel height can match although their
// Size() differs.
bool TFont::SameAs(const TFont& o) const {
    return name_ == o.name_ && height_ == o.height_ && style_ == o.style_ && color_ == o.color_ && pitch_ == o.pitch_ &&
           orientation_ == o.orientation_;
}

void TFont::changed() {
    if (OnChange)
        OnChange(this);
}

// Returns false for an unknown name or an unsuitable kind of value, leaving the font untouched.
bool TFont::SetLayoutProperty(const String& name, const TLayoutValue& v) {
    if (name == u"Name" && v.kind == TLayoutValue::Text) {
        SetName(v.text);
    } else if (name == u"Size" && v.kind == TLayoutValue::Number) {
        SetSize(v.as_int());
    } else if (name == u"Height" && v.kind == TLayoutValue::Number) {
        SetHeight(v.as_int());
    } else if (name == u"Color") {
        TColor c = 0;
        if (v.kind == TLayoutValue::Number)
            c = static_cast<TColor>(v.number);
        else if (!color_from_name(v.text, c))
            return false;
        SetColor(c);
    } else if (name == u"Style" && v.kind == TLayoutValue::Set) {
        // Collected aside, so an unknown item rejects the whole set before the font's style is
        // altered.
        TFontStyles s = 0;
        for (const String& item : v.items) {
            if (item == u"fsBold")
                s |= fsBold;
            else if (item == u"fsItalic")
                s |= fsItalic;
            else if (item == u"fsUnderline")
                s |= fsUnderline;
            else if (item == u"fsStrikeOut")
                s |= fsStrikeOut;
            else
                return false;
        }
        SetStyle(s);
    } else if (name == u"Pitch" && v.kind == TLayoutValue::Ident) {
        // Any other identifier falls back to fpDefault and still counts as accepted.
        SetPitch(v.text == u"fpFixed" ? fpFixed : v.text == u"fpVariable" ? fpVariable : fpDefault);
    } else if (name == u"Charset") {
        // A charset given as anything but a number becomes 1, the value a new font starts with.
        SetCharset(v.kind == TLayoutValue::Number ? v.as_int() : 1);
    } else {
        return false;
    }
    return true;
}

// Names must match exactly, including case; on failure the caller's colour is left as it was.
bool color_from_name(const String& name, TColor& color) {
    struct TEntry {
        const char16_t* name;
        TColor value;
    };
    static const TEntry table[] = {
        {u"clBlack", clBlack},
        {u"clMaroon", clMaroon},
        {u"clGreen", clGreen},
        {u"clOlive", clOlive},
        {u"clNavy", clNavy},
        {u"clPurple", clPurple},
        {u"clTeal", clTeal},
        {u"clGray", clGray},
        {u"clSilver", clSilver},
        {u"clRed", clRed},
        {u"clLime", clLime},
        {u"clYellow", clYellow},
        {u"clBlue", clBlue},
        {u"clFuchsia", clFuchsia},
        {u"clAqua", clAqua},
        {u"clWhite", clWhite},
        {u"clScrollBar", clScrollBar},
        {u"clBackground", clBackground},
        {u"clActiveCaption", clActiveCaption},
        {u"clInactiveCaption", clInactiveCaption},
        {u"clMenu", clMenu},
        {u"clWindow", clWindow},
        {u"clWindowFrame", clWindowFrame},
        {u"clMenuText", clMenuText},
        {u"clWindowText", clWindowText},
        {u"clCaptionText", clCaptionText},
        {u"clHighlight", clHighlight},
        {u"clHighlightText", clHighlightText},
        {u"clBtnFace", clBtnFace},
        {u"clBtnShadow", clBtnShadow},
        {u"clGrayText", clGrayText},
        {u"clBtnText", clBtnText},
        {u"clBtnHighlight", clBtnHighlight},
        {u"clInfoText", clInfoText},
        {u"clInfoBk", clInfoBk},
        {u"clNone", clNone},
        {u"clDefault", clDefault},
    };
    for (const TEntry& e : table)
        if (name == e.name) {
            color = e.value;
            return true;
        }
    return false;
}
