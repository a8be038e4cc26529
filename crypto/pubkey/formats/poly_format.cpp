// Binary form of a polynomial: header, method choice, the bodies and their readers.
#include "crypto/pubkey/formats/poly_format.h"

#include <cstdlib>
#include <vector>

#include "crypto/charset/character_sets.h"
#include "crypto/pubkey/codecs/number_codecs.h"
#include "crypto/ring/coefficient_math.h"
#include "crypto/ring/number_functions.h"
#include "crypto/state/engine_state.h"
#include "foundation/files/disk_file.h"
#include "foundation/sort/distribution_sort.h"

char methoD = 0;
int size_D = 0;
int size_E = 0;

namespace {

constexpr int TABLE_SIZE = 25;
constexpr char MOD3_CHAR = allowed_charS[ALLOWED_SIZE - 1];

int table_position(const int* table, int v) {
    for (int i = 0; i < TABLE_SIZE; ++i)
        if (table[i] == v)
            return i;
    return -1;
}

int header_position(unsigned char c) {
    for (int i = 0; i < TABLE_SIZE; ++i)
        if (static_cast<unsigned char>(allowed_charS[i]) == c)
            return i;
    return -1;
}

// The stored residue of a coefficient: 0..M-1.
int residue(long long c, int M) { return static_cast<int>(reduce_coefficient(c, M)); }

// Fails for a value the byte code cannot hold as well as for a failed write.
bool put_value(TDiskFile* f, int v, int m) {
    unsigned char buf[2];
    int len = 0;
    return compress(buf, len, v, m) && put_block(f, buf, len);
}

bool put_end(TDiskFile* f) { return put_block(f, &BYTE_CODE_END, 1); }

// Zero coefficients are left out, as the reader starts from a zeroed polynomial. The end byte is
// looked for only where an index is due.
bool append_d(const TPolynomial& p, TDiskFile* f) {
    const int M = std::abs(p.Modulus());
    for (int i = 0; i <= p.Order(); ++i) {
        if (p.Coeff(i) == 0)
            continue;
        if (!put_value(f, i, 0) || !put_value(f, residue(p.Coeff(i), M), M))
            return false;
    }
    return put_end(f);
}

// Positions are not stored but follow from the order of the values, which is why zeros must be
// written too.
bool append_e(const TPolynomial& p, TDiskFile* f) {
    const int M = std::abs(p.Modulus());
    for (int i = 0; i <= p.Order(); ++i)
        if (!put_value(f, residue(p.Coeff(i), M), M))
            return false;
    return put_end(f);
}

// 'F' lists the zero coefficients, 'G' the non-zero ones; the signs follow as bits.
bool save_bits(const TPolynomial& p, TDiskFile* f, char method) {
    const int d = p.Order();
    for (int i = 0; i <= d; ++i)
        if ((p.Coeff(i) == 0) == (method == 'F') && !put_value(f, i, 0))
            return false;
    // The sign bits have no end mark; this count tells the reader how many of them to take.
    if (!put_end(f) || !put_value(f, p.NonZero(), 0))
        return false;
    unsigned char bits = 0;
    int n = 0;
    for (int i = 0; i <= d; ++i) {
        const long long c = reduce_coefficient(p.Coeff(i), -3);
        if (c == 0)
            continue;
        if (c > 0)
            bits = static_cast<unsigned char>(bits | (1u << n));
        // Bits fill each byte from the lowest up. Eleven signs take one full byte and a second
        // with three bits, which is written when the loop reaches the degree.
        if (++n == 8 || i == d) {
            if (!put_block(f, &bits, 1))
                return false;
            bits = 0;
            n = 0;
        }
    }
    return true;
}

// Expects the list as choose_hi leaves it: ordered by value, with each value already replaced by
// its difference from the one before.
bool save_sorted(TDiskFile* f, TListR<TPolyItem>& list, char method) {
    const int n = list.Num_ele();
    for (int k = 1; k <= n; ++k)
        if (!put_value(f, list[k].index, 0))
            return false;
    if (!put_end(f))
        return false;
    if (method == 'I') {
        for (int k = 1; k <= n; ++k)
            if (!put_value(f, list[k].value, 0))
                return false;
        return put_end(f);
    }
    // At most one nibble is pending when a value of up to two nibbles is added, so at most three
    // are held. Two bytes are enough, and one flush per value brings pos back to 0 or 1.
    unsigned char nibbles[2] = {0, 0};
    int pos = 0;
    for (int k = 1; k <= n; ++k) {
        if (!compress(nibbles, pos, list[k].value))
            return false;
        if (pos >= 2) {
            if (!put_block(f, nibbles, 1))
                return false;
            nibbles[0] = nibbles[1];
            pos -= 2;
        }
    }
    // The end mark takes the low half of a fresh byte or the high half beside a pending nibble, so
    // one byte completes the list in either case. A pending 4 gives 0xF4.
    save_nibble(nibbles, pos, NIBBLE_CODE_END);
    return put_block(f, nibbles, 1);
}

// ---------------------------------------------------------------- readers

char read_d(TPolynomial& p, TDiskFile& f) {
    for (;;) {
        int i = 0, v = 0;
        const char r = decompress(f, i, 0);
        if (r == 'P')
            return 'Y';
        if (r != 'Y')
            return 'E';
        // An end byte in place of the value is an error, since an index without its value means a
        // damaged body.
        if (decompress(f, v, p.Modulus()) != 'Y')
            return 'E';
        p.Set(i, v);
    }
}

char read_e(TPolynomial& p, TDiskFile& f) {
    for (int i = 0;; ++i) {
        int v = 0;
        const char r = decompress(f, v, p.Modulus());
        if (r == 'P')
            return 'Y';
        // The end byte is tested first, so exactly RING_ORDER values are accepted and one more is
        // an error.
        if (r != 'Y' || i >= RING_ORDER)
            return 'E';
        if (v != 0)
            p.Set(i, v);
    }
}

// Positions up to the end byte.
bool read_positions(TDiskFile& f, TListN<int>& list) {
    for (;;) {
        int v = 0;
        const char r = decompress(f, v, 0);
        if (r == 'P')
            return true;
        if (r != 'Y')
            return false;
        list.Add(v);
    }
}

char read_bits(TPolynomial& p, TDiskFile& f, char method) {
    TListN<int> exp_list("exp_list");
    int count = 0;
    if (!read_positions(f, exp_list) || decompress(f, count, 0) != 'Y')
        return 'E';
    // One flag for every position the byte code can express, 0..4334, so a listed position can
    // index it directly.
    std::vector<bool> listed(BYTE_CODE_MAX + 1, false);
    int last = -1;
    for (int k = 1; k <= exp_list.Num_ele(); ++k) {
        listed[static_cast<size_t>(exp_list[k])] = true;
        if (exp_list[k] > last)
            last = exp_list[k];
    }
    unsigned char bits = 0;
    // Starting as if a byte were used up makes the first sign fetch one. A byte is fetched only
    // when a sign is needed, so nothing is read past the body when the count is a multiple of
    // eight.
    int used = 8;
    for (int i = 0, set = 0; set < count; ++i) {
        const bool in = i <= BYTE_CODE_MAX && listed[static_cast<size_t>(i)];
        // For 'G' no position after the last listed one can take a sign, so a count larger than
        // the list would loop forever without this test. For 'F' each further position uses a bit,
        // so the source running out ends the loop.
        if (method == 'G' && i > last)
            return 'E';
        // Skips the unlisted positions for 'G' and the listed ones, the zeros, for 'F'.
        if (in != (method == 'G'))
            continue;
        if (used == 8) {
            if (get_block(f, &bits, 1) != 1)
                return 'E';
            used = 0;
        }
        p.Set(i, (bits >> used++) & 1 ? 1 : -1);
        ++set;
    }
    return 'Y';
}

char read_sorted(TPolynomial& p, TDiskFile& f, char method) {
    p.Zero();
    TListN<int> exp_list("exp_list");
    TListN<int> d_list("d_list");
    if (!read_positions(f, exp_list))
        return 'E';
    if (method == 'H') {
        // An earlier list whose end nibble was in a low half leaves the high half pending; it must
        // not be taken for the first nibble of this one.
        prepare_nibble();
        for (;;) {
            int v = 0;
            const char r = decompress(f, v);
            if (r == 'P')
                break;
            if (r != 'Y')
                return 'E';
            d_list.Add(v);
        }
    } else if (!read_positions(f, d_list)) {
        return 'E';
    }
    // The k-th position belongs to the k-th difference, so lists of unequal length cannot be
    // paired.
    if (exp_list.Num_ele() != d_list.Num_ele())
        return 'E';
    const int M = std::abs(p.Modulus());
    long long s = 0;
    for (int k = 1; k <= exp_list.Num_ele(); ++k) {
        // Adds the differences up again and balances on the way. Modulo 31, differences 3, 17, 10
        // give 3, then 20, which becomes -11, then -1: the balanced forms of 3, 20, 30. Going on
        // from the reduced sum is right because it differs only by M.
        s += d_list[k];
        if (s > M / 2)
            s -= M;
        p.Set(exp_list[k], s);
    }
    return 'Y';
}

} // namespace

// ---------------------------------------------------------------- header and choice

bool save_header(unsigned char* buf, char method, int m) {
    buf[0] = static_cast<unsigned char>(method);
    // The ring order comes from the engine, not from the polynomial, so RING_ORDER must be the
    // polynomial's own when it is written.
    const int i = table_position(n_choicE, RING_ORDER);
    if (i < 0)
        return false;
    buf[1] = static_cast<unsigned char>(allowed_charS[i]);
    const int am = std::abs(m);
    if (am == 3) {
        buf[2] = static_cast<unsigned char>(MOD3_CHAR);
        return true;
    }
    const int j = table_position(q_choicE, am);
    if (j < 0)
        return false;
    buf[2] = static_cast<unsigned char>(allowed_charS[j]);
    return true;
}

bool get_header(char& method, int& m, const unsigned char* buf) {
    method = static_cast<char>(buf[0]);
    const int i = header_position(buf[1]);
    const bool mod3 = buf[2] == static_cast<unsigned char>(MOD3_CHAR);
    const int j = mod3 ? -1 : header_position(buf[2]);
    // A damaged header must not change the ring of the whole engine.
    if (i < 0 || (!mod3 && j < 0))
        return false;
    RING_ORDER = n_choicE[i];
    if (mod3) {
        m = -3;
        return true;
    }
    set_ntru_q(q_choicE[j]);
    m = -q_choicE[j];
    return true;
}

// An estimate that takes the values as evenly spread: those up to t cost one unit, the rest two.
// With n = 100, range = 300 and t = 238 it gives 100 * (238 + 2 * 63) / 300 = 121. The product is
// formed in 64 bits to avoid overflow.
int expected_size(int n, int range, int t) {
    if (range <= t)
        return n;
    return static_cast<int>(static_cast<long long>(n) * (t + 2LL * (range + 1 - t)) / range);
}

char smallest_method(const TPolynomial& p, int t) {
    const int nz = p.NonZero();
    const int d = p.Order();
    const int M = std::abs(p.Modulus());
    const int value_bytes = expected_size(nz, M - 1, t);
    const int index_bytes = expected_size(nz, d + 1, t);
    size_D = index_bytes + value_bytes;
    // In 'E' each zero up to the degree costs one unit, while 'D' pays for the index of each
    // non-zero coefficient instead. A tie goes to 'E'.
    size_E = (d + 1 - nz) + value_bytes;
    return size_D >= size_E ? 'E' : 'D';
}

char choose_hi(const TPolynomial& p, TListR<TPolyItem>& list) {
    const int d = p.Order();
    const int M = std::abs(p.Modulus());
    list.Stretch(d + 1);
    int n = 0;
    for (int i = 0; i <= d; ++i) {
        if (p.Coeff(i) == 0)
            continue;
        auto* item = new TPolyItem{residue(p.Coeff(i), M), i};
        list.Init(++n, item);
    }
    list.Stretch(n);
    sort<TPolyItem>(list, 1);
    // Without the sort's work arrays nothing moved; the format needs ascending values all
    // the same, and any order of equal values reads back alike.
    for (int k = 2; k <= n; ++k)
        for (int j = k; j > 1 && list[j] < list[j - 1]; --j)
            list.Swap(j, j - 1);
    // Runs from the end so that each subtraction still sees its neighbour's full value: 3, 20, 30
    // becomes 3, 17, 10. The first entry keeps its value.
    for (int k = n; k >= 2; --k)
        list[k].value -= list[k - 1].value;
    // A single difference above 89 moves the whole list to the byte code, because one method
    // letter covers all of it.
    for (int k = 1; k <= n; ++k)
        if (list[k].value > NIBBLE_CODE_MAX)
            return 'I';
    return 'H';
}

// ---------------------------------------------------------------- whole polynomials

bool TPolynomial::AppendFile(TDiskFile* f, char16_t) {
    const int d = Order();
    if (d < 0)
        return false;
    const int nz = NonZero();
    TListR<TPolyItem> c_list("c_list");
    // Modulo 3, the shorter list of positions is stored: with ten positions and four non-zeros,
    // 'G' lists four instead of six. Otherwise a polynomial with few non-zeros is sorted by value,
    // which keeps the differences small.
    char method;
    if (std::abs(modulus_) == 3)
        method = d + 1 - nz >= nz ? 'G' : 'F';
    else if (nz < RING_ORDER / 2)
        method = choose_hi(*this, c_list);
    else
        method = smallest_method(*this, BYTE_CODE_ONE);
    methoD = method;
    unsigned char header[3];
    if (!save_header(header, method, modulus_) || !put_block(f, header, 3))
        return false;
    switch (method) {
    case 'D': return append_d(*this, f);
    case 'E': return append_e(*this, f);
    case 'F':
    case 'G': return save_bits(*this, f, method);
    default: return save_sorted(f, c_list, method);
    }
}

char TPolynomial::Read(TDiskFile& f, char16_t) {
    unsigned char header[3];
    char method = 0;
    int m = 0;
    if (get_block(f, header, 3) != 3 || !get_header(method, m, header))
        return 'E';
    // Cleared only once the header is accepted, so a bad header leaves the polynomial as it was.
    // The readers rely on this for the coefficients they skip.
    Zero();
    modulus_ = m;
    methoD = method;
    char r;
    switch (method) {
    case 'D': r = read_d(*this, f); break;
    case 'E': r = read_e(*this, f); break;
    case 'F':
    case 'G': r = read_bits(*this, f, method); break;
    case 'H':
    case 'I': r = read_sorted(*this, f, method); break;
    case 'S': return 'S';
    default: return 'U';
    }
    // Success is therefore 'L' when nothing follows the body and 'Y' when more data does; callers
    // reading two polynomials in a row tell the halves apart by this.
    return r == 'Y' ? at_end(f) : r;
}
