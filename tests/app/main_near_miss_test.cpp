/*
 * Counts the near-miss variants made from a base password by adding, deleting or changing one
 * character, and checks the coefficients of an extended Euclid routine. begin_pw sets the base and
 * next_pw then yields one variant a call until it returns false. The kind and position of the
 * latest variant are read from the globals pw_changE and pw_indeX, so they must be read before the
 * next call.
 */
#include <gtest/gtest.h>

#include <map>

#include "app/self_test/near_miss_keys.h"
#include "crypto/charset/character_sets.h"
#include "foundation/text/tstring.h"

namespace {

struct TSeries {
    std::map<char, int> per_mode;
    // One letter for each unbroken stretch of a mode, so "ADC" also proves that no mode is
    // returned to later.
    std::string order;
    bool starts_with_first = false; // a character added or changed at the front is the alphabet's first
    bool all_differ = true;
};

TSeries run(const char16_t* base_text) {
    TString base(base_text);
    begin_pw(base);
    TSeries s;
    TString variant;
    while (next_pw(variant, base)) {
        if (s.order.empty() || s.order.back() != pw_changE)
            s.order += pw_changE;
        ++s.per_mode[pw_changE];
        // Deletions are left out because the front character is then the base's own second one,
        // not one picked from the alphabet.
        if (pw_changE != 'D' && pw_indeX == 0 && variant.Str_ptr()[0] == static_cast<char16_t>(allowed_charS[0]))
            s.starts_with_first = true;
        if (variant == base)
            s.all_differ = false;
    }
    return s;
}

TEST(NearMissKeys, ShortBasesGoThroughAddDeleteChangeWithTheRightCounts) {
    const int n = ALLOWED_SIZE;
    const struct {
        const char16_t* base;
        int added, deleted, changed;
    } cases[] = {
        {u"ab", (n - 1) + 2 * n, 2, (n - 2) + (n - 1)},
        {u"0b", (n - 1) + 2 * n, 2, (n - 1) + (n - 1)}, // the base's own first character is the skipped one
        {u"x", (n - 1) + n, 1, n - 2},
    };
    for (const auto& c : cases) {
        const TSeries s = run(c.base);
        EXPECT_EQ(s.order, "ADC");
        EXPECT_EQ(s.per_mode.at('A'), c.added);
        EXPECT_EQ(s.per_mode.at('D'), c.deleted);
        EXPECT_EQ(s.per_mode.at('C'), c.changed);
        EXPECT_FALSE(s.starts_with_first);
        EXPECT_TRUE(s.all_differ);
    }
}

TEST(NearMissKeys, ABaseOfFortyFiveStartsByDeleting) {
    // At this length nothing is added. All 45 deletions give the same 44 letters, yet each
    // position is counted.
    const std::u16string base(45, u'k');
    const TSeries s = run(base.c_str());
    EXPECT_EQ(s.order, "DC");
    EXPECT_EQ(s.per_mode.at('D'), 45);
}

TEST(NearMissKeys, ExtendedEuclidReducesItsCoefficients) {
    const struct {
        int a, b, m, gcd, x, y;
    } cases[] = {{0, 5, 5, 5, 0, 1}, {3, 7, 7, 1, 5, 1}, {12, 18, 18, 6, 17, 1}, {5, 1, 7, 1, 0, 1}};
    for (const auto& c : cases) {
        int x = -9, y = -9;
        EXPECT_EQ(xrgcd(c.a, c.b, x, y, c.m), c.gcd) << c.a << "," << c.b;
        EXPECT_EQ(x, c.x) << c.a << "," << c.b;
        EXPECT_EQ(y, c.y) << c.a << "," << c.b;
        // Modulo b the term y * b vanishes, so x * a alone must match the gcd: for 12 and 18, 17 *
        // 12 = 204, and 204 % 18 = 6.
        if (c.m == c.b) { // x is then the factor of a in gcd modulo b
            EXPECT_EQ((static_cast<long long>(x) * c.a) % c.m, c.gcd % c.m) << c.a << "," << c.b;
        }
    }
}

} // namespace
