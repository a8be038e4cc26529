// TFPolynomial: storage and exact fraction arithmetic in the ring.
#include "crypto/pubkey/keypair/fpolynomial.h"

#include <algorithm>
#include <cstdlib>

#include "crypto/pubkey/keypair/fractions.h"
#include "crypto/ring/number_functions.h"
#include "crypto/ring/term_text.h"
#include "crypto/state/engine_state.h"
#include "foundation/diag/debug_msg.h"
#include "foundation/text/tstring.h"
#include "platform/os/secrets.h"

namespace {

// Bound on the product of the dividend's leading denominator and the divisor's leading numerator
// in Divide.
constexpr long long DIVIDE_LIMIT = 0xFFFE000000000LL;
constexpr long long BIG_DENOMINATOR = 2000000000LL;

} // namespace

TFPolynomial::TFPolynomial(int modulus) : TPolynomial(modulus) {}

// Not the base's copy, which would copy the coefficients before the denominators exist;
// Assign copies both together.
TFPolynomial::TFPolynomial(const TFPolynomial& p) // NOLINT(bugprone-copy-constructor-init)
    : TPolynomial(p.modulus_) {
    Assign(p);
}

TFPolynomial::~TFPolynomial() {
    // The denominators belong to a key being made, as the coefficients do.
    plat::os::clear_secret(den_.data(), den_.size() * sizeof(long long));
    den_.clear();
}

// Keeps the denominators at the numerators' capacity. Resizing fills only new slots with 1, so the
// loop also resets slots above the old upper index that may still hold a denominator from earlier
// use.
void TFPolynomial::Stretch(int n) {
    const int old_upper = upper_;
    TPolynomial::Stretch(n);
    if (static_cast<int>(den_.size()) != capacity_)
        den_.resize(static_cast<size_t>(capacity_), 1);
    for (int i = old_upper + 1; i <= upper_; ++i)
        den(i) = 1;
    if (static_cast<int>(den_.size()) != capacity_) {
        TString text(u"Size of denominator!=numerator (");
        text << upper_ << u"!=" << upper_ << u" or " << capacity_ << u"!=" << static_cast<int>(den_.size()) << u")";
        debug_msg(text.Str_ptr(), 1);
    }
}

void TFPolynomial::Zero() {
    TPolynomial::Zero();
    std::fill(den_.begin(), den_.begin() + (upper_ + 1), 1LL);
}

// Stores the fraction reduced, with the sign in the numerator and zero as 0/1: 4/-6 is kept as
// -2/3. A negative index is ignored, and the modulus is not applied.
void TFPolynomial::Set(int i, long long num, long long den_value) {
    if (i < 0)
        return;
    if (i > upper_)
        Stretch(i);
    // If the array could not grow this far, nothing is stored rather than writing past its end.
    if (i > upper_)
        return;
    simplify(num, den_value);
    coeff_[i] = num;
    den(i) = num == 0 ? 1 : den_value;
}

// Copies coefficients only: the target keeps its own modulus, and the values are not reduced by it
// until Mod or Simplify runs.
void TFPolynomial::Assign(const TFPolynomial& p) {
    if (&p == this)
        return;
    Stretch(p.upper_);
    for (int i = 0; i <= upper_; ++i) {
        coeff_[i] = p.coeff_[i];
        den(i) = p.den_[static_cast<size_t>(i)];
    }
}

TFPolynomial& TFPolynomial::operator=(const TFPolynomial& p) {
    Assign(p);
    return *this;
}

void TFPolynomial::Assign(const TPolynomial& p) {
    Stretch(p.Upper());
    for (int i = 0; i <= upper_; ++i) {
        coeff_[i] = p.Coeff(i);
        den(i) = 1;
    }
}

// The sum is left unreduced, so callers that need residues run Mod or Simplify afterwards, as
// Divide and next_coefficient do.
void TFPolynomial::add_scaled(TFPolynomial& p, int s) {
    if (p.upper_ > upper_)
        Stretch(p.upper_);
    for (int i = 0; i <= p.upper_; ++i) {
        if (p.coeff_[i] == 0)
            continue;
        long long a = coeff_[i], b = den(i);
        add_fractions(a, b, s * p.coeff_[i], p.den_[static_cast<size_t>(i)]);
        coeff_[i] = a;
        den(i) = a == 0 ? 1 : b;
    }
}

// The sum is built in a separate object, so either operand may be *this.
void TFPolynomial::Add(TFPolynomial& p1, TFPolynomial& p2) {
    TFPolynomial sum(p1);
    sum.add_scaled(p2, 1);
    Assign(sum);
}

void TFPolynomial::Subtract(TFPolynomial& p1, TFPolynomial& p2) {
    TFPolynomial diff(p1);
    diff.add_scaled(p2, -1);
    Assign(diff);
}

void TFPolynomial::AddTo(TFPolynomial& p) { add_scaled(p, 1); }

void TFPolynomial::SubtractFrom(TFPolynomial& p) { add_scaled(p, -1); }

// The copy is needed because the other overload clears its target before it reads the source.
void TFPolynomial::MultiplyBy(int shift, long long num, long long den_value) {
    TFPolynomial copy(*this);
    MultiplyBy(copy, shift, num, den_value);
}

// Multiplies by num/den_value times x^shift and then applies the modulus, but not x^N - 1. Terms
// pushed below x^0 are dropped: a shift of -1 turns 3x^2 + 5 into 3x.
void TFPolynomial::MultiplyBy(TFPolynomial& p, int shift, long long num, long long den_value) {
    if (&p == this) {
        MultiplyBy(shift, num, den_value);
        return;
    }
    const int d = p.Order();
    Stretch(std::max(d + shift, -1));
    Zero();
    for (int i = 0; i <= d; ++i) {
        if (p.coeff_[i] == 0 || i + shift < 0)
            continue;
        long long a = p.coeff_[i], b = p.den_[static_cast<size_t>(i)];
        multiply_fractions(a, b, num, den_value);
        Set(i + shift, a, b);
    }
    Mod();
}

// Sums the products p1[i] * p2[k-i] for each k, then wraps the result by x^N - 1; with N = 5, x^3
// times x^4 gives x^2. When this object has a modulus, the operands are themselves reduced in
// place by their own moduli. Copies are taken first if one of them is *this.
void TFPolynomial::Multiply(TFPolynomial& p1, TFPolynomial& p2) {
    if (&p1 == this || &p2 == this) {
        TFPolynomial a(p1), b(p2);
        Multiply(a, b);
        return;
    }
    const int d1 = p1.Order(), d2 = p2.Order();
    if (d1 < 0 || d2 < 0) {
        Zero();
        return;
    }
    Stretch(d1 + d2);
    if (modulus_ != 0) {
        p1.Mod();
        p2.Mod();
    }
    Zero();
    for (int k = 0; k <= upper_; ++k) {
        long long a = 0, b = 1;
        for (int i = std::max(0, k - p2.upper_); i <= std::min(k, p1.upper_); ++i) {
            if (p1.coeff_[i] == 0 || p2.coeff_[k - i] == 0)
                continue;
            long long c = p1.coeff_[i], d = p1.den_[static_cast<size_t>(i)];
            multiply_fractions(c, d, p2.coeff_[k - i], p2.den_[static_cast<size_t>(k - i)]);
            add_fractions(a, b, c, d);
        }
        coeff_[k] = a;
        den(k) = a == 0 ? 1 : b;
    }
    Mod();
    ModXN_1();
}

// Brings a value into 0..m first; a negative modulus then moves anything above m/2, halved as an
// integer, down by m. With -11 the bound is 5, so 9 becomes -2, while 9/2 stays. Subtracting m
// times the denominator keeps the fraction reduced.
void TFPolynomial::Mod() {
    if (modulus_ == 0)
        return;
    const int am = std::abs(modulus_);
    for (int i = 0; i <= upper_; ++i) {
        if (coeff_[i] == 0)
            continue;
        long long a = coeff_[i], b = den(i);
        mod_fraction(a, b, am);
        if (modulus_ < 0 && gt(a, b, am / 2, 1))
            a -= static_cast<long long>(am) * b;
        coeff_[i] = a;
        den(i) = a == 0 ? 1 : b;
    }
}

// The remainder of the division is the wrapped polynomial and stays in *this; the quotient is
// dropped.
bool TFPolynomial::ModXN_1() {
    TFPolynomial divisor(-std::abs(modulus_));
    divisor.Set(RING_ORDER, 1, 1);
    divisor.Set(0, -1, 1);
    TFPolynomial quotient(-std::abs(modulus_));
    return Divide(quotient, divisor);
}

// Long division that leaves the remainder in *this. Each step cancels the leading term a/b with
// the factor (a/b) * (d/c), where c/d leads the divisor. For 1/2 over 3 that factor is 1/6, and
// the guard checks the 2 * 3 before it is formed. The divisor is non-zero here, so c is too.
bool TFPolynomial::Divide(TFPolynomial& quotient, TFPolynomial& divisor) {
    quotient.Zero();
    const int dd = divisor.Order();
    if (dd < 0)
        return false;
    long long c = 0, d = 1;
    divisor.GetLC(c, d);
    for (int deg = Order(); deg >= dd; deg = Order()) {
        long long a = 0, b = 1;
        GetLC(a, b);
        if (b > DIVIDE_LIMIT / abs64(c))
            return false;
        long long fn = a, fd = b;
        multiply_fractions(fn, fd, d, c);
        simplify(fn, fd);
        const int shift = deg - dd;
        TFPolynomial t(-std::abs(modulus_));
        t.MultiplyBy(divisor, shift, fn, fd);
        SubtractFrom(t);
        Simplify();
        quotient.Set(shift, fn, fd);
        // A leading coefficient that the modulus cannot cancel (no inverse of its
        // denominator) would make the loop run for ever.
        if (Order() >= deg)
            return false;
    }
    return true;
}

// Takes the least common multiple over the non-zero coefficients: 1/4 and 1/6 give 12 with pow2 =
// 4. A zero polynomial gives 1; a multiple beyond 64 bits gives 0.
long long TFPolynomial::CommonDen(long long& pow2) {
    long long l = 1;
    for (int i = 0; i <= upper_ && l >= 1; ++i)
        if (coeff_[i] != 0)
            l = common_denom(l, den(i));
    if (l < 1) {
        debug_msg(u"Common denominator: %d out of range", static_cast<int>(l), 0, 1);
        pow2 = 1;
        return 0;
    }
    pow2 = even_factors(l);
    return l;
}

// On 'Y' the polynomial has been multiplied by pow2 * odd, a factor the caller must take out
// again; on 'N' it had no fractions and is unchanged.
char TFPolynomial::Simplify(long long& pow2, long long& odd) {
    const long long l = CommonDen(pow2);
    odd = l == 0 ? 0 : l / pow2;
    if (l == 0)
        return 'E';
    if (l == 1)
        return 'N';
    for (int i = 0; i <= upper_; ++i) {
        if (coeff_[i] == 0)
            continue;
        long long a = coeff_[i], b = den(i);
        multiply_fractions(a, b, l, 1);
        coeff_[i] = a;
        den(i) = b;
    }
    if (!IntCoeff()) {
        TString text(u"Multiplying by ");
        text << l << u" should have made all coefficients integers";
        debug_msg(text.Str_ptr(), 1);
        return 'E';
    }
    return 'Y';
}

char TFPolynomial::ToInt() {
    long long pow2 = 1, odd = 1;
    return Simplify(pow2, odd);
}

// Turns the odd part of the common denominator into a multiplication by its inverse, leaving only
// powers of two below the line. With modulus 11 and 4 as the inverse of 3, 5/6 becomes 5, then 20,
// which reduces to 9, then 9/2.
bool TFPolynomial::Simplify() {
    // Without a modulus the fractions are exact rationals and stay as they are.
    if (modulus_ == 0)
        return true;
    long long pow2 = 1, odd = 1;
    const char r = Simplify(pow2, odd);
    if (r == 'E')
        return false;
    if (r == 'Y') {
        const long long inverse = get_int_inverse(odd, modulus_);
        if (inverse == 0) {
            TString text(u"Cannot find inverse of ");
            text << odd << u" (P=" << modulus_ << u")";
            debug_msg(text.Str_ptr(), 1);
            return false;
        }
        for (int i = 0; i <= upper_; ++i) {
            if (coeff_[i] == 0)
                continue;
            // Reducing before and after the multiplication by the inverse keeps the intermediate
            // numbers small.
            long long a = coeff_[i] % std::abs(modulus_), b = 1;
            multiply_fractions(a, b, inverse, 1);
            a %= std::abs(modulus_);
            multiply_fractions(a, b, 1, pow2);
            coeff_[i] = a;
            den(i) = a == 0 ? 1 : b;
        }
    }
    Mod();
    return true;
}

bool TFPolynomial::IntCoeff() const {
    for (int i = 0; i <= upper_; ++i)
        if (coeff_[i] != 0 && den_[static_cast<size_t>(i)] != 1)
            return false;
    return true;
}

bool TFPolynomial::BigFraction() const {
    for (int i = 0; i <= upper_; ++i)
        if (coeff_[i] != 0 && abs64(den_[static_cast<size_t>(i)]) > BIG_DENOMINATOR)
            return true;
    return false;
}

// A zero polynomial gives 1/1, so callers can divide by the result without a special case.
void TFPolynomial::GetLC(long long& num, long long& den_value) const {
    const int d = Order();
    num = d < 0 ? 1 : coeff_[d];
    den_value = d < 0 ? 1 : den_[static_cast<size_t>(d)];
}

void TFPolynomial::GetLCx(long long& num, long long& den_value) const {
    const int d = Order();
    num = d < 0 ? 1 : even_factors(coeff_[d]);
    den_value = d < 0 ? 1 : even_factors(den_[static_cast<size_t>(d)]);
}

// Compares the stored forms: 0 for different degrees, 'N' for a differing coefficient, 'Y' for a
// match. Residues such as 9 and -2 modulo 11 therefore differ here; Eq reduces them first.
char TFPolynomial::SameCoeff(TFPolynomial& p) {
    const int d = Order();
    if (d != p.Order())
        return 0;
    for (int i = 0; i <= d; ++i)
        if (coeff_[i] != p.coeff_[i] || (coeff_[i] != 0 && den(i) != p.den(i)))
            return 'N';
    return 'Y';
}

// If the stored forms differ, copies of both are multiplied by one common denominator and reduced
// to the balanced range before they are compared again. A mismatch is also reported as text.
bool TFPolynomial::Eq(TFPolynomial& p) {
    if (SameCoeff(p) == 'Y')
        return true;
    const int m = -std::abs(modulus_);
    TFPolynomial x(m), y(m);
    x.Assign(*this);
    y.Assign(p);
    long long p2a = 1, p2b = 1;
    const long long l = common_denom(x.CommonDen(p2a), y.CommonDen(p2b));
    x.MultiplyBy(0, l, 1);
    y.MultiplyBy(0, l, 1);
    if (x.SameCoeff(y) == 'Y' || (x.Order() < 0 && y.Order() < 0))
        return true;
    const bool was = DEBUG_POLY;
    DEBUG_POLY = true;
    TString text(u"Eq(): ");
    Append(text, 'D');
    text << u" !=\n      ";
    p.Append(text, 'D');
    DEBUG_POLY = was;
    text << u" d=" << l;
    debug_msg(text.Str_ptr(), 1);
    return false;
}

// Exchanges coefficients but not moduli. Both are stretched to the larger degree, so no non-zero
// term is lost.
void TFPolynomial::Swap(TFPolynomial& p) {
    if (&p == this)
        return;
    const int n = std::max(Order(), p.Order());
    Stretch(n);
    p.Stretch(n);
    for (int i = 0; i <= n; ++i) {
        std::swap(coeff_[i], p.coeff_[i]);
        std::swap(den(i), p.den(i));
    }
}

void TFPolynomial::Append(TString& s, char style) {
    append_terms(s, upper_, style, [this](int i) { return TTermValue{coeff_[i], den(i)}; });
}
