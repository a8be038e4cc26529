/*
 * Scores a password by starting from a fixed amount and taking off for repeated characters,
 * near-sequences, absent character classes and shortness, after a first test that sends obvious
 * ones straight to zero. It also estimates how far two passwords differ. The helpers work on
 * borrowed views of the strings, and nothing is kept between calls.
 */
#include "foundation/passwords/password_checks.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "foundation/text/tstring.h"

const char16_t* const common_pW[14] = {u"PASSWORD", u"PASSWD", u"QWERTY", u"QWERTZ", u"AZERTY", u"ASDF",   u"LETMEIN",
                                       u"WELCOME",  u"ADMIN",  u"SECRET", u"MONKEY", u"DRAGON", u"MASTER", u""};

namespace {

// The view borrows the string's buffer, so it must not outlive the TString or a change to it. A
// null pointer gives an empty view.
std::u16string_view view(const TString& s) {
    return s.Str_ptr() ? std::u16string_view(s.Str_ptr(), static_cast<std::size_t>(s.Length())) : std::u16string_view();
}

char16_t upper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; }

// pw_strength passes these letters to max_inseq, which compares their character codes, so choosing
// other letters would change scores.
char16_t class_letter(char16_t c) {
    if (c >= u'A' && c <= u'Z')
        return u'U';
    if (c >= u'a' && c <= u'z')
        return u'L';
    if (c >= u'0' && c <= u'9')
        return u'N';
    return u'S';
}

int in_seq(std::u16string_view s, int i) {
    const int n = static_cast<int>(s.size());
    // Also catches an i past the end, for which substr would throw.
    if (i < 0 || n - i < 2)
        return 1;
    const std::u16string_view from_i = s.substr(static_cast<std::size_t>(i));
    const int c = from_i[0];
    int up = 1;
    int down = 1;
    // Each character is compared with the value due at its distance from the start, so a gap does
    // not end the count: "abxd" from 0 gives 3.
    for (int k = 1; i + k < n; ++k) {
        const int x = from_i[static_cast<std::size_t>(k)];
        if (x == c + k)
            ++up;
        if (x == c - k)
            ++down;
    }
    return std::max(up, down);
}

int max_inseq(std::u16string_view s) {
    int best = 0;
    for (int i = 0; i < static_cast<int>(s.size()); ++i)
        best = std::max(best, in_seq(s, i));
    return best;
}

// Compares position by position, aligned at the front and then at the back, and takes the smaller
// count: "abcd" against "xabcd" gives 5 and 1, so 1.
int count_differences(std::u16string_view a, std::u16string_view b) {
    const std::size_t m = std::max(a.size(), b.size());
    int front = 0;
    for (std::size_t i = 0; i < m; ++i)
        if (i >= a.size() || i >= b.size() || a[i] != b[i])
            ++front;
    int back = 0;
    for (std::size_t k = 1; k <= m; ++k) {
        const bool has_a = k <= a.size();
        const bool has_b = k <= b.size();
        if (!has_a || !has_b || a[a.size() - k] != b[b.size() - k])
            ++back;
    }
    return std::min(front, back);
}

int difference(std::u16string_view a, std::u16string_view b) {
    const std::size_t m = std::max(a.size(), b.size());
    for (std::size_t i = 0; i < m; ++i) {
        if (i < a.size() && i < b.size() && a[i] != b[i]) {
            // Dropping the common start lets the back alignment see an insertion: "abXcd" and
            // "abcd" become "Xcd" and "cd", which differ by 1 instead of 3. The tails differ at
            // once, so this recurses only one level.
            if (i > 0)
                return difference(a.substr(i), b.substr(i));
            break;
        }
    }
    return count_differences(a, b);
}

} // namespace

bool easy_pw(const TString& pw) {
    std::u16string copy(view(pw));
    for (auto& c : copy)
        c = upper(c);
    const char16_t c0 = copy.empty() ? u'\0' : copy[0];
    // Holds for no characters at all, which makes the empty password easy.
    if (std::all_of(copy.begin(), copy.end(), [c0](char16_t c) { return c == c0; }))
        return true;
    // The words are sought in the upper-cased copy, so a lower-case entry would never match.
    for (int w = 0; common_pW[w][0]; ++w)
        if (copy.find(common_pW[w]) != std::u16string::npos)
            return true;
    for (std::size_t k = 1; k < copy.size(); ++k)
        if (copy[k] != c0 + k)
            return false;
    return true;
}

int pw_strength(const TString& pw) {
    if (easy_pw(pw))
        return 0;
    const std::u16string_view s = view(pw);
    // Twelve characters of all four classes, without repeats or sequences, score 109 - 16 = 93, so
    // strength 9.
    int score = 109;
    const int n = max_inarow(pw);
    if (n >= 3)
        score = 129 - 10 * n;
    const int m = max_inseq(s);
    if (m >= 3)
        score += 20 - 10 * m;
    std::u16string classes;
    for (auto it = s.rbegin(); it != s.rend(); ++it)
        classes += class_letter(*it);
    for (const char16_t letter : {u'U', u'L', u'N', u'S'})
        if (classes.find(letter) == std::u16string::npos)
            score -= 10;
    const int m2 = max_inseq(classes);
    if (m2 >= 3)
        score += 10 - 5 * m2;
    score += 2 * (static_cast<int>(s.size()) - 20);
    return score < 0 ? 0 : score / 10;
}

int difference(const TString& a, const TString& b) { return difference(view(a), view(b)); }

int in_seq(const TString& s, int i) { return in_seq(view(s), i); }

int max_inseq(const TString& s) { return max_inseq(view(s)); }

// The matches need not be adjacent: "abaca" from 0 gives 3.
int repeated(const TString& s, int i) {
    const std::u16string_view v = view(s);
    if (i < 0 || i >= static_cast<int>(v.size()))
        return 0;
    return static_cast<int>(std::count(v.begin() + i, v.end(), v[static_cast<std::size_t>(i)]));
}

int max_inarow(const TString& s) {
    int best = 0;
    for (int i = 0; i < s.Length(); ++i)
        best = std::max(best, repeated(s, i));
    return best;
}
