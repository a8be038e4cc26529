#pragma once

// Hexadecimal digits of wide characters as the engine reads and writes them, over the
// foundation's hex helpers. Those test the low 8 bits of a character, so a code above 127
// is turned away here first: its low byte must not pass for a digit.

#include "foundation/text/hex.h"

inline int hex_digit_value(char16_t c) {
    if (c >= 128 || !is_hex(static_cast<char>(c)))
        return -1;
    return char_hex(static_cast<char>(c), true);
}

inline char16_t lower_hex_digit(unsigned v) {
    return static_cast<char16_t>(hex_char(static_cast<unsigned char>(v & 15)));
}
