// TPolynomial: products, division and the reduction modulo x^N - 1.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "crypto/ring/coefficient_math.h"
#include "crypto/ring/number_functions.h"
#include "crypto/ring/polynomial.h"
#include "crypto/state/engine_state.h"
#include "foundation/diag/debug_msg.h"
#include "foundation/text/tstring.h"

namespace {

bool even_modulus(int m) { return m != 0 && m % 2 == 0; }

long long largest_magnitude(const long long* c, int n) {
    long long most = 0;
    for (int i = 0; i < n; ++i)
        most = std::max(most, c[i] < 0 ? -c[i] : c[i]);
    return most;
}

// out[k] += SIGN * in[k] for k < count: the rows of a ternary factor (the key wrap's keys
// and messages) only add or subtract. Eight terms a step through fixed offsets take one
// pointer step per eight terms, which a sanitized build checks each time; an optimised
// build vectorises it as it does a plain loop.
template <int SIGN> void add_unit_row(int32_t* out, const int16_t* in, size_t count) {
    int32_t* const end = out + count;
    while (end - out >= 8) {
        out[0] += SIGN * in[0];
        out[1] += SIGN * in[1];
        out[2] += SIGN * in[2];
        out[3] += SIGN * in[3];
        out[4] += SIGN * in[4];
        out[5] += SIGN * in[5];
        out[6] += SIGN * in[6];
        out[7] += SIGN * in[7];
        out += 8;
        in += 8;
    }
    for (; out != end; ++out, ++in)
        *out += SIGN * *in;
}

// out[k] += f * in[k] for k < count: 16-bit factors, 32-bit sums.
void add_scaled_row(int32_t* out, const int16_t* in, int count, int16_t f) {
    for (int k = 0; k < count; ++k)
        out[k] += static_cast<int32_t>(f) * in[k];
}

// The cyclic convolution of residues that fit 16 bits: products of 16-bit factors summed in
// 32 bits, which the processor does several at a time; every `chunk` rows the 32-bit sums
// are added into the 64-bit result before they could overflow. The sums are the same
// integers as in the 64-bit loop.
void convolve_narrow(const long long* a, int ea, const long long* b, int eb, int n, long long* c, int chunk) {
    const int held = std::min(n, ea + eb + 1); // no term lands at or beyond this index
    static std::vector<int16_t> narrow_b;
    static std::vector<int32_t> sums;
    narrow_b.assign(b, b + (eb + 1));
    sums.assign(static_cast<size_t>(n), 0);
    int32_t* acc = sums.data();
    const int16_t* bj = narrow_b.data();
    int rows = 0;
    for (int i = 0; i <= ea; ++i) {
        const auto ai = static_cast<int16_t>(a[i]);
        if (ai == 0)
            continue;
        // Terms with i + j < N land on i + j, the rest wrap round to i + j - N.
        const int straight = std::min(eb, n - 1 - i);
        const auto wrapped = static_cast<size_t>(eb - straight);
        if (ai == 1) {
            add_unit_row<1>(acc + i, bj, static_cast<size_t>(straight) + 1);
            add_unit_row<1>(acc, bj + straight + 1, wrapped);
        } else if (ai == -1) {
            add_unit_row<-1>(acc + i, bj, static_cast<size_t>(straight) + 1);
            add_unit_row<-1>(acc, bj + straight + 1, wrapped);
        } else {
            add_scaled_row(acc + i, bj, straight + 1, ai);
            add_scaled_row(acc, bj + straight + 1, eb - straight, ai);
        }
        if (++rows == chunk) {
            for (int k = 0; k < held; ++k)
                c[k] += acc[k];
            sums.assign(static_cast<size_t>(n), 0);
            rows = 0;
        }
    }
    for (int k = 0; k < held; ++k)
        c[k] += acc[k];
}

// The same cyclic convolution in 64 bits, for factors too wide for the narrow one.
void convolve_wide(const long long* a, int ea, const long long* b, int eb, int n, long long* c) {
    for (int i = 0; i <= ea; ++i) {
        const long long ai = a[i];
        if (ai == 0)
            continue;
        const int straight = std::min(eb, n - 1 - i); // j with i + j < N
        for (int j = 0; j <= straight; ++j)
            c[i + j] += ai * b[j];
        for (int j = straight + 1; j <= eb; ++j) // i + j >= N lands on i + j - N
            c[i + j - n] += ai * b[j];
    }
}

// The plain product into c[0..upper], every sum wrapping at 64 bits; the caller reduces and
// folds it. Factors of any degree and size come this way (a damaged key block among them),
// so the rows go eight terms a step, as the unit rows do.
void multiply_wrapping(const long long* a, int ea, const long long* b, int eb, int upper, long long* c) {
    for (int i = 0; i <= ea; ++i) {
        const long long ai = a[i];
        const int last = std::min(eb, upper - i);
        if (ai == 0 || last < 0)
            continue;
        long long* out = c + i;
        const long long* in = b;
        long long* const end = out + last + 1;
        while (end - out >= 8) {
            out[0] = wrap_add(out[0], wrap_mul(ai, in[0]));
            out[1] = wrap_add(out[1], wrap_mul(ai, in[1]));
            out[2] = wrap_add(out[2], wrap_mul(ai, in[2]));
            out[3] = wrap_add(out[3], wrap_mul(ai, in[3]));
            out[4] = wrap_add(out[4], wrap_mul(ai, in[4]));
            out[5] = wrap_add(out[5], wrap_mul(ai, in[5]));
            out[6] = wrap_add(out[6], wrap_mul(ai, in[6]));
            out[7] = wrap_add(out[7], wrap_mul(ai, in[7]));
            out += 8;
            in += 8;
        }
        for (; out != end; ++out, ++in)
            *out = wrap_add(*out, wrap_mul(ai, *in));
    }
}

} // namespace

void TPolynomial::fold_xn_1() {
    const int n = RING_ORDER;
    if (n < 1)
        return;
    for (int i = upper_; i >= n; --i) {
        if (coeff_[i] == 0)
            continue;
        // Both terms are residues (or plain integers with modulus 0), so the sum stays small.
        coeff_[i - n] = reduce_coefficient(
            wrap_add(reduce_coefficient(coeff_[i - n], modulus_), reduce_coefficient(coeff_[i], modulus_)), modulus_);
        coeff_[i] = 0;
    }
    Mod();
}

bool TPolynomial::ModXN_1() {
    if (even_modulus(modulus_)) {
        debug_msg(u"Cannot divide with P=%d", modulus_, 0, 1);
        return false;
    }
    // Dividing by x^N - 1 (leading coefficient 1) adds every coefficient at i >= N into
    // i - N; folding does the same in one linear pass.
    fold_xn_1();
    return true;
}

void TPolynomial::Multiply(TPolynomial& a, TPolynomial& b) {
    if (&a == this || &b == this) {
        // The product is built in place, so a factor that is this polynomial is copied first.
        TPolynomial fa(a), fb(b);
        Multiply(fa, fb);
        return;
    }
    const int da = a.Order();
    const int db = b.Order();
    if (da < 0 || db < 0) {
        Zero();
        return;
    }
    Stretch(da + db);
    a.Mod();
    b.Mod();
    Zero();
    const int n = RING_ORDER;
    const int ea = std::min(a.Order(), upper_);
    const int eb = b.Order();
    if (ea < 0 || eb < 0) {
        Mod();
        ModXN_1();
        return;
    }

    // The direct cyclic convolution is exact when no partial sum can leave 64 bits; the
    // result then equals the full product reduced term by term and folded.
    const long long ma = largest_magnitude(a.coeff_, ea + 1);
    const long long mb = largest_magnitude(b.coeff_, eb + 1);
    const __int128 bound = static_cast<__int128>(ma) * mb * (std::min(ea, eb) + 1);
    const bool direct = !even_modulus(modulus_) && n >= 1 && ea < n && eb < n && upper_ == da + db &&
                        bound < (static_cast<__int128>(1) << 62);
    long long* c = coeff_;
    const long long pair_max = ma * mb;
    if (direct && ma <= 32767 && mb <= 32767 && pair_max > 0 && 0x7fffffffLL / pair_max >= 16) {
        const auto chunk = static_cast<int>(std::min(0x7fffffffLL / pair_max, 1LL << 20));
        convolve_narrow(a.coeff_, ea, b.coeff_, eb, n, c, chunk);
        Mod();
        return;
    }
    if (direct) {
        convolve_wide(a.coeff_, ea, b.coeff_, eb, n, c);
        Mod();
        return;
    }
    multiply_wrapping(a.coeff_, ea, b.coeff_, eb, upper_, c);
    Mod();
    ModXN_1();
}

void TPolynomial::MultiplyBy(TPolynomial& p, int shift, long long f) {
    if (&p == this) {
        MultiplyBy(shift, f);
        return;
    }
    shift = std::max(shift, 0);
    p.Stretch(upper_ + shift);
    p.Zero();
    const int last = std::min(upper_, p.upper_ - shift);
    for (int i = 0; i <= last; ++i)
        p.coeff_[i + shift] = wrap_mul(coeff_[i], f);
    p.Mod();
}

void TPolynomial::MultiplyBy(int shift, long long f) {
    shift = std::max(shift, 0);
    const int old = upper_;
    Stretch(old + shift);
    if (upper_ != old + shift)
        shift = 0; // refused stretch: scale in place, write nothing beyond the upper index
    for (int i = std::min(old, upper_); i >= 0; --i)
        coeff_[i + shift] = wrap_mul(coeff_[i], f);
    for (int i = 0; i < shift; ++i)
        coeff_[i] = 0;
    Mod();
}

bool TPolynomial::Divide(TPolynomial& Q, TPolynomial& D) {
    if (even_modulus(modulus_)) {
        debug_msg(u"Cannot divide with P=%d", modulus_, 0, 1);
        return false;
    }
    const int dd = D.Order();
    if (dd < 0)
        return false;
    const int am = modulus_ < 0 ? -modulus_ : modulus_;
    TPolynomial divisor(-am);
    divisor.Assign(D);
    long long lc = 0;
    divisor.GetLC(lc);
    const long long first_lc = lc < 0 ? -lc : lc;
    if (first_lc != 1) {
        // Plain integers can only be divided by a divisor that leads with +1 or -1.
        if (am == 0)
            return false;
        const long long inv = get_int_inverse(first_lc, am);
        if (inv == 0)
            return false;
        divisor.MultiplyBy(0, inv);
        MultiplyBy(0, inv);
        divisor.GetLC(lc);
    }
    Q.Zero();
    // Every step removes the leading term (lc is +1 or -1), so the degree falls each time.
    for (int guard = Order() - dd + 1; Order() >= dd && guard >= 0; --guard) {
        const int k = Order() - dd;
        long long lead = 0;
        GetLC(lead);
        const long long c = lead / lc;
        TPolynomial t(-am);
        divisor.MultiplyBy(t, k, c);
        SubtractFrom(t);
        if (k > Q.upper_)
            Q.Stretch(k);
        if (k <= Q.upper_)
            Q.coeff_[k] = c;
    }
    if (first_lc != 1)
        MultiplyBy(0, first_lc);
    return true;
}

bool TPolynomial::PseudoRem(long long lc, int i, int j) {
    Reduce();
    const long long mult = power64(lc, i - j + 1);
    for (int k = 0; k <= upper_; ++k)
        if (coeff_[k] != 0)
            coeff_[k] = wrap_mul(coeff_[k], mult);
    if (lc != 0 && Coeff(i) % lc == 0)
        return true;
    // Coefficients here belong to key material: the report names the indices only.
    TString text(u"Pseudo-remainder failed:\n   orem=");
    text << i << u" odivisor=" << j;
    debug_msg(text.Str_ptr(), 1);
    return false;
}
