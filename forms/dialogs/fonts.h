#pragma once

// Fonts made to measure, and installed font names as the system spells them.

#include <memory>

#include "platform/vcl/tfont.h"

// A new font for the caller to keep: character set 1, the given size, pitch and (if any) name.
// A positive ppi sets the resolution the point size is converted at. style picks one look:
// 0 bold, 1 italic, 2 underline, 3 struck through, -1 the font's own, anything else plain.
std::unique_ptr<TFont> get_font(int size, TFontPitch pitch, const char16_t* name, int style, int ppi);

// The installed font of that name (letter case ignored), spelled as installed; empty when
// there is none. The font list is searched from its last entry to its first.
String get_ok_font_name(const char16_t* name);
// As get_ok_font_name; a font that is missing is replaced by its stand-in of the
// substitution tables when that one is installed. Empty when neither is.
String get_font_name(const char16_t* name);

// The substitution tables: each wanted font beside its replacement, the lists closed by an
// entry starting with "*".
extern const char16_t* const* missing_fonT;
extern const char16_t* const* replace_fonT;
