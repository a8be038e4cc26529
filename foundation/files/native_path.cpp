/*
 * Converts between the program's wide texts and the UTF-8 strings of the platform layer; the two
 * appenders add to the caller's text and return it, so calls can be chained.
 */
#include "foundation/files/native_path.h"

#include "foundation/text/tstring.h"
#include "platform/os/utf.h"

std::string native_path(const char16_t* path) { return plat::os::to_utf8(path); }

std::string native_path(const TString& path) { return plat::os::to_utf8(path.Str_ptr()); }

TString& append_native(TString& out, const std::string& text) {
    std::u16string wide = plat::os::from_utf8(text);
    out << wide.c_str();
    return out;
}

TString& append_shown(TString& out, const std::string& name) {
    const std::u16string shown = plat::os::shown_name(name);
    out << shown.c_str();
    return out;
}
