/*
 * Compares two texts, recognises and reads numbers, and searches texts and lists on top of that
 * comparison. match settles empty texts first, then picks one of three ways: reduced copies,
 * numeric values, or character by character. The searches call match or match_found, so its rules
 * for numbers and letter case apply to them as well. str_float takes its decimal symbol from the
 * settings in number_text, so results can change with them.
 */
#include "foundation/text/text_compare.h"

#include <charconv>
#include <type_traits>

#include "foundation/text/number_text.h"
#include "foundation/text/tstring.h"

namespace {

// A character as it takes part in a comparison: 8-bit ones signed-widened.
template <class T> char16_t unit(T c) {
    if constexpr (std::is_same_v<T, char>)
        return text_detail::signed_widen(c);
    else
        return static_cast<char16_t>(c);
}

char16_t fold(char16_t c, short flags) {
    if ((flags & match_flag::no_case) && c >= u'A' && c <= u'Z')
        return static_cast<char16_t>(c + (u'a' - u'A'));
    return c;
}

bool digit(char16_t c) { return c >= u'0' && c <= u'9'; }

template <class A, class B> short compare_units(const A* a, const B* b, short flags) {
    for (int i = 0;; ++i) {
        const char16_t x = fold(unit(a[i]), flags);
        const char16_t y = fold(unit(b[i]), flags);
        // The ends are tested before the characters are compared; otherwise the NUL would count as
        // a smaller character, and "ab" against "abc" would give before instead of prefix. It also
        // stops the loop at the shorter text.
        if (!x && !y)
            return match_code::equal;
        if (!x)
            return match_code::prefix;
        if (!y)
            return match_code::extends;
        if (x != y)
            return x < y ? match_code::before : match_code::after;
    }
}

// Never answers extends: "123" against "12" gives after, although the character comparison would
// give extends.
template <class A, class B> short compare_values(const A* a, const B* b) {
    const double x = str_float(a);
    const double y = str_float(b);
    if (x == y)
        return match_code::equal;
    const int length_a = str_len(a);
    const int extra = str_len(b) - length_a;
    if (extra > 0) {
        // "12" is a prefix of "123": 12 shifted by the extra digits plus "3" gives 123.
        double shifted = x;
        for (int i = 0; i < extra; ++i)
            shifted *= 10;
        if (shifted + str_float(b + length_a) == y)
            return match_code::prefix;
    }
    return x > y ? match_code::after : match_code::before;
}

} // namespace

template <class A, class B> short match(const A* a, const B* b, short flags) {
    const bool a_empty = !a || !a[0];
    const bool b_empty = !b || !b[0];
    if (a_empty && b_empty)
        return match_code::equal;
    // An empty needle therefore gives before, not prefix, and match_found does not find it in a
    // text that has characters.
    if (a_empty)
        return match_code::before;
    if (b_empty)
        return match_code::after;
    // Compared as a whole value, not as a bit: flags of 5 take the ordinary path with no_case set.
    // The reduction works on copies, so the caller's texts stay as they are.
    if (flags == match_flag::reduced) {
        TString x(a), y(b);
        x.Important();
        y.Important();
        return compare_units(x.Str_ptr(), y.Str_ptr(), 0);
    }
    // Both sides must be numbers: "12" against "12a" goes on to the character comparison and gives
    // prefix.
    if (!(flags & match_flag::no_numbers) && isnumeric(a) && isnumeric(b))
        return compare_values(a, b);
    return compare_units(a, b, flags);
}

template <class T> bool isnumeric(const T* text) {
    if (!text || !text[0])
        return false;
    bool any_digit = false;
    int points = 0;
    for (int i = 0; text[i]; ++i) {
        const char16_t c = unit(text[i]);
        if (digit(c))
            any_digit = true;
        else if (c == u'+' || c == u'-') {
            // The sign must be the very first character, so a blank before it, as in " -5", makes
            // the text no number.
            if (i != 0)
                return false;
        } else if (c == u'.') {
            if (++points > 1)
                return false;
        } else if (c != u' ' && c != u',')
            return false;
    }
    return any_digit;
}

template <class T> double str_float(const T* text) {
    if (!text || !text[0])
        return 0;
    // The clean number text: at most 17 characters, of which 15 digits, signs and exponent.
    char clean[18];
    int collected = 0;
    int counted = 0;
    bool negative = false;
    bool exponent = false;
    for (int i = 0; text[i]; ++i) {
        const char16_t c = unit(text[i]);
        const char16_t next = unit(text[i + 1]);
        // The sign is kept apart from the collected text, so a trailing one works too: "12-" gives
        // -12.
        if (c == u'-') {
            negative = true;
            continue;
        }
        bool stop_after = false;
        if (digit(c)) {
            clean[collected++] = static_cast<char>(c);
            ++counted;
            // The first digit after the exponent mark ends the reading: "1e25" reads as 1e2, which
            // is 100.
            stop_after = exponent;
        } else if (c == u'+' && digit(next)) {
            clean[collected++] = '+';
            // Only a digit right after the letter makes it an exponent; in "5 each" it is skipped
            // and the result is 5.
            ++counted;
        } else if ((c == u'E' || c == u'e') && digit(next) && !exponent) {
            clean[collected++] = 'e';
            ++counted;
            exponent = true;
        } else if (is_decimal_symbol(c)) {
            // The reader below takes '.' as its decimal point, whatever the settings say.
            clean[collected++] = '.';
        } else {
            continue;
        }
        // Decimal points are not counted, so the second limit is what keeps a text full of them
        // inside clean.
        if (stop_after || counted >= 15 || collected >= 17)
            break;
    }
    // Read as far as the collected text makes a number ("1.2.3" reads as 1.2).
    const char* first = clean;
    const char* last = clean + collected;
    // from_chars accepts no leading '+' and would fail on it.
    if (first < last && *first == '+')
        ++first;
    double value = 0;
    // Text without digits, such as "abc", collects nothing, fails here and gives 0.
    if (std::from_chars(first, last, value, std::chars_format::general).ec != std::errc())
        value = 0;
    return negative ? -value : value;
}

template <class U> int find_text(const char16_t* text, int length, int from, const U* needle, short flags) {
    if (!text)
        return -1;
    // length limits only where a match may start; match_found reads on to the NUL, so the text
    // must be terminated.
    for (int pos = from < 0 ? 0 : from; pos < length; ++pos)
        if (match_found(needle, text + pos, flags))
            return pos;
    return -1;
}

int find_str(const char16_t* text, const char16_t* const* list, bool at_start, short flags) {
    if (!list)
        return -1;
    const int length = str_len(text);
    // The order of the list decides, not the place in the text: with entries "b" and "a", the text
    // "ab" gives 0.
    for (int i = 0; list[i] && list[i][0]; ++i) {
        const bool found = at_start ? length > 0 && match_found(list[i], text, flags)
                                    : find_text(text, length, 0, list[i], flags) >= 0;
        if (found)
            return i;
    }
    return -1;
}

int index_string_list(const char16_t* text, const char16_t* const* list, char end) {
    if (!list)
        return -1;
    const char16_t stop = text_detail::signed_widen(end);
    for (int i = 0; list[i]; ++i) {
        // With a non-zero end, an empty entry does not close the list and can equal an empty text;
        // a null entry closes it either way.
        if (end ? list[i][0] == stop : !list[i][0])
            break;
        // Numbers still compare by value here, so the text "1.0" equals an entry "1". A mere
        // prefix does not count.
        if (match(list[i], text, match_flag::no_case) == match_code::equal)
            return i;
    }
    return -1;
}

bool in_string_list(const char16_t* text, const char16_t* const* list) { return index_string_list(text, list, 0) >= 0; }

// The template bodies are visible only in this source file, so callers elsewhere can link just
// these instances; another character type needs its own line here.
template short match(const char16_t*, const char16_t*, short);
template short match(const char16_t*, const char*, short);
template short match(const char*, const char16_t*, short);
template short match(const char*, const char*, short);
template bool isnumeric(const char16_t*);
template bool isnumeric(const char*);
template double str_float(const char16_t*);
template double str_float(const char*);
template int find_text(const char16_t*, int, int, const char16_t*, short);
template int find_text(const char16_t*, int, int, const char*, short);
