/*
 * Turns bytes and integers into hexadecimal digits of a TString and reads such digits back. The
 * writers split a value into 4-bit halves and put each through hex_char. The two readers take one
 * digit at a time through digit_at, which adds a bounds check to char_hex. After a success they
 * leave pos on the last digit read, so the caller must step once more to pass it.
 */
#include "foundation/text/hex.h"

#include "foundation/text/tstring.h"

namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The value of the digit at pos (low 8 bits of the character), or -1. Positions outside the
// text read as no digit rather than touching memory beyond it.
int digit_at(const TString& s, int pos) {
    if (pos < 0 || pos >= s.Length())
        return -1;
    const int v = char_hex(static_cast<char>(s.Str_ptr()[pos] & 0xFF), true);
    return v < 16 ? v : -1;
}

} // namespace

int char_hex(char c, bool any_case) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (any_case)
        c = lower(c);
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return 63;
}

bool is_hex(char c) {
    const char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    return (c >= '0' && c <= '9') || (upper >= 'A' && upper <= 'F');
}

char hex_char(unsigned char v) { return v < 16 ? "0123456789abcdef"[v] : '?'; }

void append_hex(TString& s, unsigned char byte) {
    s << static_cast<char16_t>(hex_char(byte >> 4)) << static_cast<char16_t>(hex_char(byte & 0x0F));
}

void insert_hex(TString& s, unsigned char byte, int pos) {
    // The closing 0 makes the pair one text, so a single InsertAt keeps the digits in order.
    const char16_t digits[] = {static_cast<char16_t>(hex_char(byte >> 4)), static_cast<char16_t>(hex_char(byte & 0x0F)),
                               0};
    s.InsertAt(digits, pos);
}

void append_hexw(TString& s, unsigned int v) {
    // 0x12345 leaves 0x12 here, which hex_char turns into '?', so the result is "?345".
    s << static_cast<char16_t>(hex_char(static_cast<unsigned char>(v >> 12)));
    s << static_cast<char16_t>(hex_char((v >> 8) & 0x0F));
    s << static_cast<char16_t>(hex_char((v >> 4) & 0x0F));
    s << static_cast<char16_t>(hex_char(v & 0x0F));
}

void append_hex_int(TString& s, long long v) {
    // Shifting the bit pattern, so that even a negative value runs out of bytes.
    auto rest = static_cast<unsigned long long>(v);
    const int start = s.Length();
    do {
        const auto byte = static_cast<unsigned char>(rest & 0xFF);
        // Low digit first, since each insertion at start pushes the earlier ones right: 0x1A2
        // gives "a2", then "01a2".
        s.InsertAt(static_cast<char16_t>(hex_char(byte & 0x0F)), start);
        s.InsertAt(static_cast<char16_t>(hex_char(byte >> 4)), start);
        rest >>= 8;
    } while (rest);
}

// The failure codes are also possible bytes: "31" gives 49 too, so only an unmoved pos tells a
// failure.
int str_hex2(TString& s, int& pos) {
    const int high = digit_at(s, pos);
    if (high < 0)
        return '1';
    const int low = digit_at(s, pos + 1);
    if (low < 0)
        return '2';
    ++pos;
    return high * 16 + low;
}

int str_hex4(TString& s, int& pos) {
    int value = 0;
    for (int i = 0; i < 4; ++i) {
        const int digit = digit_at(s, pos + i);
        if (digit < 0)
            return 63;
        value = value * 16 + digit;
    }
    pos += 3;
    return value;
}
