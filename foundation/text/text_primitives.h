#pragma once

#include <cstddef>

// The four bounded primitives on plain character buffers that TString is built on, and
// that the rest of the system calls on fixed buffers (number text, file lines, messages).
// Wide text is char16_t; 8-bit text is char.

#include <type_traits>

#include "foundation/text/text_limits.h"

namespace text_detail {
void report_max_length();
// Reports a cut of `added` characters into `dst`, which now holds `length`; silent when
// the same buffer was the last one cut.
void report_cut(const void* dst, int length, int added);
} // namespace text_detail

// Characters before the NUL, 0 for none; no cap, for texts that never go into a TString.
inline int text_length(const char16_t* s) {
    int n = 0;
    while (s && s[n])
        ++n;
    return n;
}

// Characters before the NUL, never counting past MAX_STRING_LEN + 1 (which is reported).
template <class T> int str_len(const T* s) {
    if (!s)
        return 0;
    int n = 0;
    while (s[n]) {
        if (++n > MAX_STRING_LEN) {
            text_detail::report_max_length();
            return MAX_STRING_LEN + 1;
        }
    }
    return n;
}

namespace text_detail {
// One source character as the bounded copy stores it: an 8-bit byte as Latin-1, a wide
// character in U+FF80..U+FFFF (a signed-widened byte) folded back to U+0080..U+00FF.
template <class T, class U> T stored_char(U c) {
    if constexpr (std::is_same_v<T, char>) {
        return static_cast<char>(c);
    } else if constexpr (std::is_same_v<U, char>) {
        return static_cast<T>(static_cast<unsigned char>(c));
    } else {
        const auto w = static_cast<char16_t>(c);
        return static_cast<T>(w >= 0xFF80 ? static_cast<char16_t>(w - 0xFF00) : w);
    }
}
// An 8-bit byte widened as a signed value (0x80..0xFF become U+FF80..U+FFFF).
inline char16_t signed_widen(char c) { return static_cast<char16_t>(static_cast<signed char>(c)); }
} // namespace text_detail

// The bounded copy: appends src behind the text in dst, a buffer of `capacity` characters,
// never letting dst grow past capacity - 1 characters nor past MAX_STRING_LEN. Returns the
// new length of dst.
template <class T, class U> int append(T* dst, int capacity, const U* src) {
    const int cap = capacity - 1 < MAX_STRING_LEN ? capacity - 1 : MAX_STRING_LEN;
    const int start = dst ? str_len(dst) : 0;
    if (!src || !src[0] || !dst || cap < 0)
        return start;
    if (start >= cap) {
        text_detail::report_cut(dst, start, str_len(src));
        return start;
    }
    int i = 0;
    for (; start + i < cap; ++i) {
        dst[start + i] = text_detail::stored_char<T>(src[i]);
        if (!src[i])
            return start + i;
    }
    dst[cap] = 0;
    if (!src[i])
        return cap;
    // More was to come: the text is cut at the cap.
    const int added = str_len(src);
    text_detail::report_cut(dst, cap, added);
    return cap;
}

// The bounded copy into an array, which knows its own capacity.
template <class T, std::size_t N, class U> int append(T (&dst)[N], const U* src) {
    return append(static_cast<T*>(dst), static_cast<int>(N), src);
}

// Puts src in front of the text in dst; the caller guarantees room. 8-bit text is
// signed-widened here.
template <class T, class U> void insert(T* dst, const U* src) {
    const int n = str_len(src);
    if (n < 1 || !dst)
        return;
    const int len = str_len(dst);
    for (int i = len; i >= 0; --i)
        dst[i + n] = dst[i];
    for (int i = 0; i < n; ++i) {
        if constexpr (std::is_same_v<U, char> && !std::is_same_v<T, char>)
            dst[i] = static_cast<T>(text_detail::signed_widen(src[i]));
        else
            dst[i] = static_cast<T>(src[i]);
    }
}

// Removes n characters at pos (0-based). Returns the new length.
template <class T> int takeout(T* s, int pos, int n) {
    const int len = str_len(s);
    if (pos < 0 || pos >= len || n < 1)
        return len;
    if (pos + n >= len) {
        s[pos] = 0;
        return pos;
    }
    s[pos] = 0;
    return append(s, len + 1, s + pos + n);
}
