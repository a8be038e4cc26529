#include "platform/zip/deflate_walk.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace plat::zip {

namespace {

constexpr unsigned MAX_BITS = 15;
constexpr unsigned END_CODE = 256;
constexpr unsigned LENGTH_CODES = 29, DISTANCE_CODES = 30;

constexpr std::array<uint16_t, LENGTH_CODES> LENGTH_BASE = {
    3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<uint8_t, LENGTH_CODES> LENGTH_EXTRA = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                            2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<uint16_t, DISTANCE_CODES> DISTANCE_BASE = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<uint8_t, DISTANCE_CODES> DISTANCE_EXTRA = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                                6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which a dynamic block gives the lengths of its code-length code.
constexpr std::array<uint8_t, 19> LENGTH_ORDER = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

constexpr uint64_t low(uint64_t word, unsigned bits) { return word & ((uint64_t{1} << bits) - 1); }

unsigned reversed(unsigned code, unsigned length) {
    unsigned out = 0;
    for (unsigned i = 0; i < length; ++i, code >>= 1)
        out = out << 1 | (code & 1);
    return out;
}

} // namespace

TDeflateWalk::TDeflateWalk() {
    for (TCode* c : {&liT, &disT, &lengtH})
        c->entry.resize(size_t{1} << MAX_BITS);
}

// Incomplete codes are taken (their missing entries stay 0 and fail only if met); a code
// that claims more than its bits can hold is refused.
bool TDeflateWalk::TCode::Build(const uint8_t* lengths, unsigned count) {
    std::array<unsigned, MAX_BITS + 1> of_length{};
    for (unsigned s = 0; s < count; ++s)
        ++of_length[lengths[s]];
    of_length[0] = 0;
    int left = 1;
    bits = 0;
    for (unsigned len = 1; len <= MAX_BITS; ++len) {
        left = left * 2 - static_cast<int>(of_length[len]);
        if (left < 0)
            return false;
        if (of_length[len] > 0)
            bits = len;
    }
    const size_t size = size_t{1} << bits;
    std::fill_n(entry.begin(), size, uint16_t{0});
    std::array<unsigned, MAX_BITS + 1> next{};
    for (unsigned len = 1, code = 0; len <= MAX_BITS; ++len) {
        code = (code + of_length[len - 1]) << 1;
        next[len] = code;
    }
    for (unsigned s = 0; s < count; ++s) {
        const unsigned len = lengths[s];
        if (len == 0)
            continue;
        const auto value = static_cast<uint16_t>(s << 4 | len);
        for (size_t i = reversed(next[len]++, len); i < size; i += size_t{1} << len)
            entry[i] = value;
    }
    return true;
}

// At least 57 bits from pos on; zeros past the end, which the walk checks its position
// against.
uint64_t TDeflateWalk::Peek(uint64_t pos) const {
    const size_t at = static_cast<size_t>(pos >> 3);
    uint64_t word = 0;
    if (at + 8 <= sizE) {
        std::memcpy(&word, datA + at, 8);
        if constexpr (std::endian::native == std::endian::big)
            word = __builtin_bswap64(word);
    } else {
        for (size_t i = at; i < sizE && i < at + 8; ++i)
            word |= uint64_t{datA[i]} << (8 * (i - at));
    }
    return word >> (pos & 7);
}

// A dynamic block's header: its two codes, given as lengths in a code of their own.
bool TDeflateWalk::Header(uint64_t& pos) {
    uint64_t w = Peek(pos);
    const unsigned lits = static_cast<unsigned>(low(w, 5)) + 257, dists = static_cast<unsigned>(low(w >> 5, 5)) + 1,
                   given = static_cast<unsigned>(low(w >> 10, 4)) + 4;
    pos += 14;
    if (lits > 286 || dists > DISTANCE_CODES)
        return false;
    std::array<uint8_t, 19> of_lengths{};
    for (unsigned i = 0; i < given; ++i, pos += 3)
        of_lengths[LENGTH_ORDER[i]] = static_cast<uint8_t>(low(Peek(pos), 3));
    if (!lengtH.Build(of_lengths.data(), 19))
        return false;
    std::array<uint8_t, 286 + DISTANCE_CODES> lengths{};
    for (unsigned n = 0; n < lits + dists;) {
        w = Peek(pos);
        const uint16_t e = lengtH.entry[low(w, lengtH.bits)];
        const unsigned len = e & 15, sym = e >> 4;
        if (len == 0)
            return false;
        w >>= len;
        pos += len;
        if (sym < 16) {
            lengths[n++] = static_cast<uint8_t>(sym);
            continue;
        }
        // 16 repeats the length before 3-6 times; 17 and 18 give 3-10 and 11-138 zeros.
        const unsigned extra = sym == 16 ? 2 : sym == 17 ? 3 : 7;
        const unsigned times = static_cast<unsigned>(low(w, extra)) + (sym == 18 ? 11 : 3);
        pos += extra;
        if ((sym == 16 && n == 0) || n + times > lits + dists)
            return false;
        const uint8_t value = sym == 16 ? lengths[n - 1] : 0;
        std::fill_n(lengths.begin() + n, times, value);
        n += times;
    }
    return lengths[END_CODE] != 0 && liT.Build(lengths.data(), lits) && disT.Build(lengths.data() + lits, dists);
}

// The codes of a block up to its end code. A word of the stream holds 57 bits: literals are
// taken from it while another whole code (15 bits at most) lies behind them, and a match,
// whose length and distance codes with their extra bits take at most 48, is taken from a word
// with that much left, or else from the next.
bool TDeflateWalk::Codes(uint64_t& pos, uint64_t most, uint64_t& plain) {
    constexpr unsigned WORD = 57, MATCH = 48;
    const uint64_t limit = uint64_t{sizE} * 8;
    while (pos <= limit && plain <= most) {
        uint64_t w = Peek(pos);
        uint16_t e = liT.entry[low(w, liT.bits)];
        unsigned used = 0;
        while ((e & 15) != 0 && (e >> 4) < END_CODE && used + 2 * MAX_BITS <= WORD) {
            used += e & 15;
            w >>= e & 15;
            ++plain;
            e = liT.entry[low(w, liT.bits)];
        }
        pos += used;
        const unsigned len = e & 15, sym = e >> 4;
        if (len == 0)
            return false;
        if (sym < END_CODE || (sym > END_CODE && used + MATCH > WORD))
            continue;
        if (sym == END_CODE) {
            pos += len;
            return true;
        }
        const unsigned l = sym - END_CODE - 1;
        if (l >= LENGTH_CODES)
            return false;
        w >>= len;
        const uint64_t length = LENGTH_BASE[l] + low(w, LENGTH_EXTRA[l]);
        w >>= LENGTH_EXTRA[l];
        const uint16_t d = disT.entry[low(w, disT.bits)];
        const unsigned dlen = d & 15, dsym = d >> 4;
        if (dlen == 0 || dsym >= DISTANCE_CODES)
            return false;
        w >>= dlen;
        const uint64_t distance = DISTANCE_BASE[dsym] + low(w, DISTANCE_EXTRA[dsym]);
        if (distance > plain)
            return false;
        plain += length;
        pos += len + LENGTH_EXTRA[l] + dlen + DISTANCE_EXTRA[dsym];
    }
    return false;
}

// A stored block: from the next byte boundary, its length, the length's complement, and
// that many bytes as they are.
bool TDeflateWalk::Stored(uint64_t& pos, uint64_t& plain) {
    pos = (pos + 7) & ~uint64_t{7};
    const uint64_t w = Peek(pos);
    const uint64_t length = low(w, 16);
    if ((length ^ 0xffff) != low(w >> 16, 16))
        return false;
    pos += 32 + 8 * length;
    plain += length;
    return true;
}

bool TDeflateWalk::Walk(const unsigned char* packed, size_t size, uint64_t most, TDeflateShape& shape) {
    datA = packed;
    sizE = size;
    const uint64_t limit = uint64_t{size} * 8;
    uint64_t pos = 0, plain = 0;
    for (;;) {
        const uint64_t header = pos;
        const uint64_t w = Peek(pos);
        const bool final = (w & 1) != 0;
        const unsigned type = static_cast<unsigned>(low(w >> 1, 2));
        pos += 3;
        bool ok = false;
        if (type == 0) {
            ok = Stored(pos, plain);
        } else if (type == 1) {
            // The fixed codes: literals 0-143 in 8 bits, 144-255 in 9, 256-279 in 7, the rest
            // in 8; every distance in 5.
            std::array<uint8_t, 288> fixed{};
            std::fill_n(fixed.begin(), 144, uint8_t{8});
            std::fill_n(fixed.begin() + 144, 112, uint8_t{9});
            std::fill_n(fixed.begin() + 256, 24, uint8_t{7});
            std::fill_n(fixed.begin() + 280, 8, uint8_t{8});
            const std::array<uint8_t, 32> distances = [] {
                std::array<uint8_t, 32> d{};
                d.fill(5);
                return d;
            }();
            ok = liT.Build(fixed.data(), 288) && disT.Build(distances.data(), 32) && Codes(pos, most, plain);
        } else if (type == 2) {
            ok = Header(pos) && Codes(pos, most, plain);
        }
        if (!ok || pos > limit || plain > most)
            return false;
        if (final) {
            shape = {header, pos, plain};
            return (pos + 7) / 8 == size;
        }
    }
}

} // namespace plat::zip
