/*
 * Converts between UTF-16 and UTF-8 without ever failing: what is malformed becomes a mark in the
 * output. Both directions go through a whole code point, joining or splitting surrogate pairs on
 * the way. The decoder and shown_name share the tables of lead and continuation bytes, so they
 * agree on what is valid; they differ in that the first replaces bad bytes and the second spells
 * them out in hex.
 */
#include "platform/os/utf.h"

namespace plat::os {

namespace {

// Expects a code point up to 0x10FFFF that is no surrogate, which to_utf8 ensures. U+20AC takes
// the three-byte branch and gives E2 82 AC.
void put_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

std::string to_utf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600; both units are used up.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        put_utf8(out, c);
    }
    return out;
}

std::string to_utf8(const char16_t* text) { return text ? to_utf8(std::u16string_view(text)) : std::string(); }

namespace {

// The range a continuation byte must lie in after the given lead byte and position.
struct TRange {
    unsigned char low, high;
};
// Only the first continuation byte has narrower ranges: after E0 and F0 they exclude overlong
// forms, after F4 values above U+10FFFF.
TRange continuation(unsigned char lead, size_t position) {
    if (position == 1) {
        if (lead == 0xE0)
            return {0xA0, 0xBF};
        if (lead == 0xED)
            return {0x80, 0x9F}; // no encoded surrogates
        if (lead == 0xF0)
            return {0x90, 0xBF};
        if (lead == 0xF4)
            return {0x80, 0x8F};
    }
    return {0x80, 0xBF};
}

// 0 means no sequence can start here: a stray continuation byte, C0 and C1 (always overlong), or
// F5 and above.
size_t sequence_length(unsigned char lead) {
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

} // namespace

size_t decode_utf8(const char* bytes, size_t n, char16_t* out) {
    size_t written = 0;
    size_t i = 0;
    while (bytes && i < n) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            out[written++] = lead;
            ++i;
            continue;
        }
        const size_t length = sequence_length(lead);
        if (!length) {
            out[written++] = u'\uFFFD';
            ++i;
            continue;
        }
        // Keeps the payload bits of the lead byte: mask 0x1F for length 2, 0x0F for 3, 0x07 for 4.
        char32_t c = lead & (0x7F >> length);
        size_t taken = 1;
        for (; taken < length && i + taken < n; ++taken) {
            const auto next = static_cast<unsigned char>(bytes[i + taken]);
            const TRange range = continuation(lead, taken);
            // The offending byte is not consumed, as it may start a sequence of its own: E2 82 41
            // gives one U+FFFD and then 'A'.
            if (next < range.low || next > range.high)
                break;
            c = (c << 6) | (next & 0x3F);
        }
        i += taken;
        if (taken < length) {
            out[written++] = u'\uFFFD';
        } else if (c >= 0x10000) {
            // Two units for four bytes, so the output still fits in n units.
            out[written++] = static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out[written++] = static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out[written++] = static_cast<char16_t>(c);
        }
    }
    return written;
}

std::u16string from_utf8(std::string_view bytes) {
    // One unit per byte is the upper bound decode_utf8 needs; the string is then cut to what was
    // written.
    std::u16string out(bytes.size(), u'\0');
    out.resize(decode_utf8(bytes.data(), bytes.size(), out.data()));
    return out;
}

} // namespace plat::os

namespace plat::os {

namespace {

// The length of the valid UTF-8 sequence that starts at bytes[0], 0 when none does.
size_t valid_sequence(const char* bytes, size_t n) {
    // The caller must pass at least one byte.
    const auto lead = static_cast<unsigned char>(bytes[0]);
    const size_t length = sequence_length(lead);
    if (length == 0 || length > n)
        return 0;
    for (size_t taken = 1; taken < length; ++taken) {
        const auto next = static_cast<unsigned char>(bytes[taken]);
        const TRange range = continuation(lead, taken);
        if (next < range.low || next > range.high)
            return 0;
    }
    return length;
}

} // namespace

std::u16string shown_name(std::string_view bytes) {
    static constexpr char16_t hex[] = u"0123456789ABCDEF";
    std::u16string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            out += static_cast<char16_t>(b);
            ++i;
        } else if (const size_t length = valid_sequence(bytes.data() + i, bytes.size() - i)) {
            // The sequence is already known to be valid, so this adds no replacement mark of its
            // own.
            out += from_utf8(bytes.substr(i, length));
            i += length;
        } else {
            // Just one byte is passed over and the next is tried afresh: E2 82 41 shows as
            // \xE2\x82A.
            out += u"\\x";
            out += hex[b >> 4];
            out += hex[b & 0xF];
            ++i;
        }
    }
    return out;
}

} // namespace plat::os
