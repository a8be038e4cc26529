#pragma once

#include <string>
#include <string_view>

// Paths and texts cross the layer as UTF-8 (what Linux file names are); the system above
// holds UTF-16. A lone surrogate becomes U+FFFD, and so does every malformed UTF-8 sequence.
namespace plat::os {

std::string to_utf8(std::u16string_view text);
std::string to_utf8(const char16_t* text); // null gives ""
std::u16string from_utf8(std::string_view bytes);

} // namespace plat::os
