// Base-64 reading.
#include "crypto/scrambler/base64_text.h"

#include "foundation/diag/debug_msg.h"
#include "foundation/text/char_utils.h"
#include "foundation/text/tstring.h"

namespace {

// Turns base-64 text into characters, four digits at a time. base64_decode calls decode64str until
// it reports the end or a bad character, and the shared cursor pos carries the place from group to
// group. On a bad character pos stays on it for the report, and the output of earlier groups
// remains in out. char_type stands apart and only sorts characters into kinds.
constexpr int BAD_DIGIT = 99;
constexpr int REPORT_SPAN = 10;

void report_bad_char(TString& in, int bad) {
    TString text(u"Invalid base64 char: ");
    // The window is clipped to the text: a bad character at 3 in a text of 8 shows 0 to 7.
    const int from = bad - REPORT_SPAN < 0 ? 0 : bad - REPORT_SPAN;
    const int to = bad + REPORT_SPAN < in.Length() ? bad + REPORT_SPAN : in.Length() - 1;
    for (int k = from; k <= to; ++k) {
        text << u"\n  " << in.Str_ptr()[k];
        if (k == bad)
            text << u" <= bad";
    }
    debug_msg(text.Str_ptr(), 1);
}

} // namespace

int decode64(char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    if (c == '=')
        return 0;
    TString text(u"Char: ");
    // Unsigned, so that codes above 127 do not turn negative and pass for control characters.
    const unsigned char code = static_cast<unsigned char>(c);
    if (code < 32 || code == 127)
        text << u"int=" << static_cast<int>(code);
    else
        text << static_cast<char16_t>(code);
    text << u" found in base64 text";
    debug_msg(text.Str_ptr(), 1);
    return BAD_DIGIT;
}

int decode64str(TString& out, TString& in, int& pos) {
    const int n = in.Length();
    const char16_t* s = in.Str_ptr();
    int digits[4] = {0, 0, 0, 0};
    for (int k = 0; k < 4; ++k) {
        while (pos < n && is_ws(s[pos]))
            ++pos;
        if (pos >= n) {
            if (k == 0)
                return 'E';
            break; // a group cut short reads its missing digits as "="
        }
        // A character outside 8 bits is no digit either; decode64 names it by its low byte
        // only when that byte is itself no digit, so check the width first.
        const char16_t c = s[pos];
        const int v = c > 255 ? BAD_DIGIT : decode64(static_cast<char>(c));
        if (v == BAD_DIGIT) {
            // decode64 was not called for a wide character, so its message is given here.
            if (c > 255)
                debug_msg(u"Char: int>255 found in base64 text", 1);
            report_bad_char(in, pos);
            return '?';
        }
        digits[k] = v;
        ++pos;
    }
    const unsigned bits = (static_cast<unsigned>(digits[0]) << 18) | (static_cast<unsigned>(digits[1]) << 12) |
                          (static_cast<unsigned>(digits[2]) << 6) | static_cast<unsigned>(digits[3]);
    const unsigned char bytes[3] = {static_cast<unsigned char>(bits >> 16), static_cast<unsigned char>(bits >> 8),
                                    static_cast<unsigned char>(bits)};
    // Padding shows up as zero bytes: "QQ==" has digits 16, 16, 0, 0, bytes 0x41, 0, 0, and
    // appends just "A". A real zero byte ends the group the same way.
    for (unsigned char b : bytes) {
        if (b == 0)
            break;
        out << static_cast<char16_t>(b);
    }
    return 'Y';
}

bool base64_decode(TString& out, TString& in) {
    if (in.Length() == 0)
        return false;
    // Each 'Y' moves pos past at least one digit, so the loop ends. A text of white space alone
    // gives true and appends nothing.
    int pos = 0;
    for (;;) {
        const int result = decode64str(out, in, pos);
        if (result == 'E')
            return true;
        if (result == '?')
            return false;
    }
}

// A carriage return counts as '+', not as white space.
int char_type(char c) {
    if (c >= '0' && c <= '9')
        return '0';
    if (c >= 'A' && c <= 'Z')
        return 'A';
    if (c >= 'a' && c <= 'z')
        return 'a';
    if (c == '\t' || c == '\n' || c == ' ')
        return ' ';
    return '+';
}
