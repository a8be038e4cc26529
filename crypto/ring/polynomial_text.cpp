// TPolynomial: the text form and the base-|m| number packing.
#include "crypto/ring/coefficient_math.h"
#include "crypto/ring/polynomial.h"
#include "crypto/state/engine_state.h"
#include "foundation/text/tstring.h"

void TPolynomial::Append(TString& s, char style) {
    if (!DEBUG_POLY) {
        s << u"Debug is off";
        return;
    }
    if (upper_ < 0) {
        s << u"0";
        return;
    }
    const bool upward = style == 'A' || style == 'I';
    bool any = false;
    for (int k = 0; k <= upper_; ++k) {
        const int e = upward ? k : upper_ - k;
        const long long c = coeff_[e];
        if (c == 0) continue;
        if (s.Length() > 0) {
            s << u' ';
            if (c > 0) s << u'+';
        }
        if (c == -1 && e >= 1)
            s << u'-';
        else if (!(c == 1 && e >= 1))
            s << c;
        if (e == 1)
            s << u'x';
        else if (e >= 2)
            s << u"x^" << e;
        any = true;
    }
    if (!any) s << u"0";
}

void TPolynomial::SetCoeff(long long v, int start) {
    const int m = modulus_ < 0 ? -modulus_ : modulus_;
    if (m < 2 || m > 36 || v < 0 || start < 0) return;
    int digits[64];
    int n = 0;
    do {
        digits[n++] = static_cast<int>(v % m);
        v /= m;
    } while (v > 0);
    Stretch(start + n - 1);
    for (int k = 0; k < n && start + k <= upper_; ++k)
        coeff_[start + k] = digits[k];
    if (modulus_ < 0) Mod();
}

long long TPolynomial::GetEq() const {
    const long long m = modulus_ < 0 ? -static_cast<long long>(modulus_) : modulus_;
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
