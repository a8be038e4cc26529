// TString: comparison and search, all through the one comparison `match`.
#include "foundation/text/text_compare.h"
#include "foundation/text/tstring.h"

namespace {

// Folds only A to Z; accented and other letters keep their case even with the flag set.
char16_t fold(char16_t c, short flags) {
    if ((flags & match_flag::no_case) && c >= u'A' && c <= u'Z')
        return static_cast<char16_t>(c + (u'a' - u'A'));
    return c;
}

// A text that is a proper prefix of the other sorts ahead of it, so "ab" comes before "abc".
bool before(short code) { return code == match_code::before || code == match_code::prefix; }

} // namespace

short TString::Match(const char16_t* s, short flags) const { return match(text_, s, flags); }
short TString::Match(const char* s, short flags) const { return match(text_, s, flags); }
short TString::Match(const TString& s, short flags) const { return match(text_, s.text_, flags); }

// Looks only at the first character, so "abc" matches 'a' as equal. An empty string comes before
// any c, even NUL, which is why emptiness is tested again after folding.
short TString::Match(char16_t c, short flags) const {
    const char16_t first = fold(IsEmpty() ? u'\0' : text_[0], flags);
    const char16_t other = fold(c, flags);
    if (IsEmpty() || first < other)
        return match_code::before;
    return first == other ? match_code::equal : match_code::after;
}

// Only the equal code counts; the two prefix codes mean the texts differ.
bool TString::Eq(const char16_t* s, short flags) const { return Match(s, flags) == match_code::equal; }
bool TString::Eq(const char* s, short flags) const { return Match(s, flags) == match_code::equal; }
bool TString::Eq(const TString& s, short flags) const { return Match(s, flags) == match_code::equal; }
bool TString::Lt(const TString& s, short flags) const { return before(Match(s, flags)); }

bool TString::operator==(const char16_t* s) const { return Eq(s); }
bool TString::operator==(const char* s) const { return Eq(s); }
bool TString::operator==(const TString& s) const { return Eq(s); }
bool TString::operator!=(const char16_t* s) const { return !Eq(s); }
bool TString::operator!=(const char* s) const { return !Eq(s); }
bool TString::operator!=(const TString& s) const { return !Eq(s); }
bool TString::operator<(const char16_t* s) const { return before(Match(s)); }
bool TString::operator<(const TString& s) const { return before(Match(s)); }
bool TString::operator<=(const char16_t* s) const { return Match(s) != match_code::after; }
bool TString::operator>=(const char16_t* s) const { return !before(Match(s)); }
bool TString::operator>(const char16_t* s) const { return Match(s) == match_code::after; }
bool TString::operator>(const TString& s) const { return Match(s) == match_code::after; }

// Unlike `Match` with a character, this needs the string to be exactly that one character, so
// "abc" does not equal 'a'.
bool TString::operator==(char16_t c) const { return length_ == 1 && text_[0] == c; }
bool TString::operator!=(char16_t c) const { return !(*this == c); }
// An empty string comes before any character, as in `Match`; testing it first also keeps a null
// buffer from being read.
bool TString::operator<(char16_t c) const { return IsEmpty() || text_[0] < c; }
bool TString::operator>(char16_t c) const { return !IsEmpty() && text_[0] > c; }

// ---------------------------------------------------------------- searching

int TString::FindStr(const char16_t* s, short flags) const {
    // An empty needle is found at 0 even in an empty string, so `Contains` is true for it. This
    // test must come before the one for an empty string, which gives -1.
    if (!s || !s[0])
        return 0;
    return IsEmpty() ? -1 : find_text(text_, length_, 0, s, flags);
}

int TString::FindStr(const char* s, short flags) const {
    if (!s || !s[0])
        return 0;
    return IsEmpty() ? -1 : find_text(text_, length_, 0, s, flags);
}

bool TString::Contains(const char16_t* s, short flags) const { return FindStr(s, flags) >= 0; }
bool TString::Contains(const char* s, short flags) const { return FindStr(s, flags) >= 0; }

// A NUL is reported at 0, like an empty needle.
int TString::FindChar(char c, short flags) const {
    if (!c)
        return 0;
    if (IsEmpty())
        return -1;
    // Widened the same way as `operator<<(char)` does it, so a character above 127 stored through
    // that operator is found again. Both sides are folded, or the flag would miss capitals in the
    // text.
    const char16_t wanted = fold(text_detail::signed_widen(c), flags);
    for (int i = 0; i < length_; ++i)
        if (fold(text_[i], flags) == wanted)
            return i;
    return -1;
}
