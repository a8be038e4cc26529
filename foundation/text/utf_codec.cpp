#include "foundation/text/utf_codec.h"

#include "platform/os/utf.h"

namespace {

constexpr char32_t replacement = 0xFFFD;

bool high_surrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool low_surrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The code point at text[i]; `units` is set to how many units it takes.
char32_t code_point(const char16_t* text, int n, int i, int& units) {
    const char32_t c = text[i];
    units = 1;
    if (high_surrogate(c) && i + 1 < n && low_surrogate(text[i + 1])) {
        units = 2;
        return 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
    }
    return high_surrogate(c) || low_surrogate(c) ? replacement : c;
}

void put(char* out, int& at, unsigned value) {
    if (out)
        out[at] = static_cast<char>(value & 0xFF);
    ++at;
}

constexpr char base64_digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

bool direct_utf7(char16_t c) {
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))
        return true;
    for (const char16_t* d = u"'(),-./:? \t\r\n!\"#$%&*;<=>@[]^_`{|}"; *d; ++d)
        if (c == *d)
            return true;
    return false;
}

} // namespace

int utf::encode_utf8(const char16_t* text, int n, char* out) {
    int at = 0;
    for (int i = 0; text && i < n;) {
        int units = 1;
        const char32_t c = code_point(text, n, i, units);
        i += units;
        if (c < 0x80) {
            put(out, at, c);
        } else if (c < 0x800) {
            put(out, at, 0xC0 | (c >> 6));
            put(out, at, 0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            put(out, at, 0xE0 | (c >> 12));
            put(out, at, 0x80 | ((c >> 6) & 0x3F));
            put(out, at, 0x80 | (c & 0x3F));
        } else {
            put(out, at, 0xF0 | (c >> 18));
            put(out, at, 0x80 | ((c >> 12) & 0x3F));
            put(out, at, 0x80 | ((c >> 6) & 0x3F));
            put(out, at, 0x80 | (c & 0x3F));
        }
    }
    return at;
}

// The platform's decoder, so that text read by the layer and by the string class agree.
int utf::decode_utf8(const char* bytes, int n, char16_t* out) {
    return n > 0 ? static_cast<int>(plat::os::decode_utf8(bytes, static_cast<size_t>(n), out)) : 0;
}

int utf::encode_utf7(const char16_t* text, int n, char* out) {
    int at = 0;
    for (int i = 0; text && i < n;) {
        const char16_t c = text[i];
        if (direct_utf7(c)) {
            put(out, at, static_cast<unsigned>(c));
            ++i;
            continue;
        }
        if (c == u'+') {
            put(out, at, '+');
            put(out, at, '-');
            ++i;
            continue;
        }
        // One shifted run over every unit up to the next direct character.
        put(out, at, '+');
        unsigned bits = 0;
        int pending = 0;
        for (; i < n && !direct_utf7(text[i]); ++i) {
            bits = (bits << 16) | text[i];
            pending += 16;
            while (pending >= 6) {
                pending -= 6;
                put(out, at, static_cast<unsigned char>(base64_digits[(bits >> pending) & 0x3F]));
            }
            bits &= (1u << pending) - 1;
        }
        if (pending > 0)
            put(out, at, static_cast<unsigned char>(base64_digits[(bits << (6 - pending)) & 0x3F]));
        put(out, at, '-');
    }
    return at;
}
