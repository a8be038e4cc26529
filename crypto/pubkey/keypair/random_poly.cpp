// Random small polynomials and the stepwise search for ternary candidates.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "crypto/pubkey/keypair/draw_source.h"
#include "crypto/ring/coefficient_math.h"
#include "crypto/ring/number_functions.h"
#include "crypto/ring/polynomial.h"
#include "crypto/state/engine_state.h"
#include "foundation/diag/debug_msg.h"
#include "foundation/lists/tlistn.h"

namespace {

constexpr int SECURE_MIN = 71;
constexpr int COUNTER_DIGITS = 20;

long long cycled(long long c) { return c > 0 ? -1 : c + 1; }

} // namespace

int TPolynomial::Random(int count, int order) {
    const int n_ring = RING_ORDER;
    if (count > n_ring) {
        debug_msg(u"Random() has too many non-zero coefficients: %d", count, 0, 1);
        return 0;
    }
    Stretch(order);
    int c = count;
    if (c == 0)
        c = SECURE_MIN + 2 * static_cast<int>(draw_value(0, (n_ring / 3 - SECURE_MIN) / 2));
    if (c > order + 1) {
        debug_msg(u"Random() order is too big: %d", order, 0, 1);
        return 0;
    }
    Zero();
    const int am = std::abs(modulus_);
    const int s = am == 3 ? 1 : 2 * static_cast<int>(draw_value(0, 11)) - 11;
    // A small count with a large surplus would ask for more signs than places.
    const int positives = std::clamp((s + c) / 2, 0, std::max(order, 0));
    const int negatives = std::clamp(positives - s, 0, std::max(order, 0) - positives);

    TListN<int> places("order", order);
    for (int j = 1; j <= order; ++j)
        places[j] = j;
    TListN<int> choose("choose");
    if (draw_seq(choose, positives, places))
        for (int t = 1; t <= positives; ++t)
            coeff_[choose[t] - 1] = am == 3 ? 1 : draw_value(1, am / 2);
    if (draw_seq(choose, negatives, places))
        for (int t = 1; t <= negatives; ++t)
            coeff_[choose[t] - 1] = am == 3 ? -1 : -draw_value(1, am / 2);
    start_ = current_ = Order();
    Stretch(Order());
    return c;
}

bool TPolynomial::IsSecure() {
    if (std::abs(modulus_) != 3) {
        debug_msg(u"IsSecure() should be called only for NTRU_P", 1);
        return false;
    }
    for (int i = 0; i <= upper_; ++i) {
        if (coeff_[i] < -1 || coeff_[i] > 1) {
            debug_msg(u"IsSecure() coefficient[%d] is invalid", i, 0, 1);
            return false;
        }
    }
    return NonZero() >= SECURE_MIN;
}

void TPolynomial::AdvanceStep(char mode, int k) {
    switch (mode) {
    case '1': StepDown(); return;
    case 'U':
    case 'L': CountOn(mode == 'L'); return;
    case 'R': Random(0, RING_ORDER - 1); return;
    case 'G':
        if (std::abs(k) >= 2) {
            MultiplyBy(0, get_int_inverse(k, NTRU_Q));
            return;
        }
        FlipSigns(1);
        return;
    case 'N': FlipSigns(k); return;
    default: return;
    }
}

// Cycles the current coefficient through its three values; after the third step the one
// below it (wrapping from 0 to the top) takes its first step. The walk ends (current -1)
// when it comes back to where it started.
void TPolynomial::StepDown() {
    if (current_ < 0 || current_ > upper_) {
        current_ = -1;
        return;
    }
    coeff_[current_] = cycled(coeff_[current_]);
    if (++steps_ < 3)
        return;
    current_ = current_ == 0 ? upper_ : current_ - 1;
    if (current_ == start_) {
        current_ = -1;
        return;
    }
    coeff_[current_] = cycled(coeff_[current_]);
    steps_ = 1;
}

// Counts on by one with the coefficients as ternary digits: from the top down, or from
// coefficient 0 up over the counter's digits (from_low). A count that leaves the polynomial
// zero grows it by a coefficient and counts again.
void TPolynomial::CountOn(bool from_low) {
    if (from_low && upper_ < COUNTER_DIGITS - 1)
        Stretch(COUNTER_DIGITS - 1);
    for (;;) {
        if (from_low) {
            for (int i = 0; i < COUNTER_DIGITS; ++i) {
                coeff_[i] = cycled(coeff_[i]);
                if (coeff_[i] != 0)
                    break;
            }
        } else {
            for (int i = upper_; i >= 0; --i) {
                coeff_[i] = cycled(coeff_[i]);
                if (coeff_[i] != 0)
                    break;
            }
        }
        if (Order() >= 0)
            return;
        Stretch(upper_ + 1);
    }
}

// Negates the non-zero coefficients from the k-th of them on, at most the counter's digits,
// up to the first that turns positive.
void TPolynomial::FlipSigns(int k) {
    int number = 0;
    int flipped = 0;
    for (int i = 0; i <= upper_ && flipped < COUNTER_DIGITS; ++i) {
        if (coeff_[i] == 0 || ++number < k)
            continue;
        coeff_[i] = -coeff_[i];
        ++flipped;
        if (coeff_[i] > 0)
            break;
    }
}

bool TPolynomial::Advance(char mode, int k) {
    switch (mode) {
    case 'N':
    case 'G': AdvanceStep(mode, k); return true;
    case '1':
    case 'U':
    case 'L':
    case 'R':
        for (;;) {
            if (mode == '1' && current_ < 0)
                return false;
            AdvanceStep(mode, k);
            if (mode == '1' && current_ < 0)
                return false;
            if (IsSecure())
                return true;
            if (std::abs(modulus_) != 3)
                return false; // no step can make it pass
        }
    default: return IsSecure();
    }
}

long long TPolynomial::PValue(int x, int* positives, int* negatives) {
    if (x == 0)
        return Coeff(0);
    int pos = 0, neg = 0;
    for (int i = 0; i <= upper_; ++i) {
        pos += coeff_[i] > 0;
        neg += coeff_[i] < 0;
    }
    if (positives)
        *positives = pos;
    if (negatives)
        *negatives = neg;
    if (modulus_ == 0)
        return 0;
    const long long am = std::abs(static_cast<long long>(modulus_));
    long long v = 0;
    if (x == 1 || x == -1) {
        uint32_t sum = 0;
        for (int i = 0; i <= upper_; ++i) {
            const auto c = static_cast<uint32_t>(coeff_[i]);
            sum = (i % 2 == 1 && x == -1) ? sum - c : sum + c;
        }
        v = static_cast<int32_t>(sum);
    } else {
        for (int i = 0; i <= upper_; ++i) {
            long long t = coeff_[i] % am;
            for (int j = 0; j < i; ++j)
                t = (t * x) % am;
            v = wrap_add(v, t);
        }
    }
    return reduce_coefficient(v, modulus_ < 0 ? -static_cast<int>(am) : static_cast<int>(am));
}
