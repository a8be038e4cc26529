/*
 * Classifies UTF-16 characters by fixed code ranges and builds tests and in-place edits of whole
 * texts on those classes. The single-character tests are the base: widening isalpha, for example,
 * also changes is_symbol, anyalpha and alpha_only. The filtering edits share keep_only and the
 * trimming ones strip_ends, each taking the class as a small function. Edits work directly in the
 * caller's buffer, and those that lengthen a text rely on the caller having left room. Nothing is
 * remembered between calls.
 */
#include "foundation/text/char_utils.h"

#include "foundation/text/text_compare.h"
#include "foundation/text/text_primitives.h"

// Indexed by code minus U+05D0, so it needs exactly 27 letters in code order; U+05D1 is index 1,
// B. Neighbouring doubles such as KK cover the final and the ordinary form of one letter.
const char16_t latin_eQ[] = u"ABGDHVZHTYKKLMMNNSEPPTTQRST";

// ---------------------------------------------------------------- single characters

char16_t toupper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c; }
char16_t tolower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }
bool isdigit(char16_t c) { return c >= u'0' && c <= u'9'; }
// Wider than isupper and islower together: U+00C9 is a letter here but neither upper nor lower
// case, so "not upper" must not be read as "lower".
bool isalpha(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c >= 0x00C0; }
bool isupper(char16_t c) { return c >= u'A' && c <= u'Z'; }
bool islower(char16_t c) { return c >= u'a' && c <= u'z'; }
bool is_ws(char16_t c) { return c == u'\t' || c == u'\n' || c == u'\r' || c == u' '; }
bool is_blank(char16_t c) { return c == u' ' || c == u'\t'; }
// Since everything from U+00C0 up counts as a letter, the only symbols outside ASCII are U+0080 to
// U+00BF.
bool is_symbol(char16_t c) { return c && !isalpha(c) && !isdigit(c) && !is_ws(c); }
bool isnumeric(char16_t c) { return isdigit(c) || c == u'+' || c == u'-' || c == u'.' || c == u','; }

bool is_vowel(char c) {
    const char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    return upper == 'A' || upper == 'E' || upper == 'I' || upper == 'O' || upper == 'U';
}

char16_t no_accent(char16_t c) {
    struct TRange {
        char16_t first, last, plain;
    };
    // Both ends of a range are included: U+00E9 lies in E8..EB and gives e. A code in a gap, such
    // as U+00C6, matches no row and ends as X.
    static constexpr TRange ranges[] = {
        {0xC0, 0xC5, u'A'}, {0xC7, 0xC7, u'C'}, {0xC8, 0xCB, u'E'}, {0xCC, 0xCF, u'I'}, {0xD0, 0xD0, u'D'},
        {0xD2, 0xD6, u'O'}, {0xD9, 0xDC, u'U'}, {0xDD, 0xDD, u'Y'}, {0xE0, 0xE5, u'a'}, {0xE7, 0xE7, u'c'},
        {0xE8, 0xEB, u'e'}, {0xEC, 0xEF, u'i'}, {0xF2, 0xF6, u'o'}, {0xF9, 0xFC, u'u'}, {0xFD, 0xFD, u'y'},
    };
    if (c < 0x80)
        return c;
    for (const TRange& r : ranges)
        if (c >= r.first && c <= r.last)
            return r.plain;
    // This check keeps the index inside latin_eQ: U+05EA, the highest code let through, gives 26,
    // the last letter.
    if (c >= 0x05D0 && c <= 0x05EA)
        return latin_eQ[c - 0x05D0];
    return u'X';
}

// ---------------------------------------------------------------- whole texts

namespace {
template <class Test> int count_if_text(const char16_t* text, Test test) {
    int n = 0;
    for (int i = 0; text && text[i]; ++i)
        n += test(text[i]) ? 1 : 0;
    return n;
}
} // namespace

// Signs and separators fail as well, so "12" passes but "-12" does not. An empty text is refused
// first, because the loop alone would accept it.
bool isdigit(const char16_t* text) {
    if (!text || !text[0])
        return false;
    for (int i = 0; text[i]; ++i)
        if (!isdigit(text[i]))
            return false;
    return true;
}

bool anydigits(const char16_t* text) { return find_digit(text) >= 0; }
int numdigits(const char16_t* text) {
    return count_if_text(text, [](char16_t c) { return isdigit(c); });
}

int find_digit(const char16_t* text) {
    for (int i = 0; text && text[i]; ++i)
        if (isdigit(text[i]))
            return i;
    return -1;
}

bool isalpha(const char16_t* text, bool others) {
    if (!text || !text[0])
        return false;
    for (int i = 0; text[i]; ++i) {
        const char16_t c = text[i];
        // A blank counts as other, so "John Smith" passes with others set and fails without it;
        // "A1" fails both ways.
        const bool other = !isdigit(c) && c != u'\t' && c != u'\n' && c != u'\r';
        if (!isalpha(c) && !(others && other))
            return false;
    }
    return true;
}

bool anyalpha(const char16_t* text) {
    return count_if_text(text, [](char16_t c) { return isalpha(c); }) > 0;
}

bool is_blank(const char16_t* text) {
    if (!text || !text[0])
        return false;
    for (int i = 0; text[i]; ++i)
        if (!is_blank(text[i]))
            return false;
    return true;
}

int num_words(const char16_t* text) {
    int words = 0;
    bool in_word = false;
    for (int i = 0; text && text[i]; ++i) {
        const bool ws = is_ws(text[i]);
        // Counts only the step from whitespace into a word, so runs of whitespace and blanks at
        // the ends add nothing: " a  b " gives 2.
        if (!ws && !in_word)
            ++words;
        in_word = !ws;
    }
    return words;
}

char16_t last_char(const char16_t* text, int n) {
    const int length = str_len(text);
    if (n < 0 || n >= length)
        return 0;
    return text[length - 1 - n];
}

char get_last(const char16_t* text, int n) {
    // A negative n would read behind the text.
    if (!text || n <= 0)
        return 0;
    const int length = str_len(text);
    // For "abc", n = 1 gives c and n = 5 gives a. In an empty text each positive n is past the
    // start and reads the terminator.
    const char16_t c = n > length ? text[0] : text[length - n];
    return static_cast<char>(c & 0xFF);
}

int find_last(char16_t c, const char16_t* text, short flags) {
    // The result 0 is shared with a match on the first character, so a caller that may pass NUL
    // has to check for it beforehand.
    if (!c)
        return 0;
    const auto fold = [flags](char16_t x) { return (flags & match_flag::no_case) ? tolower(x) : x; };
    for (int i = str_len(text) - 1; i >= 0; --i)
        if (fold(text[i]) == fold(c))
            return i;
    return -1;
}

// ---------------------------------------------------------------- edits in place

bool replace(char16_t* text, const char16_t* find, const char16_t* repl, short flags) {
    if (!text)
        return false;
    if (!find || !find[0]) {
        insert(text, repl);
        return true;
    }
    const int length = str_len(text);
    const int p = length ? find_text(text, length, 0, find, flags) : -1;
    if (p < 0)
        return false;
    // Taking out before inserting keeps the buffer from ever holding more than the longer of the
    // old and new texts. Replacing "b" by "xy" in "abc" goes through "ac" to "axyc".
    takeout(text, p, str_len(find));
    insert(text + p, repl);
    return true;
}

namespace {
template <class Keep> int keep_only(char16_t* text, Keep keep) {
    if (!text)
        return 0;
    // kept never runs ahead of i, so a write cannot overwrite a character still to be read. With
    // digits kept, "a1b2" becomes "12" and the result is 2.
    int kept = 0;
    for (int i = 0; text[i]; ++i)
        if (keep(text[i]))
            text[kept++] = text[i];
    text[kept] = 0;
    return kept;
}

// Cuts trailing characters of the class by writing NULs, then takes leading ones out of the
// front (through the bounded copy, as every removal of an earlier part does).
template <class T, class Strip> int strip_ends(T* text, Strip strip) {
    if (!text)
        return 0;
    // The tail goes first, so a text made up wholly of stripped characters is already empty here
    // and the search for leading ones stops at once.
    int length = str_len(text);
    while (length > 0 && strip(text[length - 1]))
        text[--length] = 0;
    int lead = 0;
    while (lead < length && strip(text[lead]))
        ++lead;
    return lead ? takeout(text, 0, lead) : length;
}
} // namespace

int numeric_only(char16_t* text) {
    return keep_only(text, [](char16_t c) { return isdigit(c); });
}
int alpha_only(char16_t* text) {
    return keep_only(text, [](char16_t c) { return isalpha(c) || c == u' '; });
}
// Only blanks and tabs go, so a line break at either end stops the trimming; remove_ws takes line
// breaks too.
int trim_blanks(char16_t* text) {
    return strip_ends(text, [](char16_t c) { return is_blank(c); });
}
int remove_ws(char16_t* text) {
    return strip_ends(text, [](char16_t c) { return is_ws(c); });
}

int remove_ws(char* text) {
    return strip_ends(text, [](char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; });
}

void no_control(char16_t* text) {
    for (int i = 0; text && text[i]; ++i)
        if (text[i] < 32)
            text[i] = u' ';
}

void insert(char16_t* text, char16_t c) {
    if (!text || !c)
        return;
    // Runs backwards from the terminator so that each character is moved before its place is
    // overwritten. The buffer needs room for the old length plus 2.
    for (int i = str_len(text); i >= 0; --i)
        text[i + 1] = text[i];
    text[0] = c;
}

void swap(char16_t* s, int i, int j, int len) {
    if (!s)
        return;
    // A len given by the caller is the only upper bound on the indexes, so s must really hold that
    // many characters.
    if (len < 0)
        len = str_len(s);
    if (i < 0 || j < 0 || i >= len || j >= len)
        return;
    const char16_t keep = s[i];
    s[i] = s[j];
    s[j] = keep;
}
