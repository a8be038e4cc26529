#pragma once
// Letter case as the file system the names were chosen for saw it: only A-Z and a-z are
// the same letter; every other code unit stands for itself. For 8-bit and UTF-16 texts.
#include <string_view>

namespace plat::os {

template <class C> constexpr C lower_ascii(C c) {
    return c >= C('A') && c <= C('Z') ? static_cast<C>(c - C('A') + C('a')) : c;
}

template <class C> constexpr bool same_ascii_nocase(std::basic_string_view<C> a, std::basic_string_view<C> b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lower_ascii(a[i]) != lower_ascii(b[i]))
            return false;
    return true;
}
constexpr bool same_ascii_nocase(std::string_view a, std::string_view b) { return same_ascii_nocase<char>(a, b); }
constexpr bool same_ascii_nocase(std::u16string_view a, std::u16string_view b) {
    return same_ascii_nocase<char16_t>(a, b);
}

constexpr bool ends_with_ascii_nocase(std::string_view text, std::string_view tail) {
    return tail.size() <= text.size() && same_ascii_nocase(text.substr(text.size() - tail.size()), tail);
}

} // namespace plat::os
