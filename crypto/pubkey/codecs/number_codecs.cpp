// Byte, nibble and text codes of the stored polynomials, over a file or the memory block.
#include "crypto/pubkey/codecs/number_codecs.h"

#include <cstdlib>
#include <cstring>

#include "crypto/charset/character_sets.h"
#include "crypto/compress/pattern.h"
#include "crypto/state/engine_state.h"
#include "foundation/files/disk_file.h"
#include "foundation/text/tstring.h"

unsigned char nibble_bufF = 0;
int nibble_indeX = 0;

// May hand back fewer bytes than asked for when the source runs short, without an error, so
// callers compare the count with n.
int get_block(TDiskFile& f, unsigned char* buf, int n) {
    if (n <= 0)
        return 0;
    if (f.IsOpen())
        return static_cast<int>(f.Get_block(buf, static_cast<unsigned>(n)));
    int got = 0;
    while (got < n && block_poS < block_leN && block_poS < FILE_BLOCK_CAPACITY)
        buf[got++] = file_blocK[block_poS++];
    return got;
}

bool put_block(TDiskFile* f, const unsigned char* buf, int n) {
    if (n < 0)
        return false;
    if (f)
        return f->Put_block(buf, static_cast<unsigned>(n));
    // Comparing with capacity minus n, not adding n to block_leN, keeps the test itself from
    // overflowing.
    if (block_leN < 0 || block_leN > FILE_BLOCK_CAPACITY - n)
        return false;
    std::memcpy(file_blocK + block_leN, buf, static_cast<size_t>(n));
    block_leN += n;
    return true;
}

char at_end(TDiskFile& f) {
    if (f.IsOpen())
        return f.At_end() == 1 ? 'L' : 'Y';
    return block_poS >= block_leN ? 'L' : 'Y';
}

int in_list(const int* a, int v, int n) {
    for (int i = 0; i < n; ++i)
        if (a[i] == v)
            return i;
    return -1;
}

// ---------------------------------------------------------------- byte code

namespace {

// A balanced residue back from the stored residue 0..|m|-1.
int balance(int v, int m) { return m < 0 && v > -(m / 2) ? v + m : v; }

int take_byte(TDiskFile& f) {
    unsigned char b = 0;
    return get_block(f, &b, 1) == 1 ? b : -1;
}

} // namespace

bool compress(unsigned char* buf, int& len, int v, int m) {
    // Positions are coded with m = 0, so a negative one stays negative here and is refused below.
    if (v < 0)
        v += m;
    if (v < 0 || v > BYTE_CODE_MAX)
        return false;
    if (v <= BYTE_CODE_ONE) {
        buf[0] = static_cast<unsigned char>(v);
        len = 1;
        return true;
    }
    // For v = 1000, t is 761 and the bytes are 241 and 249. The largest value, 4334, gives t =
    // 4095 and a first byte of 254, so a first byte of 255 can only mean the end of a list.
    const int t = v - (BYTE_CODE_ONE + 1);
    buf[0] = static_cast<unsigned char>(BYTE_CODE_ONE + 1 + (t >> 8));
    buf[1] = static_cast<unsigned char>(t & 0xFF);
    len = 2;
    return true;
}

char decompress(TDiskFile& f, int& v, int m) {
    const int first = take_byte(f);
    if (first < 0)
        return 'F';
    v = first;
    if (first == BYTE_CODE_END)
        return 'P';
    if (first > BYTE_CODE_ONE) {
        const int second = take_byte(f);
        if (second < 0)
            return 'F';
        v = ((first - (BYTE_CODE_ONE + 1)) << 8 | second) + BYTE_CODE_ONE + 1;
    }
    // With m = -7 the residues 4, 5, 6 come back as -3, -2, -1, while 0..3 stay. A positive or
    // zero m leaves v as stored.
    v = balance(v, m);
    return 'Y';
}

// ---------------------------------------------------------------- nibble code

bool save_nibble(unsigned char* buf, int& pos, int v) {
    if (v < 0 || v > 15 || pos < 0)
        return false;
    // The low half is written first and replaces the whole byte, clearing whatever was there; the
    // high half then keeps the low one. Nibbles must therefore be written in ascending positions.
    unsigned char& b = buf[pos / 2];
    if (pos % 2 == 0)
        b = static_cast<unsigned char>(v);
    else
        b = static_cast<unsigned char>((b & 0x0F) | (v << 4));
    ++pos;
    return true;
}

bool compress(unsigned char* buf, int& pos, int v) {
    if (v < 0 || v > NIBBLE_CODE_MAX)
        return false;
    if (v < 10)
        return save_nibble(buf, pos, v);
    // For v = 57 the nibbles are 12 and 15. The largest value, 89, starts with 14, so a first
    // nibble of 15 remains free as the end mark.
    return save_nibble(buf, pos, 10 + (v - 10) / 16) && save_nibble(buf, pos, (v - 10) % 16);
}

// Forgets an unread high half, so that the next nibble list starts on a fresh byte.
void prepare_nibble() { nibble_indeX = 0; }

int read_nibble(TDiskFile& f) {
    if (nibble_indeX == 1) {
        nibble_indeX = 0;
        return nibble_bufF >> 4;
    }
    const int b = take_byte(f);
    if (b < 0)
        return -1;
    nibble_bufF = static_cast<unsigned char>(b);
    nibble_indeX = 1;
    return nibble_bufF & 0x0F;
}

char decompress(TDiskFile& f, int& v) {
    const int n = read_nibble(f);
    if (n < 0)
        return 'F';
    if (n == NIBBLE_CODE_END)
        return 'P';
    if (n >= 10) {
        const int k = read_nibble(f);
        if (k < 0)
            return 'F';
        // The inverse of the writer's split, 16 * (n - 10) + k + 10 in one step: 12 and 15 give
        // 192 + 15 - 150 = 57.
        v = 16 * n + k - 150;
    } else {
        v = n;
    }
    return 'Y';
}

// ---------------------------------------------------------------- text code

bool compress(TString& s, int v, int m) {
    if (v < 0)
        v += m;
    if (v < 0 || v > P2MAX)
        return false;
    if (v <= P1MAX) {
        s << static_cast<char16_t>(msg_charS[v]);
        return true;
    }
    // The values above P1MAX are counted from zero and split by the set's size. The first
    // character's index lies above P1MAX, which is how the reader knows that a second one follows.
    const int t = v - P1MAX - 1;
    s << static_cast<char16_t>(msg_charS[P1MAX + 1 + t / MSG_CHAR_SIZE]);
    s << static_cast<char16_t>(msg_charS[t % MSG_CHAR_SIZE]);
    return true;
}

char decompress(TString& s, int& pos, int& v, int m) {
    if (pos < 0 || pos >= s.Length())
        return 'F';
    const char16_t c = s.Str_ptr()[pos++];
    if (c == TEXT_CODE_END)
        return 'P';
    v = index_in_set(msg_charS, MSG_CHAR_SIZE, c);
    if (v < 0)
        return 'E';
    if (v > P1MAX) {
        if (pos >= s.Length())
            return 'F';
        const int low = index_in_set(msg_charS, MSG_CHAR_SIZE, s.Str_ptr()[pos++]);
        if (low < 0)
            return 'E';
        v = (v - 1 - P1MAX) * MSG_CHAR_SIZE + low + P1MAX + 1;
    }
    v = balance(v, m);
    return 'Y';
}

// Both text coders work from these shared limits, so writer and reader must set them from the same
// modulus before the first value. The sign of m does not matter.
void set_text_code_range(int m) {
    P1MAX = get_p1max(MSG_CHAR_SIZE - 1, MSG_CHAR_SIZE - 1, std::abs(m) - 1);
    P2MAX = get_p2max(MSG_CHAR_SIZE - 1, MSG_CHAR_SIZE - 1);
}
