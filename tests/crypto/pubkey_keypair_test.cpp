/*
 * Checks how key pairs are made, from random ternary draws and the counter steps between
 * candidates up to inverses, the wrap bound and whole pairs. Fractions and fraction polynomials
 * are tested by themselves and then compared with exact_inverse, which gives the same inverse by
 * another route. Most expected values are small enough to work out by hand. RING_ORDER and NTRU_Q
 * are globals that the ring tests set before they build or multiply anything.
 */
#include "crypto/pubkey/keypair/key_pair.h"

#include <gtest/gtest.h>

#include <type_traits>
#include <vector>

#include "crypto/bank/generator_bank.h"
#include "crypto/pubkey/keypair/draw_source.h"
#include "crypto/pubkey/keypair/exact_inverse.h"
#include "crypto/pubkey/keypair/fpolynomial.h"
#include "crypto/pubkey/keypair/fractions.h"
#include "crypto/ring/number_functions.h"
#include "crypto/state/engine_state.h"
#include "foundation/text/tstring.h"
#include "tests/crypto/pubkey_fixture.h"
#include "tests/support/text_printers.h"

namespace {

using KeyPairTest = PubkeyTest;

void count_signs(const TPolynomial& p, int& pos, int& neg) {
    pos = neg = 0;
    for (int i = 0; i <= p.Upper(); ++i) {
        pos += p.Coeff(i) > 0;
        neg += p.Coeff(i) < 0;
    }
}

TEST_F(KeyPairTest, RandomTernaryCountsAndParity) {
    for (const TDrawSource source : {TDrawSource::bank, TDrawSource::kernel}) {
        TScopedDrawSource scope(source);
        for (int round = 0; round < 20; ++round) {
            TPolynomial p(-3);
            const int c = p.Random(0, RING_ORDER - 1);
            // With 0 as the count, Random picks an odd one itself from 71 to 273. Positives
            // outnumber negatives by one: 71 gives 36 and 35, so the coefficients add up to 1.
            EXPECT_EQ(c % 2, 1);
            EXPECT_GE(c, 71);
            EXPECT_LE(c, 273);
            int pos = 0, neg = 0;
            count_signs(p, pos, neg);
            EXPECT_EQ(pos, (c + 1) / 2);
            EXPECT_EQ(neg, (c - 1) / 2);
            // The second argument of Random is an excluded limit here: with RING_ORDER - 1 the
            // last coefficient stays zero.
            EXPECT_EQ(p.Coeff(RING_ORDER - 1), 0);
            EXPECT_EQ(p.StartIndex(), p.Order());
            EXPECT_EQ(p.CurrentIndex(), p.Order());
        }
    }
    TPolynomial even(-3);
    // An even count is returned as asked, but one coefficient fewer is placed, so the result is
    // not the number of non-zeros.
    EXPECT_EQ(even.Random(100, RING_ORDER - 1), 100);
    EXPECT_EQ(even.NonZero(), 99);

    TPolynomial eleven(-11);
    EXPECT_GT(eleven.Random(0, RING_ORDER - 1), 0);
    for (int i = 0; i <= eleven.Upper(); ++i) {
        EXPECT_LE(eleven.Coeff(i), 5);
        EXPECT_GE(eleven.Coeff(i), -5);
    }

    TPolynomial keep = make_poly(-3, {1, 0, -1});
    // One more than the ring has places: the draw returns 0 and leaves the old coefficients alone.
    EXPECT_EQ(keep.Random(RING_ORDER + 1, 10), 0);
    EXPECT_EQ(poly_coefficients(keep), (std::vector<long long>{1, 0, -1}));
    EXPECT_TRUE(reported(u"Random() has too many non-zero coefficients: 822"));
}

TEST_F(KeyPairTest, IsSecureNeedsSeventyOneTrits) {
    TPolynomial p(-3);
    // Seventy trits on the even indices 0 to 138 are one too few; the one at index 200 makes 71.
    for (int i = 0; i < 70; ++i)
        p.Set(2 * i, i % 2 ? 1 : -1);
    EXPECT_FALSE(p.IsSecure());
    p.Set(200, 1);
    EXPECT_TRUE(p.IsSecure());
    // Set keeps the 2 although the modulus is -3, so IsSecure has to find a value that is no trit
    // by itself.
    p.Set(5, 2);
    EXPECT_FALSE(p.IsSecure());
    EXPECT_TRUE(reported(u"IsSecure() coefficient[5] is invalid"));
    TPolynomial q(-4093);
    EXPECT_FALSE(q.IsSecure());
    EXPECT_TRUE(reported(u"IsSecure() should be called only for NTRU_P"));
}

TEST_F(KeyPairTest, AdvanceSteps) {
    // 'U' counts from the top coefficient down, with 1 becoming -1, and -1 becoming 0 with a carry
    // to the next lower index. Here both -1 turn to 0 and the carry runs out at the bottom, so the
    // polynomial grows by a new 1 at index 2. In v the top 1 becomes -1 and there is no carry.
    TPolynomial u = make_poly(-3, {-1, -1});
    u.AdvanceStep('U', 0);
    EXPECT_EQ(poly_coefficients(u), (std::vector<long long>{0, 0, 1}));
    TPolynomial v = make_poly(-3, {0, 1});
    v.AdvanceStep('U', 0);
    EXPECT_EQ(poly_coefficients(v), (std::vector<long long>{0, -1}));

    // 'N' flips the sign of the coefficients and leaves their places alone.
    TPolynomial n = make_poly(-3, {1, 1, -1});
    EXPECT_TRUE(n.Advance('N', 1));
    EXPECT_EQ(poly_coefficients(n), (std::vector<long long>{-1, -1, 1}));

    // 'U' from 71 trits with a carry at the bottom of the counter passes at once.
    std::vector<long long> c(73, 1);
    c[71] = c[72] = -1;
    // Indices 72 and 71 go from -1 to 0 and the carry turns index 70 from 1 to -1. The 71 trits at
    // 0 to 70 remain, just enough to pass.
    TPolynomial w = make_poly(-3, c);
    EXPECT_TRUE(w.Advance('U', 0));
    EXPECT_EQ(w.Coeff(70), -1);
    EXPECT_EQ(w.Coeff(71), 0);
    EXPECT_EQ(w.Coeff(72), 0);

    // '1' from a fresh draw tries the other values of the top coefficient first.
    TPolynomial r(-3);
    r.Random(71, RING_ORDER - 1);
    const int top = r.Order();
    const long long was = r.Coeff(top);
    EXPECT_TRUE(r.Advance('1', 0)); // 0 would leave 70 trits: only the other sign passes
    EXPECT_EQ(r.Coeff(top), -was);
}

TEST_F(KeyPairTest, PValue) {
    // The polynomial is 3 + x + 2x^2, and values modulo 7 are balanced into -3..3. Passing nullptr
    // leaves out the sign counts.
    TPolynomial p = make_poly(-7, {3, 1, 2});
    int pos = 0, neg = 0;
    EXPECT_EQ(p.PValue(0, &pos, &neg), 3);
    EXPECT_EQ(p.PValue(1, &pos, &neg), -1); // 6 mod 7, balanced
    EXPECT_EQ(pos, 3);
    EXPECT_EQ(p.PValue(-1, nullptr, nullptr), -3); // 4 mod 7
    EXPECT_EQ(p.PValue(2, nullptr, nullptr), -1);  // 3 + 2 + 8 = 13 = 6 mod 7
}

TEST_F(KeyPairTest, FractionArithmetic) {
    long long a = 1, b = 2;
    add_fractions(a, b, 1, 3);
    EXPECT_EQ(a, 5);
    EXPECT_EQ(b, 6);
    a = -7, b = 2;
    // -7/2 is raised by 6, a multiple of 3, to 5/2, which lies between 0 and 3.
    mod_fraction(a, b, 3);
    EXPECT_EQ(a, 5);
    EXPECT_EQ(b, 2);
    a = 6, b = -4;
    // The common factor 2 goes and the sign moves to the numerator, so denominators stay positive.
    EXPECT_TRUE(simplify(a, b));
    EXPECT_EQ(a, -3);
    EXPECT_EQ(b, 2);
    a = 1, b = 0;
    EXPECT_FALSE(simplify(a, b));
    EXPECT_TRUE(reported(u"Invalid fraction: 1/0 in simplify()"));
    a = 2, b = 3;
    multiply_fractions(a, b, 9, 4);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(common_denom(4, 6), 12);
    EXPECT_EQ(common_denom(1, 6), 6);
    EXPECT_EQ(num_bits(1), 0);
    EXPECT_EQ(num_bits(0), -1);
    // The result is the k for which the first number is the second times 2^k: 40 = 5 * 2^3 gives
    // 3, while 4 is no such multiple of 5 and gives -1. Without a second number the base is 1.
    EXPECT_EQ(num_bits(40, 5), 3);
    EXPECT_EQ(num_bits(4, 5), -1);
    // The largest power of two that divides the number: 24 = 8 * 3.
    EXPECT_EQ(even_factors(24), 8);
    // 1/2 and 2/4 compare as equal values although their terms differ.
    EXPECT_TRUE(ge(1, 2, 2, 4));
    EXPECT_FALSE(gt(1, 2, 2, 4));

    TFPolynomial p(-3);
    p.Set(0, 2, 1);
    p.Set(1, 3, 2);
    // Balancing modulo 3 takes 2 to -1 and 3/2 to -3/2, so the upper edge 3/2 itself belongs to
    // the lower end.
    p.Mod();
    EXPECT_EQ(p.Num(0), -1);
    EXPECT_EQ(p.Num(1), -3);
    EXPECT_EQ(p.Den(1), 2);

    // DEBUG_POLY is a global and is put back after the check so that later tests do not see it
    // set.
    DEBUG_POLY = true;
    p.Set(2, 1, 3);
    TString text;
    p.Append(text, 'D');
    EXPECT_EQ(str(text), u"1/3x^2 -3/2x -1");
    DEBUG_POLY = false;
}

TEST_F(KeyPairTest, FractionPolynomialDivisionAndInverse) {
    TFPolynomial two(3);
    two.Set(0, 2, 1);
    // The inverse of 2 is found as 1/2; 'I' tells that a denominator is left. A modulus of 0 below
    // gives 'M'.
    EXPECT_EQ(two.FindInverse(), 'I');
    EXPECT_EQ(two.Num(0), 1);
    EXPECT_EQ(two.Den(0), 2);

    TFPolynomial none(0);
    none.Set(0, 2, 1);
    EXPECT_EQ(none.FindInverse(), 'M');

    TFPolynomial dividend(-7), divisor(-7), quotient(-7);
    dividend.Set(1, 3, 1);
    divisor.Set(2, 1, 1);
    quotient.Set(0, 5, 1);
    // 3x has a lower degree than x^2, so it stays whole as the remainder and the 5 already in the
    // quotient must be cleared.
    EXPECT_TRUE(dividend.Divide(quotient, divisor));
    EXPECT_EQ(dividend.Order(), 1);
    EXPECT_EQ(dividend.Num(1), 3);
    EXPECT_EQ(quotient.Order(), -1);

    // In a small ring the fraction inverse agrees with the exact one.
    RING_ORDER = 7;
    for (const int m : {3, 5}) {
        TPolynomial a = make_poly(-m, {1, 1, 0, -1});
        TFPolynomial fa(-m);
        fa.Assign(a);
        const char r = fa.FindInverse();
        TPolynomial exact(0);
        ASSERT_TRUE(exact_inverse(exact, a, m)) << m;
        // A power of two may stay as a denominator ('I'); the candidate is still the
        // inverse once that denominator is inverted modulo m.
        ASSERT_TRUE(r == 'Y' || (r == 'I' && m != 3)) << m << " " << r;
        for (int i = 0; i < 7; ++i) {
            // Each fraction becomes a residue by multiplying with the inverse of its denominator:
            // 1/2 modulo 3 is 1 * 2 = 2. mod on both sides makes balanced and unbalanced values
            // comparable.
            const long long value = mod(fa.Num(i) * get_int_inverse(fa.Den(i), m), m);
            EXPECT_EQ(value, mod(exact.Coeff(i), m)) << m << " " << i;
        }
    }
}

TEST_F(KeyPairTest, ExactInversesAtTheRingCorners) {
    for (const int n : {821, 857, 838}) {
        for (const int q : {4093, 4283, 3}) {
            RING_ORDER = n;
            TPolynomial a(-q), inv(0), product(-q);
            a.Random(q == 3 ? 547 : 273, n - 1);
            // Not every draw has an inverse in the ring; such a draw is passed over, and the
            // product is checked for the others.
            if (!exact_inverse(inv, a, q))
                continue;
            product.Multiply(a, inv);
            EXPECT_EQ(poly_terms(product), (std::vector<long long>{1})) << n << " " << q;
        }
    }
    TPolynomial one_at_one = make_poly(-4093, {1, -1}); // x - 1 divides x^N - 1
    TPolynomial inv(0);
    EXPECT_FALSE(exact_inverse(inv, one_at_one, 4093));
}

TEST_F(KeyPairTest, WidthTestRefusesWrongModuli) {
    TPolynomial k(-4093), g(-11);
    k.Set(0, 1);
    // k is a plain 1 and g is zero, so it is the pair of moduli that is refused; the report gives
    // them without sign.
    EXPECT_FALSE(width_ok(k, g));
    EXPECT_TRUE(reported(u"Wrong modulus: f=4093 g=11"));
}

TEST_F(KeyPairTest, CreationKeyGivesTheSamePair) {
    TString key(u"Creation-key-0042"), error;
    TKeyPair first, second, random;
    ASSERT_TRUE(make_key_pair(first, &key, error));
    ASSERT_TRUE(make_key_pair(second, &key, error));
    EXPECT_TRUE(first.h1.Eq(second.h1));
    EXPECT_TRUE(first.h2.Eq(second.h2));
    EXPECT_TRUE(first.f.Eq(second.f));
    EXPECT_TRUE(first.P1.Eq(second.P1));
    // Without a creation key the pair comes from fresh draws and must differ. A key that is too
    // short is refused with a text in error.
    ASSERT_TRUE(make_key_pair(random, nullptr, error));
    EXPECT_FALSE(random.h1.Eq(first.h1));
    TString short_key(u"tooshort");
    EXPECT_FALSE(make_key_pair(random, &short_key, error));
    EXPECT_FALSE(error.IsEmpty());
}

TEST_F(KeyPairTest, PairsKeepTheWrapBound) {
    for (const int n : {821, 857}) {
        for (const int q : {4093, 4283}) {
            RING_ORDER = n;
            NTRU_Q = q;
            TKeyPair pair;
            TString error;
            ASSERT_TRUE(make_key_pair(pair, nullptr, error));
            // a = f h1 and b = f h2 are the small polynomials the bound is taken over.
            TPolynomial a(-q), b(-q);
            a.Multiply(pair.f, pair.h1);
            b.Multiply(pair.f, pair.h2);
            EXPECT_LE(a.Width(), 2);
            EXPECT_LE(b.Width(), 2);
            // Up to (q - 1) / 2, here 2046 or 2141, a balanced value modulo q is still the true
            // integer, so reducing it modulo 3 afterwards gives the right trit.
            EXPECT_LE(wrap_bound(a, b), (q - 1) / 2);
            // P1 inverts b modulo 3.
            TPolynomial b3(b), one(-3);
            // b is copied first, since SetMod changes the polynomial it is called on, and P1 is an
            // inverse modulo 3.
            b3.SetMod(3);
            one.Multiply(pair.P1, b3);
            EXPECT_EQ(poly_terms(one), (std::vector<long long>{1}));
        }
    }
    // A dense a would pass the bound (failing decryptions): such a pair is not used.
    TPolynomial a(-4093), b(-4093);
    for (int i = 0; i < RING_ORDER; ++i)
        a.Set(i, 1);
    EXPECT_GT(wrap_bound(a, b), 2046);
    TPolynomial narrow(-4093);
    narrow.Set(0, 1);
    EXPECT_EQ(wrap_bound(narrow, narrow), 15 + 1);
}

// Assignment would copy coefficients into the moduli of the pair assigned to; a pair of
// another ring must keep its own, so pairs are copied whole and never assigned.
TEST_F(KeyPairTest, APairIsCopiedWithItsModuliAndNeverAssigned) {
    // Checked when the test is compiled, so bringing assignment back breaks the build and not a
    // single run.
    static_assert(!std::is_copy_assignable_v<TKeyPair>);
    TKeyPair other_ring;
    // The modulus 2039 differs from that of a new pair, so a copy that fell back to defaults would
    // show. P1 is left alone and must still be modulo 3.
    other_ring.h1.SetMod(2039);
    other_ring.h1.Set(0, 7);
    other_ring.f.SetMod(2039);
    const TKeyPair copy(other_ring);
    EXPECT_EQ(copy.h1.Modulus(), -2039);
    EXPECT_EQ(copy.f.Modulus(), -2039);
    EXPECT_EQ(copy.h1.Coeff(0), 7);
    EXPECT_EQ(copy.P1.Modulus(), -3);
}

} // namespace
