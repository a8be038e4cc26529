// Reading and writing the header of encrypted data.
#include "crypto/format/header.h"

#include "foundation/text/tstring.h"

// Packs two flags into each header letter and takes them out again. Decoding first undoes the plus
// 1, then the lower case: 'b' (98) is even, becomes 'a' (97), and ends as 'A' with both flags set.
// The outputs are filled even when the letter is refused, so callers must look at the result
// first.
bool get_char_header(char c, char a, char b, char& letter, bool& lower, bool& plus) {
    int code = static_cast<unsigned char>(c);
    plus = code % 2 == 0;
    if (plus)
        --code;
    lower = code >= 'a' && code <= 'z';
    if (lower)
        code -= 'a' - 'A';
    letter = static_cast<char>(code);
    return code == a || code == b;
}

// The reverse of the decoder above: 'S' with both flags becomes 's', then 't'.
char get_char_header(char a, char b, bool pick_a, bool lower, bool plus) {
    int code = static_cast<unsigned char>(pick_a ? a : b);
    if (lower && code >= 'A' && code <= 'Z')
        code += 'a' - 'A';
    if (plus)
        ++code;
    return static_cast<char>(code);
}

bool get_header(const unsigned char* h, char& type, bool& lower1, bool& plus1, char& packing, bool& lower2,
                bool& plus2) {
    const bool version = h[0] == '0' || h[0] == '1';
    const bool t = get_char_header(static_cast<char>(h[1]), 'A', 'S', type, lower1, plus1);
    const bool p = get_char_header(static_cast<char>(h[2]), 'C', 'U', packing, lower2, plus2);
    return version && t && p;
}

bool get_header(TString& text, char& type, bool& lower1, char& packing, bool& lower2, bool& plus2) {
    if (text.Length() < 3)
        return false;
    const char16_t* s = text.Str_ptr();
    // A code beyond ASCII must not pass for the letter in its low byte.
    if (s[0] != u'1' || s[1] >= 128 || s[2] >= 128)
        return false;
    // The plus flag of unit 1 is decoded but not handed on, so 'B' is accepted here as 'A'.
    bool plus1 = false;
    if (!get_char_header(static_cast<char>(s[1]), 'A', 'S', type, lower1, plus1))
        return false;
    if (!get_char_header(static_cast<char>(s[2]), 'C', 'U', packing, lower2, plus2))
        return false;
    // The header is cut only after both letters passed, so a refused text is unchanged. The
    // remainder is copied first because s points into text itself.
    TString rest(s + 3);
    text = rest;
    return true;
}

void save_header(unsigned char* h, char type, bool plus1, bool packed, bool lower2, bool plus2) {
    h[0] = '1';
    // The type goes in as given, so lower case must already be in it: 's' with plus1 is written as
    // 't'.
    h[1] = static_cast<unsigned char>(type + (plus1 ? 1 : 0));
    h[2] = static_cast<unsigned char>(get_char_header('C', 'U', packed, lower2, plus2));
}

void append_header(TString& text, char type, bool packed, bool lower2, bool plus2) {
    text << u'1' << static_cast<char16_t>(static_cast<unsigned char>(type))
         << static_cast<char16_t>(static_cast<unsigned char>(get_char_header('C', 'U', packed, lower2, plus2)));
}
