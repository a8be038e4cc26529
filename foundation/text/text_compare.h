#pragma once

// The one three-way comparison of texts and the two number readers it rests on.
//
// match codes:  0 first sorts before second   1 first sorts after second
//               2 first is a proper prefix     3 second is a proper prefix of first
//               4 equal
// match flags:  bit 0 (1) ASCII letters compare without case
//               bit 1 (2) never compare as numbers
//               exactly 4 compare the reduced forms (blanks, '.', '-' removed, upper-cased)
//
// Two texts that both look like numbers compare by value unless bit 1 is set, so "12"
// equals "12.0" and a search for "12.0" finds "x12". An 8-bit character takes part in a
// character comparison as its signed widening; a null text counts as empty.

namespace match_code {
inline constexpr short before = 0;
inline constexpr short after = 1;
inline constexpr short prefix = 2;  // the second text begins with the whole first and goes on
inline constexpr short extends = 3; // the other way round: the first goes on past the second
inline constexpr short equal = 4;
} // namespace match_code

namespace match_flag {
inline constexpr short no_case = 1;
inline constexpr short no_numbers = 2;
inline constexpr short reduced = 4;
} // namespace match_flag

// Instances exist for every pair of char16_t and char.
template <class A, class B> short match(const A* a, const B* b, short flags);

// True when the text is a number: digits, blanks and commas anywhere, a sign only first, at
// most one '.', at least one digit. Instances for char16_t and char.
template <class T> bool isnumeric(const T* text);

// The lenient reader of typed and stored numbers: skips blanks, commas, currency signs and
// letters, takes a '-' anywhere as the sign, reads at most 15 digits and one exponent digit.
// 0 for an empty text. Instances for char16_t and char.
template <class T> double str_float(const T* text);

// True when match gives 2 or 4: the needle is the whole text or a proper prefix of it.
template <class A, class B> bool match_found(const A* needle, const B* text, short flags) {
    const short code = match(needle, text, flags);
    return code == match_code::prefix || code == match_code::equal;
}

// The first position from `from` on (0-based) where the needle is found in the text of
// `length` characters; -1 when none.
template <class U> int find_text(const char16_t* text, int length, int from, const U* needle, short flags);

// 0-based position in list of the first entry that occurs in text (with at_start, only as
// its opening); a null or "" entry closes the list; -1 when no entry occurs.
int find_str(const char16_t* text, const char16_t* const* list, bool at_start, short flags);

// Index (0-based) of the first entry equal to the text, ASCII case ignored. With `end` 0 the
// list ends at a null or empty entry, else at the first entry that begins with `end`.
int index_string_list(const char16_t* text, const char16_t* const* list, char end);

// True when an entry before the first null or empty one equals the text, ASCII case ignored.
bool in_string_list(const char16_t* text, const char16_t* const* list);
