// TPolynomial: storage, coefficient access, reduction, sums and comparisons.
#include "crypto/ring/polynomial.h"

#include <algorithm>
#include <new>

#include "crypto/ring/coefficient_math.h"
#include "crypto/ring/number_functions.h"
#include "crypto/state/engine_state.h"
#include "foundation/diag/debug_msg.h"
#include "foundation/text/tstring.h"
#include "platform/os/secrets.h"

// Keeps a polynomial's coefficients in one owned buffer and does the work on them that needs no
// products. Growth goes through Stretch, which reports a refusal and leaves the object as it was,
// so callers check upper_ again before they write. Sums copy the first operand with Assign, add or
// subtract the second with 64-bit wrapping, then run Mod() under this object's own modulus.
// Assign, Set and Init store values unreduced, so residues need a Mod() afterwards.
TPolynomial::TPolynomial(int modulus) : modulus_(modulus) {}

// Assign reaches the virtual Stretch, which during construction runs TPolynomial's own version;
// start_, current_ and steps_ keep their defaults.
TPolynomial::TPolynomial(const TPolynomial& p) : modulus_(p.modulus_) { Assign(p); }

// Coefficients are key material or a message more often than not: cleared before they go.
void TPolynomial::release(long long* coeff, int capacity) {
    // Covers the whole capacity, since a Stretch to a lower index leaves old values above upper_.
    plat::os::clear_secret(coeff, static_cast<size_t>(capacity > 0 ? capacity : 0) * sizeof(long long));
    delete[] coeff;
}

TPolynomial::~TPolynomial() {
    release(coeff_, capacity_);
    coeff_ = nullptr;
    upper_ = -1;
    capacity_ = 0;
}

void TPolynomial::reduce_by(long long* c, int n, int m) {
    if (m == 0)
        return;
    for (int i = 0; i < n; ++i)
        c[i] = reduce_coefficient(c[i], m);
}

void TPolynomial::Stretch(int n) {
    if (n < -1) {
        debug_msg(u"Invalid polynomial order: %d", n, 0, 1);
        return;
    }
    if (n + 1 > capacity_) {
        // With N = 100, order 150 gets 205 slots and order 250 gets 255. The sum is made in 64
        // bits and refused beyond the range of the int capacity_.
        const long long slots = std::max(2LL * RING_ORDER, static_cast<long long>(n)) + 5;
        long long* grown = slots <= 0x7fffffff ? new (std::nothrow) long long[static_cast<size_t>(slots)] : nullptr;
        if (!grown) {
            TString text(std::bad_alloc().what());
            text << u"\nwhile stretching allocating coefficients of order: " << n;
            debug_msg(text.Str_ptr(), 1);
            return;
        }
        std::copy(coeff_, coeff_ + (upper_ + 1), grown);
        release(coeff_, capacity_);
        coeff_ = grown;
        capacity_ = static_cast<int>(slots);
    }
    // Slots above the old upper index hold raw memory or leftovers from a shrink, so growth zeroes
    // them; for a smaller n the loop is empty and the top is just dropped.
    for (int i = upper_ + 1; i <= n; ++i)
        coeff_[i] = 0;
    upper_ = n;
}

void TPolynomial::Zero() { std::fill(coeff_, coeff_ + (upper_ + 1), 0LL); }

void TPolynomial::Init(int v) { std::fill(coeff_, coeff_ + (upper_ + 1), static_cast<long long>(v)); }

void TPolynomial::Set(int i, long long v) {
    if (i > upper_)
        Stretch(i);
    if (i >= 0 && i <= upper_)
        coeff_[i] = v;
}

int TPolynomial::Order() const {
    for (int i = upper_; i >= 0; --i)
        if (coeff_[i] != 0)
            return i;
    return -1;
}

int TPolynomial::NonZero() const {
    return static_cast<int>(std::count_if(coeff_, coeff_ + (upper_ + 1), [](long long c) { return c != 0; }));
}

void TPolynomial::GetLC(long long& lc) const {
    const int d = Order();
    lc = d < 0 ? 1 : coeff_[d];
}

int TPolynomial::Width() const {
    // Both ends start at 0, so 0 counts as a value: coefficients 3 and 5 give 5, not 2.
    long long lo = 0, hi = 0;
    for (int i = 0; i <= upper_; ++i) {
        lo = std::min(lo, coeff_[i]);
        hi = std::max(hi, coeff_[i]);
    }
    return static_cast<int>(hi - lo);
}

void TPolynomial::Mod() { reduce_by(coeff_, upper_ + 1, modulus_); }

long long TPolynomial::Mod(long long v) const { return reduce_coefficient(v, modulus_); }

void TPolynomial::SetMod(int m) {
    const long long old = abs64(modulus_);
    const long long am = abs64(m);
    modulus_ = static_cast<int>(-am);
    // Going from 128 to 3 reduces at once; from 3 to 128, or from no modulus, the values stay as
    // they are until the next Mod().
    if (am > 0 && am < old)
        Mod();
}

void TPolynomial::Assign(const TPolynomial& p) {
    if (&p == this)
        return;
    Stretch(p.upper_);
    const int n = std::min(upper_, p.upper_) + 1;
    std::copy(p.coeff_, p.coeff_ + n, coeff_);
}

TPolynomial& TPolynomial::operator=(const TPolynomial& p) {
    if (&p != this)
        Assign(p);
    return *this;
}

// b must not be this object, because Assign overwrites the coefficients before AddTo reads them;
// Subtract has the same rule.
void TPolynomial::Add(TPolynomial& a, TPolynomial& b) {
    Stretch(std::max(a.upper_, b.upper_));
    Stretch(a.upper_);
    Assign(a);
    AddTo(b);
}

void TPolynomial::Subtract(TPolynomial& a, TPolynomial& b) {
    Stretch(std::max(a.upper_, b.upper_));
    Stretch(a.upper_);
    Assign(a);
    SubtractFrom(b);
}

void TPolynomial::AddTo(TPolynomial& p) {
    if (p.upper_ > upper_)
        Stretch(p.upper_);
    const int n = std::min(upper_, p.upper_);
    for (int i = 0; i <= n; ++i)
        coeff_[i] = wrap_add(coeff_[i], p.coeff_[i]);
    Mod();
}

void TPolynomial::SubtractFrom(TPolynomial& p) {
    if (p.upper_ > upper_)
        Stretch(p.upper_);
    const int n = std::min(upper_, p.upper_);
    for (int i = 0; i <= n; ++i)
        coeff_[i] = wrap_sub(coeff_[i], p.coeff_[i]);
    Mod();
}

void TPolynomial::Reduce() {
    long long g = 0;
    for (int i = 0; i <= upper_; ++i)
        if (coeff_[i] != 0)
            g = gcd(g, coeff_[i]);
    if (g == 0)
        return;
    for (int i = 0; i <= upper_; ++i)
        if (coeff_[i] != 0)
            coeff_[i] /= g;
}

bool TPolynomial::Eq(TPolynomial& p) {
    const int n = std::max(Order(), p.Order());
    // Stored values are compared, not residue classes: under modulus 3, -1 and 2 differ. Coeff()
    // gives 0 past upper_, so unequal lengths do no harm.
    for (int i = 0; i <= n; ++i)
        if (Coeff(i) != p.Coeff(i))
            return false;
    return true;
}

void TPolynomial::Swap(TPolynomial& p) {
    if (&p == this)
        return;
    // Cutting both to the larger degree drops zeros only.
    const int n = std::max(Order(), p.Order());
    Stretch(n);
    p.Stretch(n);
    const int m = std::min(upper_, p.upper_);
    for (int i = 0; i <= m; ++i)
        std::swap(coeff_[i], p.coeff_[i]);
}
