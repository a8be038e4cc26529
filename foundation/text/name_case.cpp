// Capitalisation of names and addresses typed in any case.
#include "foundation/text/char_utils.h"
#include "foundation/text/text_compare.h"
#include "foundation/text/tstring.h"

const char16_t* const all_uppeR[] = {u"RR", u"R.R.", u"PO", u"P.O.", u"CFB", u"UMC", u"NE", u"SE", u"SW", u"NW", u""};
const char16_t* const leave_loweR[] = {u"de ", u"da ", u"di ", u"van ", u"la ", u"and ", u"of ", u"du ", u"c/o ", u""};

namespace {

bool ends_word(char16_t c) { return c == u' ' || c == u',' || c == u'-' || c == u'.' || c == u'/'; }

// The entry of the list that the text at `at` begins with (ASCII case ignored), or null.
// With `whole`, the entry must also be a word of its own: a blank or the end comes next.
const char16_t* entry_at(const char16_t* const* list, const char16_t* at, bool whole) {
    for (int i = 0; list[i][0]; ++i) {
        if (!match_found(list[i], at, match_flag::no_case))
            continue;
        const char16_t after = at[str_len(list[i])];
        if (!whole || after == 0 || after == u' ')
            return list[i];
    }
    return nullptr;
}

// Sets the head of the word at i: a word written in capitals, a small word, or the first
// letter. Gives the position of the head's last letter.
int set_word_head(char16_t* t, int i, bool at_start) {
    if (const char16_t* upper = entry_at(all_uppeR, t + i, true)) {
        const int letters = str_len(upper);
        for (int k = i; k < i + letters; ++k)
            t[k] = toupper(t[k]);
        return i + letters - 1;
    }
    if (const char16_t* lower = entry_at(leave_loweR, t + i, false)) {
        const int letters = str_len(lower) - 1; // the entry ends with its blank
        for (int k = i; k < i + letters; ++k)
            if (k != 0 || at_start)
                t[k] = tolower(t[k]);
        return i + letters - 1;
    }
    t[i] = toupper(t[i]);
    return i;
}

// "MacDonald", "McKay": where the one capital inside the tail goes, or -1.
int inner_capital(const char16_t* t, int head_end) {
    if (match(u"MAC", t + head_end, match_flag::no_case) == match_code::prefix)
        return head_end + 3;
    if (match_found(u"MC", t + head_end, match_flag::no_case))
        return head_end + 2;
    return -1;
}

// Lowers the tail of the word after head_end when asked (but the inner capital) and gives
// where the next word starts.
int set_word_tail(char16_t* t, int n, int head_end, int capital, bool lower_tail) {
    for (int k = head_end + 1; k < n; ++k) {
        const char16_t c = t[k];
        if (ends_word(c))
            return k + 1;
        if (c == u'\'') {
            const char16_t a = t[k + 1];
            const char16_t b = a ? t[k + 2] : u'\0';
            if (isalpha(a) && isalpha(b)) // "O'Brien": the letter after it starts a word
                return k + 1;
            if ((a == u's' || a == u'S') && (b == 0 || b == u' ')) // "John's": left as typed
                return k + 2;
        }
        if (lower_tail)
            t[k] = k == capital ? toupper(c) : tolower(c);
    }
    return n;
}

} // namespace

void toupper1(TString& s, bool lower_rest, bool at_start) {
    if (s.IsEmpty())
        return;
    char16_t* t = s.Str_ptr();
    const int n = s.Length();
    int i = 0;
    while (i < n) {
        while (i < n && (t[i] == u' ' || t[i] == u'('))
            ++i;
        if (i >= n)
            break;
        const int head_end = set_word_head(t, i, at_start);
        const int capital = inner_capital(t, head_end);
        const bool lower_tail = lower_rest && (isalpha(t[head_end]) || at_start);
        i = set_word_tail(t, n, head_end, capital, lower_tail);
    }
}
