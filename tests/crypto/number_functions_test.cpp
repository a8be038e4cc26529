/*
 * Checks the integer arithmetic beneath the polynomial ring: common divisors and inverses with
 * their lookup tables, residues, and numbers written as text in other bases. The tables and the
 * modulus NTRU_Q are globals that the calls read and fill, so in the first two tests the order of
 * the lines matters. A value text that is too long is answered by a message box, which the engine
 * fixture records.
 */
#include "crypto/ring/number_functions.h"

#include <gtest/gtest.h>

#include "crypto/charset/character_sets.h"
#include "tests/crypto/engine_fixture.h"
#include "tests/support/text_printers.h"

namespace {

using NumberTest = EngineTest;

TEST_F(NumberTest, GcdRulesAndCache) {
    struct Case {
        long long a, b, g;
    };
    for (const Case c : {Case{0, 0, 0}, Case{-12, 18, 6}, Case{1, 0, 1}, Case{0, -9, 9}, Case{7, 7, 7},
                         Case{100, 75, 25}, Case{1071, 462, 21}, Case{-4093, 4092, 1}}) {
        EXPECT_EQ(gcd(c.a, c.b), c.g) << c.a << "," << c.b;
    }
    EXPECT_EQ(gcd_luT[5][5], 0); // equal arguments never reach the cache
    // The table is indexed by the arguments less 2, in both orders: 100 and 75 land in [98][73]
    // and [73][98].
    EXPECT_EQ(gcd_luT[98][73], 25);
    EXPECT_EQ(gcd_luT[73][98], 25);
    gcd_luT[98][73] = 5; // a cached value is trusted for small arguments
    EXPECT_EQ(gcd(100, 75), 5);
}

TEST_F(NumberTest, InversesAndTheirCache) {
    EXPECT_EQ(get_int_inverse(2, 3), 2);
    EXPECT_EQ(get_int_inverse(2, 4093), 2047);
    EXPECT_EQ(inverse_luT[2], 2047);
    EXPECT_EQ(get_int_inverse(2, 3), 2); // other moduli neither read nor fill the cache
    EXPECT_EQ(get_int_inverse(-1, 4093), 4092);
    EXPECT_EQ(get_int_inverse(4, 6), 0);
    EXPECT_EQ(get_int_inverse(4093, 4093), 0);
    EXPECT_EQ(get_int_inverse(3, -7), 5);
    for (long long a = 1; a < 4093; a += 97)
        EXPECT_EQ(a * get_int_inverse(a, 4093) % 4093, 1) << a;
    // A new modulus has to empty the inverse table: 2047 is the inverse of 2 modulo 4093, but
    // modulo 4099 it is 2050 (2 * 2050 = 4100).
    set_ntru_q(4099);
    EXPECT_EQ(NTRU_Q, 4099);
    EXPECT_EQ(inverse_luT[2], 0);
    EXPECT_EQ(get_int_inverse(2, 4099), 2050);
}

TEST_F(NumberTest, ExtendedEuclidGivesTheInverseCoefficient) {
    long long x = 0, y = 0;
    EXPECT_EQ(xgcd(240, 46, x, y), 2);
    EXPECT_EQ(240 * x % 46, 2);
    EXPECT_EQ(xgcd(-3, 7, x, y), 1);
    // 3 * 5 = 15 leaves 1 modulo 7: x is the coefficient of 3, without the sign of the argument.
    EXPECT_EQ(x, 5);
}

TEST_F(NumberTest, ModPowerAndBases) {
    EXPECT_EQ(mod(-1, 3), 2);
    EXPECT_EQ(mod(7, 3), 1);
    EXPECT_EQ(power64(3, 1), 3);
    EXPECT_EQ(power64(3, 3), 81); // 3 squared twice
    TString s(u"old");
    convert_base(s, 0, 16);
    EXPECT_EQ(str(s), u"0");
    convert_base(s, 255, 16);
    EXPECT_EQ(str(s), u"FF");
    convert_base(s, 35, 36);
    EXPECT_EQ(str(s), u"Z");
    convert_base(s, 5, 2);
    EXPECT_EQ(str(s), u"101");
}

TEST_F(NumberTest, Base87DigitsBothWays) {
    TString s(u"x");
    insert_base87(s, 0, 3);
    EXPECT_EQ(str(s), u"000x");
    TString none;
    insert_base87(none, 0, 0);
    EXPECT_EQ(str(none), u"");
    TString v;
    // The last argument is a least width, not a limit: 7568 = 86 * 87 + 86 still gets both digits,
    // and '^' is digit 86.
    insert_base87(v, 87 * 87 - 1, 1);
    EXPECT_EQ(str(v), u"^^");
    EXPECT_EQ(get_value(v), 87 * 87 - 1);
    TString z(u"10");
    EXPECT_EQ(get_value(z), 87);
    TString outside(u" "); // outside the set: its code modulo 87
    EXPECT_EQ(get_value(outside), 32);
    // Nine digits of 86 make 87^9 - 1; a tenth could pass what 64 signed bits hold.
    TString max(u"^^^^^^^^^");
    EXPECT_EQ(get_value(max), 285544154243029526LL);
    EXPECT_EQ(boxes(), 0u);
}

TEST_F(NumberTest, OverlongValueTextIsReportedByLengthAndCut) {
    TString twelve(u"secretsecret");
    TString nine(u"secretsec");
    // The first nine characters alone give the value.
    EXPECT_EQ(get_value(twelve), get_value(nine));
    EXPECT_TRUE(reported(u"Input to get_value(12 chars) should be <= 9 chars"));
    EXPECT_FALSE(reported(u"secret"));
}

} // namespace
