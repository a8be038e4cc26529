/*
 * Checks polynomial arithmetic in the ring modulo x^N - 1, with N in the global RING_ORDER, from
 * storage and reduction through products, division and sums to numbers packed as digits and text.
 * The modulus a polynomial carries picks its residues: a negative one keeps them balanced around
 * zero, a positive one counts from zero up, and 0 leaves plain integers. Upper is the highest
 * stored index and Order the highest nonzero one, and several tests hold the two apart. The ring
 * product is also compared with a slow reference that relies on Divide, so a failure there can
 * come from either.
 */
#include "crypto/ring/polynomial.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "tests/crypto/engine_fixture.h"
#include "tests/support/text_printers.h"

namespace {

using PolynomialTest = EngineTest;

// Coefficients go in lowest power first and unreduced: {2, -2, 4, 3} under -3 stays as written
// until Mod. Zeros at the top still count towards Upper.
TPolynomial make(int modulus, std::vector<long long> coefficients) {
    TPolynomial p(modulus);
    for (int i = 0; i < static_cast<int>(coefficients.size()); ++i)
        p.Set(i, coefficients[static_cast<size_t>(i)]);
    return p;
}

// An empty polynomial has Upper -1 and gives an empty vector; zeros above the degree are included,
// so a comparison checks Upper as well.
std::vector<long long> coefficients(const TPolynomial& p) {
    return std::vector<long long>(p.Coefficients(), p.Coefficients() + (p.Upper() + 1));
}

TEST_F(PolynomialTest, StretchFollowsTheCapacityRule) {
    TPolynomial p(-4093);
    EXPECT_EQ(p.Upper(), -1);
    EXPECT_EQ(p.Capacity(), 0);
    p.Stretch(5);
    // 1647 fits 2 * 821 + 5, and 3005 below fits 3000 + 5. A smaller order afterwards lowers Upper
    // but gives back no room.
    EXPECT_EQ(p.Capacity(), 1647);
    EXPECT_EQ(coefficients(p), std::vector<long long>(6, 0));
    p.Stretch(2);
    EXPECT_EQ(p.Capacity(), 1647);
    EXPECT_EQ(p.Upper(), 2);
    // -1, the empty polynomial, is the lowest order taken; -2 is reported and changes nothing.
    p.Stretch(-2);
    EXPECT_EQ(p.Upper(), 2);
    EXPECT_TRUE(reported(u"Invalid polynomial order: -2"));
    p.Stretch(3000);
    EXPECT_EQ(p.Capacity(), 3005);
    p.Stretch(-1);
    EXPECT_EQ(p.Order(), -1);
}

TEST_F(PolynomialTest, ReductionByTheModulus) {
    TPolynomial balanced = make(-3, {2, -2, 4, 3});
    balanced.Mod();
    EXPECT_EQ(coefficients(balanced), (std::vector<long long>{-1, 1, 1, 0}));
    TPolynomial plain = make(3, {-1, 5});
    plain.Mod();
    EXPECT_EQ(coefficients(plain), (std::vector<long long>{2, 2}));
    TPolynomial q(-4093);
    // Balanced residues of 4093 run from -2046 to 2046, so 2047 is the first to wrap: 2047 - 4093
    // = -2046.
    EXPECT_EQ(q.Mod(2047), -2046);
    EXPECT_EQ(q.Mod(2046), 2046);
    TPolynomial s = make(0, {7, -8, 5});
    s.SetMod(3); // from no modulus: the modulus becomes -3, nothing is reduced
    EXPECT_EQ(s.Modulus(), -3);
    EXPECT_EQ(coefficients(s), (std::vector<long long>{7, -8, 5}));
    TPolynomial t = make(-4093, {7, -8, 5});
    t.SetMod(3);
    // The balanced form carries over although 3 is given: 7 - 6 = 1, -8 + 9 = 1, 5 - 6 = -1.
    EXPECT_EQ(coefficients(t), (std::vector<long long>{1, 1, -1}));
}

TEST_F(PolynomialTest, DegreeWidthAndLeadingCoefficient) {
    TPolynomial p = make(0, {3, 0, -5, 0, 0});
    EXPECT_EQ(p.Order(), 2);
    EXPECT_EQ(p.NonZero(), 2);
    EXPECT_EQ(p.Width(), 8);
    long long lc = 0;
    p.GetLC(lc);
    EXPECT_EQ(lc, -5);
    TPolynomial zero(0);
    zero.GetLC(lc);
    // The zero polynomial has no leading term; GetLC gives 1 for it, replacing the -5 still in lc.
    EXPECT_EQ(lc, 1);
    EXPECT_EQ(zero.Width(), 0);
}

TEST_F(PolynomialTest, RingProductWrapsAtTheOrder) {
    TPolynomial a(-4093), b(-4093), c(-4093);
    a.Set(820, 1);
    b.Set(1, 1);
    c.Multiply(a, b);
    // x^820 * x = x^821, which is 1 in the ring. Folding clears the top coefficient without
    // lowering Upper.
    EXPECT_EQ(c.Upper(), 821);
    EXPECT_EQ(c.Order(), 0);
    EXPECT_EQ(c.Coeff(0), 1);
}

TEST_F(PolynomialTest, ProductWithAZeroFactorKeepsTheUpperIndex) {
    TPolynomial a = make(-4093, {1, 2, 3}), zero(-4093), c(-4093);
    zero.Stretch(4);
    c.Stretch(7);
    c.Set(3, 9);
    c.Multiply(a, zero);
    // The old 9 is cleared, but Upper keeps the 7 it had before the call and does not follow the
    // degrees of the factors.
    EXPECT_EQ(c.Upper(), 7);
    EXPECT_EQ(c.Order(), -1);
}

// The product the ring defines, written plainly: the full product term by term, reduced,
// then divided by x^N - 1 through the general division.
TPolynomial reference_product(TPolynomial& a, TPolynomial& b, int modulus) {
    TPolynomial r(modulus);
    // The degrees are taken before the factors are reduced, so r has room for every term even if a
    // top coefficient reduces to zero.
    const int da = a.Order(), db = b.Order();
    r.Stretch(da + db);
    a.Mod();
    b.Mod();
    for (int i = 0; i <= da; ++i)
        for (int j = 0; j <= db; ++j)
            r.Set(i + j, r.Coeff(i + j) + a.Coeff(i) * b.Coeff(j));
    r.Mod();
    // The divisor leads with 1, so no other inverse is needed and modulus 0 works too. Divide
    // leaves the remainder in r, and that remainder is the ring product.
    TPolynomial divisor(-(modulus < 0 ? -modulus : modulus)), quotient(modulus);
    divisor.Set(RING_ORDER, 1);
    divisor.Set(0, -1);
    EXPECT_TRUE(r.Divide(quotient, divisor));
    r.Mod();
    return r;
}

TEST_F(PolynomialTest, ProductMatchesTheDefiningDivisionForEveryKindOfModulus) {
    std::mt19937_64 gen(7);
    // range_a, when given, bounds the first factor alone: a ternary key times a dense residue,
    // as the key wrap multiplies, and rows of +-1 mixed with others.
    struct Case {
        int n, modulus, fa, fb;
        long long range, range_a = 0;
    };
    // The cases mix unreduced input (100000 under 4093), sums past 32 bits without a modulus, and
    // factors longer than the ring: N = 11 with degrees 30 and 4 reaches x^34, which folds down to
    // x^1.
    for (const Case c :
         {Case{821, -4093, 820, 820, 4093}, Case{821, 4093, 820, 600, 4093}, Case{857, -4283, 856, 856, 4283},
          Case{821, -3, 820, 820, 3}, Case{821, 0, 820, 820, 2141}, Case{11, -11, 10, 10, 40},
          Case{11, 0, 30, 4, 1LL << 20}, Case{821, -4093, 100, 200, 100000}, Case{821, 0, 820, 820, 11000},
          Case{821, 0, 820, 820, 1000000}, Case{821, -4093, 820, 820, 2046, 1}, Case{824, -4111, 823, 819, 2055, 1},
          Case{857, 0, 856, 856, 32767, 2}, Case{13, -4093, 12, 12, 2046, 1}}) {
        // Multiply and the reference both read this global, so it must be set before either runs.
        RING_ORDER = c.n;
        TPolynomial a(c.modulus), b(c.modulus);
        std::uniform_int_distribution<long long> coef(-c.range, c.range);
        const long long range_a = c.range_a ? c.range_a : c.range;
        std::uniform_int_distribution<long long> coef_a(-range_a, range_a);
        for (int i = 0; i <= c.fa; ++i)
            a.Set(i, coef_a(gen));
        for (int i = 0; i <= c.fb; ++i)
            b.Set(i, coef(gen));
        // The copies are taken first because Multiply reduces its factors in place; the reference
        // has to start from the same raw coefficients.
        TPolynomial ra(a), rb(b), product(c.modulus);
        product.Multiply(a, b);
        TPolynomial expected = reference_product(ra, rb, c.modulus);
        EXPECT_EQ(product.Upper(), expected.Upper());
        EXPECT_TRUE(product.Eq(expected)) << "N=" << c.n << " m=" << c.modulus;
        EXPECT_TRUE(a.Eq(ra)); // the factors are left reduced by their own moduli
        // Upper still covers the unfolded length, so everything from x^N up must have been
        // cleared.
        for (int i = c.n; i <= product.Upper(); ++i)
            ASSERT_EQ(product.Coeff(i), 0);
    }
}

TEST_F(PolynomialTest, EvenModulusLeavesTheProductUnfolded) {
    RING_ORDER = 3;
    TPolynomial a = make(8, {0, 0, 1}), b = make(8, {0, 0, 3}), c(8);
    // x^2 * 3x^2 = 3x^4, which folding at N = 3 would move to x^1. The even modulus is refused for
    // the division, so the 3 stays at index 4.
    c.Multiply(a, b);
    EXPECT_TRUE(reported(u"Cannot divide with P=8"));
    EXPECT_EQ(c.Coeff(4), 3);
    EXPECT_EQ(c.Coeff(1), 0);
}

TEST_F(PolynomialTest, ProductIntoOneOfItsFactorsUsesCopies) {
    TPolynomial a = make(-4093, {1, 1}), b = make(-4093, {1, -1});
    // The result is also a factor: written in place without a copy, it would overwrite
    // coefficients still to be read.
    a.Multiply(a, b);
    EXPECT_EQ(coefficients(a), (std::vector<long long>{1, 0, -1}));
}

TEST_F(PolynomialTest, DivisionModuloThree) {
    TPolynomial p = make(3, {1, 0, 1}), d = make(3, {1, 2}), q(3);
    // (2x + 2)(2x + 1) = 4x^2 + 6x + 2, or x^2 + 2 modulo 3; taken from x^2 + 1 it leaves -1, that
    // is 2. The remainder replaces the dividend p.
    EXPECT_TRUE(p.Divide(q, d));
    EXPECT_EQ(q.Order(), 1);
    EXPECT_EQ(q.Coeff(1), 2);
    EXPECT_EQ(q.Coeff(0), 2);
    EXPECT_EQ(p.Order(), 0);
    EXPECT_EQ(p.Coeff(0), 2);
    TPolynomial pb = make(-3, {1, 0, 1}), db = make(-3, {1, 2}), qb(-3);
    EXPECT_TRUE(pb.Divide(qb, db));
    qb.Mod();
    EXPECT_EQ(coefficients(qb), (std::vector<long long>{-1, -1}));
    EXPECT_EQ(pb.Coeff(0), -1);
}

TEST_F(PolynomialTest, DivisionRefusals) {
    TPolynomial p = make(4, {1, 1}), d = make(4, {1, 1}), q(4);
    EXPECT_FALSE(p.Divide(q, d));
    EXPECT_TRUE(reported(u"Cannot divide with P=4"));
    TPolynomial r = make(9, {1, 1, 1}), d3 = make(9, {1, 3}), q9(9);
    EXPECT_FALSE(r.Divide(q9, d3)); // 3 has no inverse modulo 9
    // A refused division leaves the dividend as it was.
    EXPECT_EQ(coefficients(r), (std::vector<long long>{1, 1, 1}));
    TPolynomial plain = make(0, {1, 1, 1}), two = make(0, {1, 2}), qp(0);
    EXPECT_FALSE(plain.Divide(qp, two));
}

TEST_F(PolynomialTest, SumsComparisonsAndExchange) {
    TPolynomial a = make(-5, {1, 2}), b = make(-5, {4, 0, 3}), s(-5);
    s.Add(a, b);
    // 1 + 4 = 5 becomes 0 and 3 becomes -2: sums come out already reduced, and the shorter operand
    // counts as zero above its end.
    EXPECT_EQ(coefficients(s), (std::vector<long long>{0, 2, -2}));
    s.Subtract(a, b);
    EXPECT_EQ(coefficients(s), (std::vector<long long>{2, 2, 2}));
    TPolynomial c = make(0, {1, 2, 0, 0});
    TPolynomial d = make(7, {1, 2});
    // Eq looks at the coefficients alone: neither zeros at the top nor a different modulus makes a
    // difference.
    EXPECT_TRUE(c.Eq(d));
    d.Set(4, 1);
    EXPECT_FALSE(c.Eq(d));
    // The coefficients change places but each modulus stays. d receives four coefficients, yet its
    // Upper is 4, the larger of the two.
    c.Swap(d);
    EXPECT_EQ(c.Coeff(4), 1);
    EXPECT_EQ(d.Upper(), 4);
    EXPECT_EQ(d.Coeff(1), 2);
    EXPECT_EQ(c.Modulus(), 0);
    TPolynomial e = make(0, {6, 0, -9, 12});
    // Reduce divides by the common divisor of the coefficients, here 3, and keeps the signs.
    e.Reduce();
    EXPECT_EQ(coefficients(e), (std::vector<long long>{2, 0, -3, 4}));
}

TEST_F(PolynomialTest, ShiftedMultiples) {
    TPolynomial a = make(-7, {1, 2, 3}), p(-7);
    // The shift comes before the factor: 3x^2 * (1 + 2x + 3x^2) has 3, 6 and 9 from x^2 up, and
    // modulo 7 the 6 becomes -1 and the 9 becomes 2.
    a.MultiplyBy(p, 2, 3);
    EXPECT_EQ(coefficients(p), (std::vector<long long>{0, 0, 3, -1, 2}));
    a.MultiplyBy(0, -1);
    EXPECT_EQ(coefficients(a), (std::vector<long long>{-1, -2, -3}));
}

TEST_F(PolynomialTest, PseudoRemainderReportsIndicesOnly) {
    TPolynomial p = make(0, {4, 0, 6});
    EXPECT_TRUE(p.PseudoRem(3, 2, 1)); // reduced to 2 + 3x^2, times 9
    EXPECT_EQ(p.Coeff(2), 27);
    // A multiplier that wraps in 64 bits (3^64) no longer keeps the coefficient a multiple.
    TPolynomial r(0);
    // Degrees 2 and 1 above square the 3 once, giving 9; degrees 7 and 1 square it six times,
    // giving 3^64.
    r.Set(7, 1);
    EXPECT_FALSE(r.PseudoRem(3, 7, 1));
    EXPECT_TRUE(reported(u"Pseudo-remainder failed:\n   orem=7 odivisor=1"));
}

TEST_F(PolynomialTest, DigitsOfANumber) {
    TPolynomial p(-3);
    p.SetCoeff(5, 0);
    // 5 = 2 + 1 * 3, and the digit 2 is stored as -1 with no carry into the next one. GetEq counts
    // that -1 as 2 again.
    EXPECT_EQ(coefficients(p), (std::vector<long long>{-1, 1}));
    EXPECT_EQ(p.GetEq(), 5);
    // Modulo q only the five low digits count; digits are packed only for |m| up to 36.
    TPolynomial q = make(-4093, {-1, 17, 0, 0, 1, 5});
    // The -1 counts as 4092 and the 5 at x^5 is left out: five digits stay below 4093^5, about
    // 1.1e18, while six would not fit in 64 bits.
    EXPECT_EQ(q.GetEq(), 4092LL + 4093LL * 17 + 4093LL * 4093 * 4093 * 4093);
    q.SetCoeff(5, 0);
    EXPECT_EQ(q.Upper(), 5);
    TPolynomial t(-3);
    const long long big = 4052555153018976266LL; // 3^39 - 1: 39 trits of 2
    t.SetCoeff(big, 0);
    // 3^39 fits in 63 bits and 3^40 does not, so 39 digits, indices 0 to 38, are the most that can
    // all be 2.
    EXPECT_EQ(t.Upper(), 38);
    EXPECT_EQ(t.GetEq(), big);
}

TEST_F(PolynomialTest, TextForm) {
    TPolynomial p = make(0, {1, -1, 3});
    TString s;
    // With 'D' the text depends on DEBUG_POLY and runs from the highest power down; 'A' and 'I'
    // below run from the lowest up. Append adds to what s holds, so s is emptied before each call.
    p.Append(s, 'D');
    EXPECT_EQ(str(s), u"Debug is off");
    DEBUG_POLY = true;
    s = u"";
    p.Append(s, 'D');
    EXPECT_EQ(str(s), u"3x^2 -x +1");
    TPolynomial q = make(0, {2, -1});
    s = u"";
    q.Append(s, 'A');
    EXPECT_EQ(str(s), u"2 -x");
    TPolynomial z(0);
    s = u"";
    z.Append(s, 'A');
    EXPECT_EQ(str(s), u"0");
    z.Stretch(3);
    s = u"";
    z.Append(s, 'A');
    EXPECT_EQ(str(s), u"0");
    TPolynomial r = make(0, {0, 1, -2});
    s = u"";
    r.Append(s, 'I');
    EXPECT_EQ(str(s), u"x -2x^2");
}

} // namespace

namespace {

TEST_F(PolynomialTest, ShowPutsTheTermsInAnInfoBox) {
    DEBUG_POLY = true;
    TPolynomial p = make(0, {1, -1, 3});
    // The box shows the given name, then the terms highest power first, as 'D' writes them.
    p.Show("f");
    EXPECT_TRUE(reported(u"f: 3x^2 -x +1"));
    TPolynomial z(0);
    z.Show("zero");
    EXPECT_TRUE(reported(u"zero: 0"));
    ASSERT_FALSE(ui_->boxes.empty());
    EXPECT_EQ(ui_->boxes.back().title, u"Info:");
}

} // namespace
