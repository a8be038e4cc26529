#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Paths and texts cross the layer as UTF-8 (what Linux file names are); the system above
// holds UTF-16. A lone surrogate becomes U+FFFD, and so does every malformed UTF-8 sequence:
// one U+FFFD for each maximal subpart (the longest start of a valid sequence, or one byte),
// so n bytes never give more than n units. This is the one UTF-8 decoder of the system.
namespace plat::os {

// Decodes n bytes into `out`, which has room for n units; the units written.
size_t decode_utf8(const char* bytes, size_t n, char16_t* out);

std::string to_utf8(std::u16string_view text);
std::string to_utf8(const char16_t* text); // null gives ""
std::u16string from_utf8(std::string_view bytes);

} // namespace plat::os

namespace plat::os {

// A file name as the user reads it in a message. Linux names are bytes, nearly always UTF-8,
// and those are shown as they are; a byte that is no part of valid UTF-8 is shown as \xHH, so
// the message still names that very file (caf\xE9.txt) where a replacement mark would name
// none and would stand for any byte alike.
std::u16string shown_name(std::string_view bytes);

} // namespace plat::os
