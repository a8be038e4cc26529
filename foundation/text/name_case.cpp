// Capitalisation of names and addresses typed in any case.
#include "foundation/text/char_utils.h"
#include "foundation/text/text_compare.h"
#include "foundation/text/tstring.h"

const char16_t* const all_uppeR[] = {u"RR", u"R.R.", u"PO", u"P.O.", u"CFB", u"UMC", u"NE", u"SE", u"SW", u"NW", u""};
const char16_t* const leave_loweR[] = {u"de ", u"da ", u"di ", u"van ", u"la ", u"and ", u"of ", u"du ", u"c/o ", u""};

namespace {

bool ends_word(char16_t c) { return c == u' ' || c == u',' || c == u'-' || c == u'.' || c == u'/'; }

// The entry of the list that the text at `at` begins with (ASCII case ignored), or null.
// With `whole`, only an entry followed by the end of the text or a blank counts.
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

        // The head of the word: a word written in capitals, a small word, or the first letter.
        int head_end = i;
        if (const char16_t* upper = entry_at(all_uppeR, t + i, true)) {
            const int letters = str_len(upper);
            for (int k = i; k < i + letters; ++k)
                t[k] = toupper(t[k]);
            head_end = i + letters - 1;
        } else if (const char16_t* lower = entry_at(leave_loweR, t + i, false)) {
            const int letters = str_len(lower) - 1; // the entry ends with its blank
            for (int k = i; k < i + letters; ++k)
                if (k != 0 || at_start)
                    t[k] = tolower(t[k]);
            head_end = i + letters - 1;
        } else {
            t[i] = toupper(t[i]);
        }

        // "MacDonald", "McKay": one capital inside the tail.
        int exception = -1;
        if (match(u"MAC", t + head_end, match_flag::no_case) == match_code::prefix)
            exception = head_end + 3;
        else if (match_found(u"MC", t + head_end, match_flag::no_case))
            exception = head_end + 2;
        const bool lower_tail = lower_rest && (isalpha(t[head_end]) || at_start);

        int next = n;
        for (int k = head_end + 1; k < n; ++k) {
            const char16_t c = t[k];
            if (ends_word(c)) {
                next = k + 1;
                break;
            }
            if (c == u'\'') {
                const char16_t a = t[k + 1];
                const char16_t b = a ? t[k + 2] : u'\0';
                if (isalpha(a) && isalpha(b)) { // "O'Brien": the letter after it starts a word
                    next = k + 1;
                    break;
                }
                if ((a == u's' || a == u'S') && (b == 0 || b == u' ')) { // "John's": left as typed
                    next = k + 2;
                    break;
                }
            }
            if (lower_tail)
                t[k] = k == exception ? toupper(c) : tolower(c);
        }
        i = next;
    }
}
