#include "foundation/text/utf_codec.h"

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

// The range a continuation byte must lie in after the given lead byte and position.
struct TRange { unsigned char low, high; };
TRange continuation(unsigned char lead, int position) {
    if (position == 1) {
        if (lead == 0xE0) return {0xA0, 0xBF};
        if (lead == 0xED) return {0x80, 0x9F}; // no encoded surrogates
        if (lead == 0xF0) return {0x90, 0xBF};
        if (lead == 0xF4) return {0x80, 0x8F};
    }
    return {0x80, 0xBF};
}

int sequence_length(unsigned char lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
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

int utf::decode_utf8(const char* bytes, int n, char16_t* out) {
    int written = 0;
    int i = 0;
    while (bytes && i < n) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            out[written++] = lead;
            ++i;
            continue;
        }
        const int length = sequence_length(lead);
        if (!length) {
            out[written++] = replacement;
            ++i;
            continue;
        }
        char32_t c = lead & (0x7F >> length);
        int taken = 1;
        for (; taken < length && i + taken < n; ++taken) {
            const auto next = static_cast<unsigned char>(bytes[i + taken]);
            const TRange range = continuation(lead, taken);
            if (next < range.low || next > range.high)
                break;
            c = (c << 6) | (next & 0x3F);
        }
        i += taken;
        if (taken < length) {
            out[written++] = replacement;
        } else if (c >= 0x10000) {
            out[written++] = static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out[written++] = static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out[written++] = static_cast<char16_t>(c);
        }
    }
    return written;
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
