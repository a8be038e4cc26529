// TString: editing. The searches compare as the text comparison does, which means a needle
// of digits matches by its value unless flags bit 1 asks for the characters.
#include <algorithm>
#include <climits>
#include <cstdlib>

#include "foundation/text/char_utils.h"
#include "foundation/text/text_compare.h"
#include "foundation/text/tstring.h"

// ---------------------------------------------------------------- removing

TString& TString::Takeout(int pos, int n) {
    // The length must follow the buffer, so it is taken from what the primitive returns.
    if (!IsEmpty())
        length_ = takeout(text_, pos, n);
    return *this;
}

// Returns where the needle stood, -1 when it was not found, and 0 for an empty needle, with
// nothing removed.
template <class U> int TString::takeout_text(const U* s, short flags) {
    if (!s || !s[0])
        return 0;
    const int p = FindStr(s, flags);
    if (p >= 0)
        Takeout(p, str_len(s));
    return p;
}

int TString::Takeout(const char16_t* s, short flags) { return takeout_text(s, flags); }
int TString::Takeout(const char* s, short flags) { return takeout_text(s, flags); }

// Also removes matches that appear only when an earlier removal joins its two sides, and returns
// how many were removed.
template <class U> int TString::takeout_all(const U* s, short flags) {
    if (!s || !s[0])
        return 0;
    const int n = str_len(s);
    // Where only characters are compared, a removal at p cannot make a match that starts
    // more than n - 1 places before p, so the search need not start over from the front.
    const bool local = flags != match_flag::reduced && ((flags & match_flag::no_numbers) || !isnumeric(s));
    int count = 0;
    int from = 0;
    while (!IsEmpty()) {
        const int p = find_text(text_, length_, from, s, flags);
        if (p < 0)
            break;
        Takeout(p, n);
        ++count;
        // Taking "ab" out of "aabb" finds it at 1 and leaves "ab"; stepping back to max(0, 1 - 2 +
        // 1) = 0 finds the new match, so the count is 2. Going on from 1 would miss it.
        from = local ? std::max(0, p - n + 1) : 0;
    }
    return count;
}

int TString::TakeoutAll(const char16_t* s, short flags) { return takeout_all(s, flags); }
int TString::TakeoutAll(const char* s, short flags) { return takeout_all(s, flags); }

// Drops the last n characters; an n beyond the length empties the string.
TString& TString::Remove(int n) {
    if (text_ && n > 0) {
        length_ = std::max(0, length_ - n);
        text_[length_] = 0;
    }
    return *this;
}

// A positive n keeps that many characters, a negative one drops them from the end: "hello" becomes
// "he" with 2 and "hel" with -2. Where n asks for more than there is, the text stays as it was,
// while `Remove` would empty it. A string without a buffer leaves through the last branch, before
// the NUL is written.
TString& TString::Truncate(int n) {
    if (n >= 0 && n < length_)
        length_ = n;
    else if (n < 0 && -n <= length_)
        length_ += n;
    else
        return *this;
    text_[length_] = 0;
    return *this;
}

TString& TString::RemoveWS() {
    if (text_)
        length_ = remove_ws(text_);
    return *this;
}

TString& TString::TrimBlanks() {
    if (text_)
        length_ = trim_blanks(text_);
    return *this;
}

// ---------------------------------------------------------------- replacing

namespace {
bool begins_with_vowel(const TString& s) { return !s.IsEmpty() && is_vowel(static_cast<char>(s.Str_ptr()[0] & 0xFF)); }
bool is_a(char16_t c) { return c == u'a' || c == u'A'; }
} // namespace

// Expects the found text to be gone already, so that p is the gap and p - 1 the blank after a
// possible article.
int TString::insert_replacement(int p, const TString& repl, bool article) {
    int at = p;
    if (article && p >= 2 && text_[p - 1] == u' ') {
        // Only the letters before the blank are looked at: "a item" -> "an item",
        // "an folder" -> "a folder".
        const bool vowel = begins_with_vowel(repl);
        // With "a " and p = 2, the n goes in at 1 and the gap moves to 3. With "an " and p = 3,
        // the n at 1 is taken out and the gap moves to 2. Without this shift the replacement would
        // land on the wrong side of the blank.
        if (is_a(text_[p - 2]) && vowel) {
            InsertAt(u'n', p - 1);
            at = p + 1;
        } else if (p >= 3 && is_a(text_[p - 3]) && text_[p - 2] == u'n' && !vowel) {
            Takeout(p - 2, 1);
            at = p - 1;
        }
    }
    InsertAt(repl.Str_ptr(), at);
    return at;
}

// The result is where the replacement starts, which an article change can put one place off the
// match, or -1 when nothing was found. An empty needle counts as found at 0, so the replacement
// goes to the front.
template <class U> int TString::replace_text(const U* find, const TString& repl, short flags, bool article) {
    const int p = takeout_text(find, flags);
    return p < 0 ? -1 : insert_replacement(p, repl, article);
}

template <class U> int TString::replace_all(const U* find, const TString& repl, short flags, bool article) {
    // An empty needle would be found again after every insertion.
    if (!find || !find[0])
        return 0;
    const int n = str_len(find);
    int count = 0;
    int from = 0;
    while (!IsEmpty()) {
        const int p = find_text(text_, length_, from, find, flags);
        if (p < 0)
            break;
        Takeout(p, n);
        // The search resumes behind the inserted text, so replacing "a" with "aa" ends instead of
        // finding its own output. The start returned by `insert_replacement` already includes any
        // article shift.
        from = insert_replacement(p, repl, article) + repl.Length();
        ++count;
    }
    return count;
}

int TString::Replace(const char16_t* find, const char16_t* repl, short flags, bool article) {
    return replace_text(find, TString(repl), flags, article);
}

int TString::Replace(const char* find, const char* repl, short flags, bool article) {
    return replace_text(find, TString(repl), flags, article);
}

// The number goes in as `operator<<` writes it, and no article is adjusted.
int TString::Replace(const char16_t* find, int v, short flags) {
    TString text;
    text << v;
    return replace_text(find, text, flags, false);
}

int TString::Replace(const char* find, int v, short flags) {
    TString text;
    text << v;
    return replace_text(find, text, flags, false);
}

int TString::Replace(const char* find, double v, short flags) {
    TString text;
    text << v;
    return replace_text(find, text, flags, false);
}

int TString::ReplaceAll(const char16_t* find, const char16_t* repl, short flags, bool article) {
    return replace_all(find, TString(repl), flags, article);
}

int TString::ReplaceAll(const char* find, const char* repl, short flags, bool article) {
    return replace_all(find, TString(repl), flags, article);
}

// ---------------------------------------------------------------- words and classes

bool TString::GetWord(TString& word) {
    if (IsEmpty()) {
        word = u"";
        return false;
    }
    // The loop needs no length test, because the closing NUL is not a blank and stops it.
    int lead = 0;
    while (text_[lead] == u' ')
        ++lead;
    Takeout(0, lead);
    for (int i = 0; i < length_; ++i) {
        // From "  open file" the two leading blanks go first, then the blank is found at 4: word
        // gets "open" and five characters are removed, leaving "file". Further blanks between
        // words stay until the next call skips them.
        if (text_[i] == u' ') {
            word.Set_string(text_, i);
            Takeout(0, i + 1);
            return true;
        }
    }
    // Read before `clear_text` sets the length to 0. The last word thus returns true although the
    // string is now empty, and a string of blanks alone returns false with an empty word.
    const bool any = length_ > 0;
    word = text_;
    clear_text();
    return any;
}

// Turns "a.b-c d" into "ABCD".
TString& TString::Important() {
    TakeoutAll(u" ", match_flag::no_case);
    TakeoutAll(u".", match_flag::no_case);
    TakeoutAll(u"-", match_flag::no_case);
    return ToUpper();
}

// Keeps the first letter of each word, in upper case, and every character that is neither a letter
// nor a space. Any such character, like a space, also starts a new word: "United States" gives
// "US" and "3rd ave" gives "3RA". Writing in place works because `kept` never runs ahead of i.
TString& TString::Abbreviate() {
    if (IsEmpty())
        return *this;
    int kept = 0;
    bool word_start = true;
    for (int i = 0; i < length_; ++i) {
        const char16_t c = text_[i];
        if (!word_start && isalpha(c))
            continue;
        if (word_start && isalpha(c)) {
            text_[kept++] = toupper(c);
            word_start = false;
            continue;
        }
        word_start = true;
        if (c != u' ')
            text_[kept++] = c;
    }
    length_ = kept;
    text_[kept] = 0;
    return *this;
}

// Compacts the text in place: `kept` never passes i, so no character is overwritten before it has
// been tested.
void TString::keep_only(bool (*keep)(char16_t)) {
    if (IsEmpty())
        return;
    int kept = 0;
    for (int i = 0; i < length_; ++i)
        if (keep(text_[i]))
            text_[kept++] = text_[i];
    length_ = kept;
    text_[kept] = 0;
}

TString& TString::NumericOnly() {
    keep_only([](char16_t c) { return isdigit(c); });
    return *this;
}

TString& TString::AlphaOnly() {
    // Spaces stay so that words remain apart; tabs are removed.
    keep_only([](char16_t c) { return isalpha(c) || c == u' '; });
    return *this;
}

TString& TString::RemoveAlpha() {
    keep_only([](char16_t c) { return !isalpha(c); });
    return *this;
}

// A string without a buffer has length 0, so the loop does not touch the null pointer.
TString& TString::ToUpper() {
    for (int i = 0; i < length_; ++i)
        text_[i] = toupper(text_[i]);
    return *this;
}

TString& TString::ToLower() {
    for (int i = 0; i < length_; ++i)
        text_[i] = tolower(text_[i]);
    return *this;
}

bool TString::AnyLower() const {
    for (int i = 0; i < length_; ++i)
        if (islower(text_[i]))
            return true;
    return false;
}

TString& TString::Swap(int i, int j) {
    if (text_)
        swap(text_, i, j, length_);
    return *this;
}

char16_t* TString::Last(int n) {
    // Gives a bufferless string an empty buffer, so the result is not null.
    if (!text_)
        clear_text();
    // The sign of n is ignored, and INT_MIN is caught first because its absolute value does not
    // fit an int. For "abcdef", 2 or -2 points at "ef"; a larger count gives the whole text. The
    // result points into this string's buffer, so it does not outlive a regrowth.
    const int wanted = n == INT_MIN ? INT_MAX : std::abs(n);
    return wanted >= length_ ? text_ : text_ + (length_ - wanted);
}
