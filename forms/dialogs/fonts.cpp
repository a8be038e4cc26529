/*
 * Builds fonts to order and finds installed font names without regard to letter case.
 * get_font_name tries the wanted name first and then walks the two substitution tables in step,
 * where entry i of one belongs to entry i of the other.
 */
#include "forms/dialogs/fonts.h"

#include <vector>

#include "foundation/text/char_utils.h"
#include "platform/os/state_resets.h"
#include "platform/vcl/tscreen.h"

namespace {

const char16_t* const no_substituteS[] = {u"*"};

bool same_name(const String& a, const char16_t* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (tolower(a[i]) != tolower(b[i]))
            return false;
    // Both names must end together, so "Arial" does not match "Arial Black".
    return i == a.size() && !b[i];
}

} // namespace

// Both tables start as just the closing "*", which means no substitutions.
const char16_t* const* missing_fonT = no_substituteS;
const char16_t* const* replace_fonT = no_substituteS;
[[maybe_unused]] const bool tables_reset = plat::os::keep_initial(missing_fonT, replace_fonT);

std::unique_ptr<TFont> get_font(int size, TFontPitch pitch, const char16_t* name, int style, int ppi) {
    auto font = std::make_unique<TFont>();
    font->SetCharset(1);
    // The resolution is set before the size because the size is converted at it.
    if (ppi > 0)
        font->SetPixelsPerInch(ppi);
    if (name)
        font->SetName(name);
    font->SetSize(size);
    font->SetPitch(pitch);
    switch (style) {
    case -1: break;
    case 0: font->SetStyle(fsBold); break;
    case 1: font->SetStyle(fsItalic); break;
    case 2: font->SetStyle(fsUnderline); break;
    case 3: font->SetStyle(fsStrikeOut); break;
    default: font->SetStyle(0); break;
    }
    return font;
}

String get_ok_font_name(const char16_t* name) {
    if (!name || !Screen)
        return String();
    const std::vector<String> fonts = Screen->Fonts();
    for (auto it = fonts.rbegin(); it != fonts.rend(); ++it)
        if (same_name(*it, name))
            return *it;
    return String();
}

String get_font_name(const char16_t* name) {
    String found = get_ok_font_name(name);
    if (!found.empty() || !name)
        return found;
    for (int i = 0; missing_fonT[i] && missing_fonT[i][0] != u'*'; ++i)
        if (same_name(String(missing_fonT[i]), name))
            return get_ok_font_name(replace_fonT[i]);
    return String();
}
