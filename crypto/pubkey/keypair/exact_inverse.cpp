// Extended Euclid in F_p[x], reduced into the ring Z_p[x]/(x^N - 1).
#include "crypto/pubkey/keypair/exact_inverse.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#include "crypto/ring/coefficient_math.h"
#include "crypto/ring/number_functions.h"
#include "crypto/ring/polynomial.h"
#include "crypto/state/engine_state.h"

namespace {

using TPoly = std::vector<int64_t>; // residues 0..p-1, lowest first, no trailing zeros

void trim(TPoly& a) {
    while (!a.empty() && a.back() == 0)
        a.pop_back();
}

int64_t inverse_mod(int64_t a, int64_t p) {
    long long x = 0, y = 0;
    xgcd(a, p, x, y);
    return mod(x, p);
}

// a -= c * x^shift * b
void sub_scaled(TPoly& a, const TPoly& b, int64_t c, size_t shift, int64_t p) {
    if (a.size() < b.size() + shift)
        a.resize(b.size() + shift, 0);
    for (size_t i = 0; i < b.size(); ++i)
        a[i + shift] = mod(a[i + shift] - c * b[i], p);
}

} // namespace

bool exact_inverse(TPolynomial& out, const TPolynomial& a, int p) {
    const int n = RING_ORDER;
    if (p < 2 || n < 1)
        return false;
    TPoly r1(static_cast<size_t>(n), 0);
    for (int i = 0; i <= a.Upper(); ++i)
        r1[static_cast<size_t>(i % n)] = mod(r1[static_cast<size_t>(i % n)] + a.Coeff(i), p);
    trim(r1);
    TPoly r0(static_cast<size_t>(n) + 1, 0);
    r0[0] = p - 1;
    r0[static_cast<size_t>(n)] = 1;
    TPoly s0, s1{1};
    while (!r1.empty()) {
        // r0 := r0 mod r1, s0 := s0 - q * s1, with q built term by term.
        const int64_t lead = inverse_mod(r1.back(), p);
        while (r0.size() >= r1.size()) {
            const size_t shift = r0.size() - r1.size();
            const int64_t c = mod(r0.back() * lead, p);
            sub_scaled(r0, r1, c, shift, p);
            sub_scaled(s0, s1, c, shift, p);
            trim(r0);
            if (r0.empty())
                break;
        }
        trim(s0);
        std::swap(r0, r1);
        std::swap(s0, s1);
    }
    // r0 is the gcd; only a constant one gives an inverse.
    if (r0.size() != 1)
        return false;
    const int64_t scale = inverse_mod(r0[0], p);
    TPoly inv(static_cast<size_t>(n), 0);
    for (size_t i = 0; i < s0.size(); ++i)
        inv[i % static_cast<size_t>(n)] = mod(inv[i % static_cast<size_t>(n)] + s0[i] * scale, p);
    out.SetMod(0);
    out.Stretch(n - 1);
    out.Zero();
    for (int i = 0; i < n; ++i)
        out.Set(i, reduce_coefficient(inv[static_cast<size_t>(i)], -p));
    out.SetMod(-p);
    return true;
}
