/*
 * Converts between UTF-16 and UTF-8 through the platform layer and prints a TString in quotes,
 * with a null text as empty.
 */
#include "tests/support/text_printers.h"

#include "platform/os/utf.h"

std::string to_utf8(const std::u16string& text) { return plat::os::to_utf8(text); }

std::string to_utf8(const char16_t* text) { return to_utf8(std::u16string(text ? text : u"")); }

std::u16string utf16_of(const std::string& utf8) { return plat::os::from_utf8(utf8); }

void PrintTo(const TString& s, std::ostream* os) { *os << '"' << to_utf8(s.Str_ptr()) << '"'; }
