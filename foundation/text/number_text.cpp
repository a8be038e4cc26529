/*
 * Formats integers and floating-point values into character buffers, right-aligns them in
 * fixed-width fields, and reads or checks typed numbers. Both number formatters get their integer
 * digits from integer_text and hand the finished text to the bounded append; the field functions
 * format into a local buffer first. The readers and the amount check rest on str_float and
 * isnumeric. The settings defined first are shared by the whole process, so a change to one
 * affects later calls everywhere.
 */
#include "foundation/text/number_text.h"

#include <cmath>

#include "foundation/diag/debug_msg.h"
#include "foundation/text/text_compare.h"
#include "foundation/text/tstring.h"
#include "platform/os/state_resets.h"

// At -1 there is one decimal, dropped when it is zero: 2.5 gives "2.5" and 2.0 gives "2".
short DECIMALS = -1;
char16_t GROUPING_SYMBOL = u',';
char16_t GROUPING_SYMBOL_INT = 0;
char16_t DECIMAL_SYMBOL = u'.';
char16_t DECIMAL_SYMBOL_WTOF = u'.';
TString CURRENCY_SYMBOL(u"$");
// Must stay below the settings: objects in one source file are initialised in order, so
// CURRENCY_SYMBOL is constructed before it is passed here.
[[maybe_unused]] const bool state_reset = plat::os::keep_initial(DECIMALS, GROUPING_SYMBOL, GROUPING_SYMBOL_INT,
                                                                 DECIMAL_SYMBOL, DECIMAL_SYMBOL_WTOF, CURRENCY_SYMBOL);

namespace {

// The longest integer text: 20 digits, 6 grouping symbols, the sign and the NUL.
constexpr int integer_room = 32;

// Writes the digits of `magnitude` into `text`, a grouping symbol (unless 0) between every
// three from the right, a '-' in front when asked. Returns the length.
int integer_text(char16_t* text, unsigned long long magnitude, bool negative, char16_t grouping) {
    char16_t reversed[integer_room];
    int n = 0;
    int digits = 0;
    do {
        // Tested before a digit is stored, so a symbol never ends up in front of the number:
        // 123456 gives "123,456".
        if (grouping && digits > 0 && digits % 3 == 0)
            reversed[n++] = grouping;
        reversed[n++] = static_cast<char16_t>(u'0' + magnitude % 10);
        ++digits;
        magnitude /= 10;
    } while (magnitude);
    if (negative)
        reversed[n++] = u'-';
    for (int i = 0; i < n; ++i)
        text[i] = reversed[n - 1 - i];
    text[n] = 0;
    return n;
}

} // namespace

// ---------------------------------------------------------------- integers

int append(char16_t* dst, int capacity, long long v) {
    // Negating in unsigned arithmetic gives the lowest long long its magnitude of 2^63, where a
    // signed negation would overflow.
    const unsigned long long magnitude =
        v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    char16_t text[integer_room];
    integer_text(text, magnitude, v < 0, GROUPING_SYMBOL_INT);
    return ::append(dst, capacity, static_cast<const char16_t*>(text));
}

int str_copy(char16_t* dst, int capacity, long long v) {
    dst[0] = 0;
    return append(dst, capacity, v);
}

// ---------------------------------------------------------------- floating point

void append(char16_t* dst, int capacity, double x) {
    const int n = DECIMALS < 0 ? -DECIMALS : DECIMALS;
    // Beyond 18 decimals, or where the scaled value leaves the 64-bit range, there is no
    // true text to give; a made-up number would be worse than an obvious placeholder.
    constexpr double limit = 9223372036854775808.0; // 2^63
    const double scale = static_cast<double>(power(10, n));
    const bool negative = x < 0;
    const double magnitude = negative ? -x : x;
    // The half rounds at the last decimal and may carry into the whole part: 2.96 with one decimal
    // gives 30.1, so whole becomes 3.
    const double scaled = magnitude * scale + 0.5;
    // Must come before the cast below, which is undefined for a value outside the long long range.
    // Up to 18 decimals, power(10, n) has not wrapped.
    if (n > 18 || !std::isfinite(magnitude) || !(scaled < limit)) {
        ::append(dst, capacity, u"???");
        return;
    }
    const long long whole = static_cast<long long>(scaled) / power(10, n);
    char16_t text[integer_room];
    integer_text(text, static_cast<unsigned long long>(whole), negative,
                 DECIMALS != 0 ? GROUPING_SYMBOL : GROUPING_SYMBOL_INT);
    ::append(dst, capacity, static_cast<const char16_t*>(text));
    if (n == 0)
        return;

    // Carries the same rounding as scaled: 2.96 leaves 2.96 - 3 + 0.05, about 0.01, and so the
    // decimal 0.
    double fraction = magnitude - static_cast<double>(whole) + 0.5 / scale;
    if (fraction >= 1.0)
        fraction = 0.9999999;
    char16_t decimals[24];
    decimals[0] = DECIMAL_SYMBOL;
    bool all_zero = true;
    for (int i = 1; i <= n; ++i) {
        fraction *= 10;
        int digit = static_cast<int>(fraction);
        // Floating-point error can push the remainder slightly out of range; the clamp keeps the
        // result a digit character.
        digit = digit < 0 ? 0 : digit > 9 ? 9 : digit;
        fraction -= digit;
        decimals[i] = static_cast<char16_t>(u'0' + digit);
        all_zero = all_zero && digit == 0;
    }
    decimals[n + 1] = 0;
    if (DECIMALS < 0 && all_zero)
        return;
    ::append(dst, capacity, static_cast<const char16_t*>(decimals));
}

void str_copy(char16_t* dst, int capacity, double x) {
    dst[0] = 0;
    append(dst, capacity, x);
}

// ---------------------------------------------------------------- right-aligned fields

void append_fieldR(char16_t* dst, const char16_t* src, int width) {
    // A negative width would write before the buffer.
    if (width < 0)
        width = 0;
    const int length = str_len(dst);
    int used = length;
    // A dst that already fills the width gives its closing blanks back as room: "ab" with four
    // blanks, width 6 and src "12" becomes "ab", two blanks, "12".
    if (length >= width) {
        used = width;
        while (used > 0 && dst[used - 1] == u' ')
            --used;
    }
    const int room = width - used;
    int n = str_len(src);
    if (n > room) {
        debug_msg(u"String will not fit into field", 1);
        n = room;
    }
    const int start = width - n;
    for (int i = used; i < start; ++i)
        dst[i] = u' ';
    for (int i = 0; i < n; ++i)
        dst[start + i] = src[i];
    // dst needs width + 1 characters; whatever it held beyond the width is cut off here.
    dst[width] = 0;
}

void append_fieldR(char16_t* dst, int v, int width) {
    char16_t text[integer_room] = {};
    append(text, static_cast<long long>(v));
    append_fieldR(dst, text, width);
}

void append_fieldR(char16_t* dst, double x) {
    char16_t text[64] = {};
    append(text, x);
    append_fieldR(dst, text, 17);
}

void copy_fieldR(char16_t* dst, int v, int width) {
    dst[0] = 0;
    append_fieldR(dst, v, width);
}

void copy_fieldR(char16_t* dst, double x) {
    dst[0] = 0;
    append_fieldR(dst, x);
}

int64_t power(int base, int exp) {
    // Wraps like the machine's multiplication instead of overflowing into undefined results.
    uint64_t result = 1;
    // Widening through int64_t keeps the sign in the bit pattern, so power(-2, 3) comes back as
    // -8.
    for (int i = 0; i < exp; ++i)
        result *= static_cast<uint64_t>(static_cast<int64_t>(base));
    return static_cast<int64_t>(result);
}

// ---------------------------------------------------------------- reading numbers

double TString::Get_num() const { return str_float(text_); }

int TString::GetInt() const {
    if (!text_)
        return 0;
    // Length alone decides here, before any reading: "12345678" gives 9999999.
    if (length_ > 7)
        return 9999999;
    const double v = str_float(text_);
    // Seven characters can still say "9E9"; beyond the int range the long-text answer holds.
    if (v >= 2147483648.0)
        return 9999999;
    // The bound is one below the lowest int because the cast drops the fraction: -2147483648.5
    // still fits.
    if (v <= -2147483649.0)
        return -9999999;
    return static_cast<int>(v);
}

// Follows the current setting, and str_float with it: "1,5" reads as 1.5 while DECIMAL_SYMBOL is
// ',', but as 15 while it is '.', because the comma is then skipped.
bool is_decimal_symbol(char16_t c) { return c == u'.' || c == DECIMAL_SYMBOL; }

bool has_decimal_symbol(const char16_t* text) {
    for (int i = 0; text && text[i]; ++i)
        if (is_decimal_symbol(text[i]))
            return true;
    return false;
}

bool valid_float(const char16_t* text) {
    bool point = false;
    bool sign = false;
    for (int i = 0; text && text[i] && text[i] != u'\r'; ++i) {
        const char16_t c = text[i];
        if ((c >= u'0' && c <= u'9') || c == u' ' || c == u'\t')
            continue;
        // A second decimal symbol matches neither this test nor the sign test and ends in the
        // refusal, as in "1.2.3".
        if (is_decimal_symbol(c) && !point)
            point = true;
        else if ((c == u'+' || c == u'-') && !sign)
            sign = true;
        else
            return false;
    }
    return true;
}

bool isamount(const char16_t* text) {
    if (!text || !text[0])
        return true;
    TString amount(text);
    // Letters go only when no symbol is set or Takeout gives 0 or more; otherwise they stay and
    // make isnumeric fail.
    const bool drop_letters = CURRENCY_SYMBOL.IsEmpty() || amount.Takeout(CURRENCY_SYMBOL.Str_ptr(), 0) >= 0;
    if (drop_letters)
        amount.RemoveAlpha();
    amount.TrimBlanks();
    return isnumeric(amount.Str_ptr());
}
