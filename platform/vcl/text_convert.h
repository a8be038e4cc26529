#pragma once

// Small text helpers of the layer that need no toolkit.

#include <string>
#include <string_view>

#include "platform/vcl/vcl_types.h"

std::string to_utf8(std::u16string_view text);
String from_utf8(std::string_view bytes);
String to_string16(long long value);
// ASCII letters compared without case; everything else exactly.
bool same_text_ignoring_case(std::u16string_view a, std::u16string_view b);
