// Escaping into the current character set.
#include "crypto/charset/scrub.h"

#include "crypto/charset/character_sets.h"
#include "crypto/charset/hex_digits.h"
#include "foundation/text/tstring.h"

namespace {

// Rewrites a text so that it uses characters of the current set, and turns such a text back. scrub
// and unscrub both bring the lookup tables up to date through prepare, build their result in the
// shared new_stR and assign it to text at the end, which is why a failed unscrub changes nothing.
// The same set must be current in both directions, because url_charS follows other rules than the
// rest.
void append_hex_digits(TString& out, unsigned v, int digits) {
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        out << lower_hex_digit(v >> shift);
}

int hex_value(char16_t c) { return hex_digit_value(c); }

void prepare() {
    setup_valid_ch();
    setup_scrub_index();
    setup_replace_index();
}

// Reads the table directly, so prepare must have run for the current set.
bool member(char16_t c) { return c < 128 && valid_cH[c]; }

} // namespace

void scrub(TString& text) {
    if (!charseTP) {
        report_no_charset("scrub");
        return;
    }
    prepare();
    const bool url = charseTP == url_charS;
    new_stR = u"";
    const char16_t* s = text.Str_ptr();
    const int n = text.Length();
    for (int i = 0; i < n; ++i) {
        const char16_t c = s[i];
        // The widest codes go first, as the later branches index tables of 128 entries. Code
        // 0x2013 becomes "_2013".
        if (c >= 256) {
            new_stR << u'_';
            append_hex_digits(new_stR, c, 4);
        } else if (c >= 128) { // NOLINT(bugprone-branch-clone): before the tests that read tables of 128
            new_stR << u'~';
            append_hex_digits(new_stR, c, 2);
        } else if (!url && scrub_indeX[c] < SCRUB_SIZE) {
            // Newline, carriage return, tab and blank have indexes 0 to 3 and shrink to one bare
            // mark. The marks themselves are in the list further on, so a real "!" (index 6)
            // becomes "~X" and cannot be read back as a carriage return.
            const int k = scrub_indeX[c];
            if (k >= 4)
                new_stR << u'~';
            new_stR << static_cast<char16_t>(replace_bY[k]);
        } else if (url && (c == u'_' || c == u'~')) {
            // Both characters are members of url_charS but also open an escape, so they must be
            // replaced before the member test lets them through.
            new_stR << u'~' << static_cast<char16_t>(c == u'_' ? u'U' : u'T');
        } else if (member(c)) {
            new_stR << c;
        } else {
            // Under url_charS control characters and blanks end up here too: a tab becomes "~09".
            new_stR << u'~';
            append_hex_digits(new_stR, c, 2);
        }
    }
    text = new_stR;
}

bool unscrub(TString& text) {
    if (!charseTP) {
        report_no_charset("unscrub");
        return false;
    }
    prepare();
    const bool url = charseTP == url_charS;
    new_stR = u"";
    const char16_t* s = text.Str_ptr();
    const int n = text.Length();
    // A character beyond the end reads as NUL, which is no digit and no letter.
    auto at = [&](int k) -> char16_t { return k < n ? s[k] : u'\0'; };
    for (int i = 0; i < n; ++i) {
        const char16_t c = s[i];
        if (c == u'_') {
            unsigned v = 0;
            for (int k = 1; k <= 4; ++k) {
                const int d = hex_value(at(i + k));
                if (d < 0) {
                    return false;
                }
                v = v * 16 + static_cast<unsigned>(d);
            }
            new_stR << static_cast<char16_t>(v);
            // The loop's own step passes the "_", this one its four digits.
            i += 4;
            continue;
        }
        if (c == u'~') {
            const int d1 = hex_value(at(i + 1));
            // None of the letters in replace_bY is a hex digit, so the first character after "~"
            // decides between a byte and a replacement letter. A new letter must keep to that.
            if (d1 >= 0) {
                const int d2 = hex_value(at(i + 2));
                if (d2 < 0) {
                    return false;
                }
                new_stR << static_cast<char16_t>(d1 * 16 + d2);
                i += 2;
                continue;
            }
            ++i; // the letter after "~" is a replacement letter
        } else if (!url && (c == u'|' || c == u'!' || c == u'-' || c == u'+')) {
            new_stR << static_cast<char16_t>(scrub_charS[replace_indeX[c]]);
            continue;
        } else if (member(c)) {
            new_stR << c;
            continue;
        }
        // For "~O" this is "O", index 5, which gives back "|". A "~" at the very end reads NUL,
        // which is in no list, and the text is refused.
        const char16_t letter = at(i);
        if (letter >= 128 || replace_indeX[letter] >= SCRUB_SIZE) {
            return false;
        }
        new_stR << static_cast<char16_t>(scrub_charS[replace_indeX[letter]]);
    }
    text = new_stR;
    return true;
}
