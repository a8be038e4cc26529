#pragma once

// Fonts made to measure, and installed font names as the system spells them.

#include <memory>

#include "platform/vcl/tfont.h"

// A font that the caller owns: character set 1, pixels per inch when ppi is positive (it
// governs the conversion of the point size), the name when given, the size and pitch, and
// one style: -1 the default style, 0 bold, 1 italic, 2 underline, 3 strike-out, any other
// value none.
std::unique_ptr<TFont> get_font(int size, TFontPitch pitch, const char16_t* name, int style, int ppi);

// The installed font of that name (letter case ignored), spelled as installed; empty when
// there is none. The font list is searched from its last entry to its first.
String get_ok_font_name(const char16_t* name);
// As get_ok_font_name; a font that is missing is replaced by its stand-in of the
// substitution tables when that one is installed. Empty when neither is.
String get_font_name(const char16_t* name);

// The substitution tables: a font that may be missing and the font to use instead, side by
// side, each list ended by an entry that begins with "*".
extern const char16_t* const* missing_fonT;
extern const char16_t* const* replace_fonT;
