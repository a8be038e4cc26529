// Exact fraction arithmetic for the fraction polynomials.
#include "crypto/pubkey/keypair/fractions.h"

#include "crypto/ring/coefficient_math.h"
#include "crypto/ring/number_functions.h"
#include "foundation/diag/debug_msg.h"
#include "foundation/text/tstring.h"

// The result tells only whether a common factor was divided out: 3/-5 becomes -3/5 and still
// returns false.
bool simplify(long long& a, long long& b) {
    if (b == 0) {
        TString text(u"Invalid fraction: ");
        text << a << u"/" << b << u" in simplify()";
        debug_msg(text.Str_ptr(), 1);
        return false;
    }
    if (b < 0) {
        a = wrap_sub(0, a);
        b = wrap_sub(0, b);
    }
    const long long g = gcd(a, b);
    if (g <= 1)
        return false;
    a /= g;
    b /= g;
    return true;
}

// Returns 0 when the multiple exceeds 64 bits, which CommonDen takes as its signal to stop. For 4
// and 6 it computes 6 * (4 / 2) = 12.
long long common_denom(long long b, long long d) {
    if (b == d || d == 1)
        return b;
    if (b == 1)
        return d;
    const __int128 l = static_cast<__int128>(abs64(d)) * (abs64(b) / gcd(b, d));
    return l > static_cast<__int128>(0x7fffffffffffffffLL) ? 0 : static_cast<long long>(l);
}

int num_bits(long long x) {
    if (x <= 0)
        return -1;
    return 63 - __builtin_clzll(static_cast<unsigned long long>(x));
}

// For 20 and 3 the halvings are 10, 5 and 2, so the result is 2. The bound on k keeps the shift
// below 64.
int num_bits(long long x, long long y) {
    if (x < y)
        return -1;
    int k = 0;
    while (k < 63 && (x >> (k + 1)) >= y)
        ++k;
    return k;
}

// Divides the common factor out before multiplying: 1/6 + 1/4 has g = 2 and bg = 3, giving (1 * 2
// + 1 * 3) / (3 * 4) = 5/12.
void add_fractions(long long& a, long long& b, long long c, long long d) {
    if (a == 0) {
        a = c;
        b = d;
        return;
    }
    if (c == 0)
        return;
    const long long g = gcd(b, d);
    const long long bg = b / g;
    a = wrap_add(wrap_mul(a, d / g), wrap_mul(c, bg));
    const int nb = num_bits(bg), nd = num_bits(d);
    // Bit indexes that add up to at most 61 mean a product below 2^63, so it fits.
    if (nb >= 1 && nd >= 1 && nb + nd >= 62) {
        TString text;
        text << bg << u" * " << d << u" will overflow";
        debug_msg(text.Str_ptr(), 1);
        b = bg;
    } else {
        b = bg * d;
    }
    simplify(a, b);
}

void mod_fraction(long long& a, long long& b, int m) {
    if (b == 0) {
        debug_msg(u"Invalid denominator", 1);
        return;
    }
    if (b < 0) {
        a = -a;
        b = -b;
    }
    // The product b * m is formed only when it is no larger than |a|, so it cannot overflow here.
    // With m = 11, 25/2 becomes 3/2.
    if (abs64(a) / m >= b)
        a %= b * m;
    simplify(a, b);
    // The value is above -m by now, so adding m once is enough: -3/2 becomes 19/2 for m = 11.
    if (a < 0)
        a += static_cast<long long>(m) * b;
}

// Cancels crosswise before multiplying, which keeps the products small and the result reduced: 4/9
// * 3/8 becomes 1/3 * 1/2 = 1/6.
void multiply_fractions(long long& a, long long& b, long long c, long long d) {
    simplify(a, b);
    simplify(c, d);
    if (a == 0 || c == 0) {
        a = 0;
        b = 1;
        return;
    }
    const long long g1 = gcd(a, d);
    a /= g1;
    d /= g1;
    const long long g2 = gcd(c, b);
    c /= g2;
    b /= g2;
    a = wrap_mul(a, c);
    b = wrap_mul(b, d);
}

// Cross-multiplies in 128 bits; both denominators must be positive, or the comparison would turn
// round.
bool ge(long long a, long long b, long long c, long long d) {
    return static_cast<__int128>(a) * d >= static_cast<__int128>(c) * b;
}

bool gt(long long a, long long b, long long c, long long d) {
    return static_cast<__int128>(a) * d > static_cast<__int128>(c) * b;
}

long long even_factors(long long x) {
    if (x == 0)
        return 0;
    const auto u = static_cast<unsigned long long>(x);
    // Keeps the lowest set bit: 12 gives 4.
    return static_cast<long long>(u & (~u + 1));
}
