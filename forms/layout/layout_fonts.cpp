// What kind of item a page driver has, and the font commands it applies to the canvas:
// "FONT_NAME", "FONT", "BOLD", "ITALIC", "UNDERLINE" and "COLOR".

#include "forms/dialogs/fonts.h"
#include "forms/layout/layout_render.h"
#include "forms/layout/wtext1.h"

namespace {

void set_font_name(TFont& font, const TString& args) {
    if (args == u"DEFAULT") {
        if (!default_fonT.IsEmpty()) {
            font.SetName(String(default_fonT.Str_ptr()));
            font.SetPitch(default_pitcH);
            default_fonT = u"";
        }
        return;
    }
    if (default_fonT.IsEmpty()) {
        default_fonT = font.Name().c_str();
        default_pitcH = font.Pitch();
    }
    font.SetPitch(fpDefault);
    // The installed font of that name, else the stand-in for a font known to be missing.
    const String name = get_font_name(args.Str_ptr());
    if (!name.empty())
        font.SetName(name);
}

void set_style(TFont& font, const TString& args, TFontStyles style) {
    font.SetStyle(args == u"T" ? font.Style() | style : 0);
}

void apply_font_command(TFont& font, const TString& name, const TString& args) {
    if (name == u"FONT_NAME")
        set_font_name(font, args);
    else if (name == u"FONT")
        font.SetSize(font.Size() + static_cast<int>(args.Get_num()));
    else if (name == u"BOLD")
        set_style(font, args, fsBold);
    else if (name == u"ITALIC")
        set_style(font, args, fsItalic);
    else if (name == u"UNDERLINE")
        set_style(font, args, fsUnderline);
    else if (name == u"COLOR")
        font.SetColor(static_cast<TColor>(static_cast<int>(args.Get_num())));
}

bool is_font_command(const TString& name) {
    return name == u"FONT_NAME" || name == u"FONT" || name == u"BOLD" || name == u"ITALIC" || name == u"UNDERLINE" ||
           name == u"COLOR";
}

} // namespace

char16_t TWtext1::IsCommand(TCanvas* canvas) {
    TString name, args;
    if (!IsCommand(&name, &args) || name.Contains(u"PAGE") || name.Contains(u"SQUARE"))
        return u'T';
    if (name == u"BOX" || name == u"GRID")
        return u'B';
    if (name == u"ENDBOX")
        return u'b';
    if (!is_font_command(name))
        return u'X';
    if (canvas)
        apply_font_command(*canvas->Font(), name, args);
    return u'F';
}
