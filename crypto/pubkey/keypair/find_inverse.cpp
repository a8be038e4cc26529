// FindInverse inverts a ring element by the extended Euclidean algorithm, with rational
// coefficients, reducing by x^N - 1 and by the modulus as it goes; width_ok beside it.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "crypto/pubkey/keypair/fpolynomial.h"
#include "crypto/state/engine_state.h"
#include "foundation/diag/debug_msg.h"
#include "foundation/text/tstring.h"

namespace {

// Caps the denominator of a remainder's leading coefficient, which FindInverse checks before it
// divides by that coefficient.
constexpr long long REMAINDER_LIMIT = 4000000000LL;

bool is_one(const TFPolynomial& p) { return p.Order() == 0 && p.Num(0) == 1 && p.Den(0) == 1; }

// x := a - q * b, reduced, scaled by num/den and simplified.
void next_coefficient(TFPolynomial& x, TFPolynomial& a, TFPolynomial& q, TFPolynomial& b, long long num,
                      long long den) {
    TFPolynomial qb(x.Modulus());
    qb.Multiply(q, b);
    qb.Simplify();
    x.Subtract(a, qb);
    x.Mod();
    x.MultiplyBy(0, num, den);
    x.Simplify();
}

} // namespace

// Keeps two relations modulo x^N - 1 and the modulus: A times the original polynomial equals
// *this, and B times it equals R. A pass replaces *this by its remainder modulo R, carries the
// same quotient into A and B, and swaps. Once R is zero, A is the candidate. The object is
// overwritten: 'Y', 'I' and 'V' leave the candidate in it, '1' the last divisor.
char TFPolynomial::FindInverse() {
    if (modulus_ == 0) {
        debug_msg(u"Modulus not provided in FindInverse()", 1);
        return 'M';
    }
    modulus_ = -std::abs(modulus_);
    const int m = modulus_;
    TFPolynomial f0(*this);
    long long a = 1, b = 1;
    GetLC(a, b);
    MultiplyBy(0, b, a);
    TFPolynomial A(m), B(m), C(m), E(m), R(m);
    A.Set(0, b, a);
    E.Set(0, 1, 1);
    R.Set(RING_ORDER, 1, 1);
    R.Set(0, -1, 1);
    while (R.Order() >= 0) {
        R.Mod();
        TFPolynomial Q(m);
        if (!Divide(Q, R))
            return 'D';
        Q.Simplify();
        // A zero remainder yields 1/1 here, so the scaling below changes nothing and the loop ends
        // after the swap.
        long long n = 1, d = 1;
        GetLC(n, d);
        if (d > REMAINDER_LIMIT)
            return 'L';
        MultiplyBy(0, d, n);
        TFPolynomial D1(m), D2(m);
        next_coefficient(D1, A, Q, B, d, n);
        A = B;
        B = D1;
        next_coefficient(D2, C, Q, E, d, n);
        C = E;
        E = D2;
        Swap(R);
    }
    if (!A.IntCoeff()) {
        Assign(A);
        return 'I';
    }
    TFPolynomial P(m);
    P.Multiply(A, f0);
    if (is_one(P)) {
        if (!is_one(*this))
            return '1';
        Assign(A);
        return 'Y';
    }
    Assign(A);
    return 'V';
}

// Modulus 0 keeps the products exact integers; k and g then get -3 and -11 back. Random follows
// the current draw source, so under the bank these draws also move on the sequence that the next
// attempt of make_key_pair draws from.
bool width_ok(TPolynomial& k, TPolynomial& g) {
    if (std::abs(k.Modulus()) != 3 || std::abs(g.Modulus()) != 11) {
        TString text(u"Wrong modulus: f=");
        text << std::abs(k.Modulus()) << u" g=" << std::abs(g.Modulus());
        debug_msg(text.Str_ptr(), 1);
        return false;
    }
    const int n = RING_ORDER;
    TPolynomial r(-3);
    r.Random(4 * n / 5, n - 1);
    r.SetMod(0);
    k.SetMod(0);
    TPolynomial p1(0);
    p1.Multiply(k, r);
    TPolynomial s(-11);
    s.Random(n / 3, 3 * n / 8);
    s.SetMod(0);
    g.SetMod(0);
    TPolynomial p2(0);
    p2.Multiply(s, g);
    p2.MultiplyBy(0, 3);
    p2.AddTo(p1);
    k.SetMod(-3);
    g.SetMod(-11);
    long long lo = 0, hi = 0;
    for (int i = 0; i <= p2.Upper(); ++i) {
        lo = std::min(lo, p2.Coeff(i));
        hi = std::max(hi, p2.Coeff(i));
    }
    const auto width = static_cast<int32_t>(hi - lo);
    // With q = 4093 the limit is 3274.4, so a width of 3274 passes and 3275 is refused.
    if (width >= 0.8 * NTRU_Q) {
        debug_msg(u"Width of keys is too big (=%d)", width, 0, 1);
        return false;
    }
    return true;
}
