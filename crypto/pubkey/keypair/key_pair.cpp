// Assembling a key pair from random small polynomials.
//
// The pair is the classic NTRU construction, extended by a second public polynomial:
//   f  ternary, pair_weight_f non-zero coefficients, invertible modulo q (f_q = f^-1 mod q)
//   g  ternary, pair_weight_g non-zero coefficients
//   b  ternary, pair_weight_b non-zero coefficients, invertible modulo 3
//   h1 = g f_q mod q,  h2 = b f_q mod q,  P1 = b^-1 mod 3
// so that a = f h1 = g and b = f h2 exactly (balanced modulo q). A wrap computes
// e = 3 r h1 + h2 m and the holder of f gets f e = 3 r g + b m, which is exact as long as
// no coefficient leaves -(q-1)/2..(q-1)/2; then (f e mod 3) = b m mod 3 and P1 b m = m.
//
// Decryption failure. r has at most R_TERMS = 71 + 2 ((N/3 - 71)/2) non-zero coefficients
// of magnitude at most 5, and m is ternary on the 185 coefficients 0..184 that five key
// groups fill. For every coefficient j
//   |(3 r a + b m)_j| <= 15 * (sum of the R_TERMS largest |a_i|)
//                        + max over j of (sum of |b_(j-k mod N)| for k = 0..184)
// whatever r and m are. wrap_bound computes that from the pair's own coefficients and a
// pair is used only when it is at most (q-1)/2: the probability of a failed unwrap is then
// not merely below 2^-100 but zero. With g of weight 121 the bound is at most
// 15 * 121 + 185 = 2000 < 2046 = (4093 - 1)/2 for every ring the headers allow, so the
// check never rejects a pair made here; it guards the construction against a change of
// these weights. width_ok, the system's own sampled test, runs as well.
//
// Randomness. A pair from a creation key keys the generator bank with that key and draws
// everything through it, so the same key gives the same pair again (for the same N and q);
// a random pair draws from the kernel. Inverses are exact integer arithmetic modulo q and
// modulo 3 (exact_inverse.h).
#include "crypto/pubkey/keypair/key_pair.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "crypto/bank/generator_bank.h"
#include "crypto/charset/character_sets.h"
#include "crypto/pubkey/formats/key_files.h"
#include "crypto/pubkey/keypair/draw_source.h"
#include "crypto/pubkey/keypair/exact_inverse.h"
#include "crypto/pubkey/keypair/fpolynomial.h"
#include "crypto/state/engine_state.h"
#include "foundation/text/tstring.h"

namespace {

constexpr int R_MAGNITUDE = 5;     // |r_i| <= 11 / 2
constexpr int MESSAGE_TERMS = 185; // five key groups of 37 trits
constexpr int MAX_ATTEMPTS = 64;

int odd(int c) { return c | 1; }

bool draw_ternary(TPolynomial& p, int count) {
    p.SetMod(0);
    p.SetMod(-3);
    return p.Random(count, RING_ORDER - 1) == count && p.IsSecure();
}

} // namespace

int pair_weight_f(int n) { return odd(2 * n / 3); }

int pair_weight_g() { return 121; }

int pair_weight_b(int n) { return odd(2 * n / 3); }

long long wrap_bound(const TPolynomial& a, const TPolynomial& b) {
    const int n = RING_ORDER;
    const int r_terms = 71 + 2 * ((n / 3 - 71) / 2);
    std::vector<long long> mags;
    for (int i = 0; i <= a.Upper(); ++i)
        mags.push_back(std::llabs(a.Coeff(i)));
    std::sort(mags.begin(), mags.end(), std::greater<>());
    long long top = 0;
    for (size_t k = 0; k < mags.size() && k < static_cast<size_t>(r_terms); ++k)
        top += mags[k];
    std::vector<long long> bm(static_cast<size_t>(n), 0);
    for (int i = 0; i <= b.Upper(); ++i)
        bm[static_cast<size_t>(i % n)] += std::llabs(b.Coeff(i));
    long long window = 0, widest = 0;
    const int terms = std::min(MESSAGE_TERMS, n);
    for (int k = 0; k < terms; ++k)
        window += bm[static_cast<size_t>(n - k) % static_cast<size_t>(n)];
    for (int j = 0; j < n; ++j) {
        // window = sum of bm[(j - k) mod n], k = 0..terms-1
        if (j > 0) {
            window += bm[static_cast<size_t>(j)];
            window -= bm[static_cast<size_t>((j - terms + n) % n)];
        }
        widest = std::max(widest, window);
    }
    return 3LL * R_MAGNITUDE * top + widest;
}

bool make_key_pair(TKeyPair& pair, const TString* creation_key, TString& error) {
    error = u"";
    const int n = RING_ORDER;
    const int q = NTRU_Q;
    if (creation_key) {
        TString key(*creation_key);
        bool valid = key.Length() >= 9 && key.Length() <= 45;
        for (int i = 0; valid && i < key.Length(); ++i)
            valid = allowed_index(key.Str_ptr()[i]) >= 0;
        if (!valid || !create_keys_pw(key)) {
            error = u"The creation key needs 9 to 45 characters of the key alphabet.";
            return false;
        }
    }
    TScopedDrawSource source(creation_key ? TDrawSource::bank : TDrawSource::kernel);
    for (int attempt = 0; attempt < MAX_ATTEMPTS; ++attempt) {
        TPolynomial f(-3), g(-3), b(-3), fq(-q), p1(-3);
        if (!draw_ternary(f, pair_weight_f(n)) || !exact_inverse(fq, f, q))
            continue;
        if (!draw_ternary(g, pair_weight_g()))
            continue;
        if (!draw_ternary(b, pair_weight_b(n)) || !exact_inverse(p1, b, 3))
            continue;
        if (wrap_bound(g, b) > (q - 1) / 2)
            continue;
        TPolynomial k(b), g11(g);
        k.SetMod(-3);
        g11.SetMod(0);
        g11.SetMod(-11);
        if (!width_ok(k, g11))
            continue;
        g.SetMod(0);
        g.SetMod(-q);
        b.SetMod(0);
        b.SetMod(-q);
        pair.h1.SetMod(0);
        pair.h1.SetMod(-q);
        pair.h1.Multiply(g, fq);
        pair.h2.SetMod(0);
        pair.h2.SetMod(-q);
        pair.h2.Multiply(b, fq);
        pair.P1.SetMod(0);
        pair.P1.SetMod(-3);
        pair.P1.Stretch(-1);
        pair.P1.Assign(p1);
        pair.f.SetMod(0);
        pair.f.SetMod(-q);
        pair.f.Stretch(-1);
        pair.f.Assign(f);
        return true;
    }
    error = u"No key pair passed its checks; please try again.";
    return false;
}

int save_public_key(TKeyPair& pair, const char16_t* path) { return save_poly(pair.h1, pair.h2, 0, 0, path); }

int save_private_key(TKeyPair& pair, const char16_t* path) { return save_poly(pair.P1, pair.f, 0, 0, path); }
