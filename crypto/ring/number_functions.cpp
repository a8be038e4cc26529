// Number functions of the polynomial ring.
#include "crypto/ring/number_functions.h"

#include <cstring>

#include "crypto/charset/character_sets.h"
#include "crypto/state/engine_state.h"
#include "foundation/diag/debug_msg.h"
#include "foundation/text/tstring.h"

namespace {

// Negating in unsigned arithmetic keeps the most negative 64-bit value from overflowing.
unsigned long long magnitude(long long x) {
    return x < 0 ? 0ULL - static_cast<unsigned long long>(x) : static_cast<unsigned long long>(x);
}

constexpr int GCD_CACHE_MAX = 100;

} // namespace

long long abs64(long long x) { return x < 0 ? -x : x; }

// Euclid's algorithm on magnitudes, with a table for small pairs. The early returns deal with 0, 1
// and equal values, so both numbers are at least 2 at the lookup and the index offset of 2 cannot
// go negative. A zero entry means not yet computed, since a real result is at least 1. The pair 12
// and 8 stores 4 at [10][6] and at [6][10].
long long gcd(long long a, long long b) {
    unsigned long long x = magnitude(a);
    unsigned long long y = magnitude(b);
    if (x == 1 || y == 1)
        return 1;
    if (x == 0)
        return static_cast<long long>(y);
    if (y == 0 || x == y)
        return static_cast<long long>(x);
    const bool cached = x <= GCD_CACHE_MAX && y <= GCD_CACHE_MAX;
    if (cached && gcd_luT[x - 2][y - 2])
        return gcd_luT[x - 2][y - 2];
    const unsigned long long ox = x;
    const unsigned long long oy = y;
    while (y) {
        const unsigned long long r = x % y;
        x = y;
        y = r;
    }
    if (cached) {
        gcd_luT[ox - 2][oy - 2] = static_cast<int>(x);
        gcd_luT[oy - 2][ox - 2] = static_cast<int>(x);
    }
    return static_cast<long long>(x);
}

// The % operator keeps the sign of a, so -3 % 7 is -3 and becomes 4 here. This needs a positive b.
long long mod(long long a, long long b) {
    const long long r = a % b;
    return r < 0 ? r + b : r;
}

// Extended Euclid on the magnitudes of a and b, with the coefficients kept in 0..m-1. They
// therefore satisfy |a| x + m y = gcd only modulo m: for 3 and 7 the result is x = 5, y = 1, and
// 15 + 7 = 22 leaves 1.
long long xgcd(long long a, long long b, long long& x, long long& y) {
    const long long m = abs64(b);
    // Callers never pass a zero modulus; one that did would get no coefficients rather than a
    // division by zero.
    if (m == 0) {
        x = y = 0;
        return abs64(a);
    }
    long long old_r = abs64(a), r = m;
    long long old_s = 1, s = 0;
    long long old_t = 0, t = 1;
    while (r != 0) {
        const long long q = old_r / r;
        const long long next_r = old_r - q * r;
        old_r = r;
        r = next_r;
        const long long next_s = mod(old_s - mod(q, m) * s, m);
        old_s = s;
        s = next_s;
        const long long next_t = mod(old_t - mod(q, m) * t, m);
        old_t = t;
        t = next_t;
    }
    x = mod(old_s, m);
    y = mod(old_t, m);
    return old_r;
}

void set_ntru_q(int q) {
    NTRU_Q = q;
    // The cached inverses hold for one modulus only, so a change of NTRU_Q through here must empty
    // the table.
    std::memset(inverse_luT, 0, sizeof inverse_luT);
}

// Returns 0 when there is no inverse, which callers can tell apart because a real inverse is never
// 0 for a modulus above 1. For a = 3 and m = 7 it gives 5.
long long get_int_inverse(long long a, long long m) {
    const long long mm = abs64(m);
    if (a < 0)
        a += mm;
    const long long aa = abs64(a);
    if (aa == 0)
        return 0;
    if (aa == 1)
        return 1;
    // Two even numbers share the factor 2, so the search can be skipped.
    if (aa % 2 == 0 && mm % 2 == 0)
        return 0;
    const long long r = aa % mm;
    if (r == 0)
        return 0;
    const bool cached = mm == NTRU_Q && r < INVERSE_CACHE_SIZE;
    if (cached && inverse_luT[r])
        return inverse_luT[r];
    long long x = 0, y = 0;
    if (xgcd(r, mm, x, y) != 1)
        return 0;
    if (cached)
        inverse_luT[r] = static_cast<int>(x);
    return x;
}

// Writes the magnitude of v, without a sign. Digits come out lowest first and are then appended in
// reverse; the do loop makes zero give one digit. The buffer holds the 64 digits that base 2 can
// need, and the base must be at least 2.
void convert_base(TString& s, long long v, int base) {
    char digits[72];
    int n = 0;
    unsigned long long u = magnitude(v);
    const auto b = static_cast<unsigned long long>(base);
    do {
        digits[n++] = digit_chaR[u % b];
        u /= b;
    } while (u);
    s = u"";
    while (n > 0)
        s << static_cast<char16_t>(digits[--n]);
}

long long power64(long long x, int n) {
    if (n < 2)
        return x;
    auto v = static_cast<unsigned long long>(x);
    for (int k = 1; k < n; ++k)
        v *= v;
    return static_cast<long long>(v);
}

void swap(long long& a, long long& b) {
    const long long t = a;
    a = b;
    b = t;
}

// The first character is the most significant digit. A character outside the alphabet is folded
// into the digit range by its code instead of being rejected.
long long base87_value(const char16_t* s, int n) {
    long long v = 0;
    for (int i = 0; i < n; ++i) {
        const int d = allowed_index(s[i]);
        v = v * ALLOWED_SIZE + (d >= 0 ? d : s[i] % ALLOWED_SIZE);
    }
    return v;
}

long long get_value(TString& s) {
    int n = s.Length();
    if (n >= 10) {
        // The text is a key: the report gives its length only.
        TString text(u"Input to get_value(");
        text << n << u" chars) should be <= " << 9 << u" chars";
        debug_msg(text.Str_ptr(), 1);
        n = 9;
    }
    return base87_value(s.Str_ptr(), n);
}

// Each digit goes in at the front, lowest first, so v lands ahead of the text already in s; Recall
// relies on this to put higher groups before lower ones. Missing places up to min are filled with
// the alphabet's first character.
void insert_base87(TString& s, long long v, int min) {
    if (v < 0)
        v = 0; // no digits exist for a negative value; never read outside the alphabet
    if (min < 1 && v == 0)
        return;
    int written = 0;
    while (v > 0 || written < min) {
        s.Insert(static_cast<char16_t>(allowed_charS[v % ALLOWED_SIZE]), 0);
        v /= ALLOWED_SIZE;
        ++written;
    }
}
