// TPolynomial: the text form and the base-|m| number packing.
#include "crypto/ring/coefficient_math.h"
#include "crypto/ring/polynomial.h"
#include "crypto/ring/term_text.h"
#include "crypto/state/engine_state.h"
#include "foundation/text/tstring.h"

// Writes a polynomial as text through append_terms, and packs a number into coefficients as
// base-|m| digits, lowest first, which GetEq reads back from index 0.
void TPolynomial::Append(TString& s, char style) {
    append_terms(s, upper_, style, [this](int i) { return TTermValue{coeff_[i], 1}; });
}

void TPolynomial::SetCoeff(long long v, int start) {
    const int m = modulus_ < 0 ? -modulus_ : modulus_;
    if (m < 2 || m > 36 || v < 0 || start < 0)
        return;
    // Base 2 needs at most 63 digits for a non-negative 64-bit value.
    int digits[64];
    int n = 0;
    do {
        digits[n++] = static_cast<int>(v % m);
        v /= m;
    } while (v > 0);
    Stretch(start + n - 1);
    for (int k = 0; k < n && start + k <= upper_; ++k)
        coeff_[start + k] = digits[k];
    if (modulus_ < 0)
        Mod();
}

long long TPolynomial::GetEq() const {
    const long long m = modulus_ < 0 ? -static_cast<long long>(modulus_) : modulus_;
    // 39 ternary digits stay below 3^39, which fits 64 bits; other moduli use five coefficients at
    // most. With m = -3, 5 is stored as -1, 1 and read as 2 + 1 * 3.
    const int t = upper_ < (m == 3 ? 38 : 4) ? upper_ : (m == 3 ? 38 : 4);
    long long result = 0;
    long long place = 1;
    for (int i = 0; i <= t; ++i) {
        const long long d = coeff_[i] < 0 ? coeff_[i] + m : coeff_[i];
        result = wrap_add(result, wrap_mul(d, place));
        place = wrap_mul(place, m);
    }
    return result;
}
