#pragma once

#include <cstddef>

// Number text: the integer and floating-point formatters behind TString's numeric operators,
// steered by process-wide settings, and the readers and validators of typed numbers.
// Nothing here follows the platform's locale.
//
// The formatters append to a buffer the caller sizes: room for the sign, the digits and their
// separators, and for floating point also the decimal point and |DECIMALS| decimals.

#include <cstdint>

class TString;

// Floating-point texts get |DECIMALS| decimals. When DECIMALS < 0, a value whose decimals
// are all zero is written without them and without the decimal symbol.
extern short DECIMALS;
// Groups floating-point texts while DECIMALS is not 0.
extern char16_t GROUPING_SYMBOL;
// Groups integer texts, and floating-point texts while DECIMALS is 0; 0 means no grouping.
extern char16_t GROUPING_SYMBOL_INT;
// The decimal point this system writes; readers take it as well as '.'.
extern char16_t DECIMAL_SYMBOL;
// The decimal symbol of the clean number text that str_float reads.
extern char16_t DECIMAL_SYMBOL_WTOF;
// What isamount removes from a money amount.
extern TString CURRENCY_SYMBOL;

// Appends the decimal text of v behind the text in dst, a buffer of `capacity` characters;
// returns the new length of dst.
int append(char16_t* dst, int capacity, long long v);
// Appends the text of x by the settings above. NaN, an infinity, or a value too large for
// the decimals asked for is written as "???".
void append(char16_t* dst, int capacity, double x);
template <std::size_t N> int append(char16_t (&dst)[N], long long v) { return append(dst, static_cast<int>(N), v); }
template <std::size_t N> int append(char16_t (&dst)[N], long v) {
    return append(dst, static_cast<int>(N), static_cast<long long>(v));
}
template <std::size_t N> int append(char16_t (&dst)[N], int v) {
    return append(dst, static_cast<int>(N), static_cast<long long>(v));
}
template <std::size_t N> void append(char16_t (&dst)[N], double x) { append(dst, static_cast<int>(N), x); }

// The text of the number alone in dst.
int str_copy(char16_t* dst, int capacity, long long v);
void str_copy(char16_t* dst, int capacity, double x);
template <std::size_t N> int str_copy(char16_t (&dst)[N], long long v) { return str_copy(dst, static_cast<int>(N), v); }
template <std::size_t N> int str_copy(char16_t (&dst)[N], long v) {
    return str_copy(dst, static_cast<int>(N), static_cast<long long>(v));
}
template <std::size_t N> int str_copy(char16_t (&dst)[N], int v) {
    return str_copy(dst, static_cast<int>(N), static_cast<long long>(v));
}
template <std::size_t N> void str_copy(char16_t (&dst)[N], double x) { str_copy(dst, static_cast<int>(N), x); }

// Right-aligns src so that it ends at position width - 1 of dst, behind what dst holds
// (less the blanks that end it); dst ends at position width. A src longer than the room is
// reported and cut to what fits.
void append_fieldR(char16_t* dst, const char16_t* src, int width);
void append_fieldR(char16_t* dst, int v, int width);
void append_fieldR(char16_t* dst, double x);
void copy_fieldR(char16_t* dst, int v, int width);
void copy_fieldR(char16_t* dst, double x);

// base multiplied by itself exp times; 1 when exp < 1.
int64_t power(int base, int exp);

bool is_decimal_symbol(char16_t c);
bool has_decimal_symbol(const char16_t* text);
// A typed floating-point number: digits, blanks and tabs anywhere, one decimal symbol and one
// sign anywhere; read up to the end or a carriage return. An empty text is valid.
bool valid_float(const char16_t* text);
// A money amount: the currency symbol (and then letters) removed, blanks trimmed, a number.
bool isamount(const char16_t* text);
