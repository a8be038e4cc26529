#pragma once

// Lets GoogleTest print wide texts and TStrings in failure messages.

#include <ostream>
#include <string>

#include "foundation/text/tstring.h"

std::string to_utf8(const std::u16string& text);
std::string to_utf8(const char16_t* text);

void PrintTo(const TString& s, std::ostream* os);

// UTF-8 bytes (a path: the checkout may lie below a folder named with any letter) as UTF-16.
std::u16string utf16_of(const std::string& utf8);

// The text of a TString, for comparisons in tests.
inline std::u16string str(const TString& s) { return s.Str_ptr() ? s.Str_ptr() : u""; }
