/*
 * Matches beginnings in two separate ways: pfx_match counts equal characters through one template
 * that widens an 8-bit text as it goes, while which_pfx leaves each comparison to match_found and
 * stops at the first hit.
 */
#include "foundation/numeric/prefix_match.h"

#include "foundation/text/text_compare.h"

namespace {

char16_t folded(char16_t c, short flags) {
    if ((flags & 1) && c >= u'a' && c <= u'z')
        return static_cast<char16_t>(c - (u'a' - u'A'));
    return c;
}

char16_t wide(char16_t c) { return c; }
// Going through signed char turns byte 0xE9 into 0xFFE9, not 0x00E9, so it does not equal the
// 16-bit character 0x00E9.
char16_t wide(char c) { return static_cast<char16_t>(static_cast<signed char>(c)); }

template <class B> int common_prefix(const char16_t* a, const B* b, short flags) {
    if (!a || !b)
        return 0;
    int n = 0;
    while (a[n] && b[n] && folded(a[n], flags) == folded(wide(b[n]), flags))
        ++n;
    return n;
}

} // namespace

int pfx_match(const char16_t* a, const char16_t* b, short flags) { return common_prefix(a, b, flags); }

int pfx_match(const char16_t* a, const char* b, short flags) { return common_prefix(a, b, flags); }

int which_pfx(const char* const* list, const char16_t* text, short flags) {
    if (!list)
        return -1;
    for (int i = 0; list[i] && list[i][0]; ++i)
        if (match_found(list[i], text, flags))
            return i;
    return -1;
}
