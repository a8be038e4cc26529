#include "platform/vcl/text_convert.h"

#include "platform/os/ascii_case.h"
#include "platform/os/utf.h"

// Texts cross into Qt as UTF-8 by the same rules as paths cross into the file system.
std::string to_utf8(std::u16string_view text) { return plat::os::to_utf8(text); }

String from_utf8(std::string_view bytes) { return plat::os::from_utf8(bytes); }

String to_string16(long long value) {
    const std::string s = std::to_string(value);
    return String(s.begin(), s.end());
}

bool same_text_ignoring_case(std::u16string_view a, std::u16string_view b) { return plat::os::same_ascii_nocase(a, b); }
