/*
 * Checks the number helpers, prefix matching, console prompts, the seeded random order and the
 * elapsed-time log. Most tests pass values straight to a free function, but the random and timing
 * tests work through shared state: the seed seeD, the log time_lisT and a settable tick count.
 * Such a test sets its state first, and those that fake the ticks drop the fake value with nullopt
 * afterwards. The random sequences are compared number by number, so a change in the generator or
 * in the order of its draws fails here.
 */
#include "foundation/numeric/numeric.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

#include "foundation/diag/messages.h"
#include "foundation/numeric/elapsed_time.h"
#include "foundation/numeric/prefix_match.h"
#include "foundation/numeric/random_order.h"
#include "foundation/numeric/waits.h"
#include "foundation/text/tstring.h"
#include "platform/os/clock.h"
#include "tests/foundation/list_report_helpers.h"

namespace {

TEST(NumericHelpers, SignAndClamp) {
    // Zero counts as positive, so sign cannot be used to tell zero from a number above it.
    EXPECT_EQ(sign(0), 1);
    EXPECT_EQ(sign(-1), -1);
    EXPECT_EQ(sign(INT32_MIN), -1);
    EXPECT_EQ(inrange(15, 1, 10), 10);
    EXPECT_EQ(inrange(-3, 1, 10), 1);
    EXPECT_EQ(inrange(5, 1, 10), 5);
    EXPECT_EQ(inrange(5, 10, 1), 10); // an empty range gives its low end
    EXPECT_DOUBLE_EQ(inrange(2.5, 0.0, 1.0), 1.0);
    EXPECT_EQ(habs(-5000000000LL), 5000000000LL);
    // INT64_MIN has no positive counterpart in 64 bits, so habs hands it back unchanged and the
    // result is still negative.
    EXPECT_EQ(habs(INT64_MIN), INT64_MIN);
}

TEST(NumericHelpers, RoundChopAndEq) {
    struct Case {
        double x;
        int d;
        double rounded;
        double chopped;
    };
    // Halves round away from zero on both sides, so -2.345 to 2 gives -2.35, while chop cuts
    // toward zero and gives -2.34. A negative digit count acts as 0: 1.5 to -3 gives 2.0 and 1.0.
    // A request for nine digits still gives five decimals, 1.12346.
    const Case cases[] = {
        {2.345, 2, 2.35, 2.34},
        {-2.345, 2, -2.35, -2.34},
        {2.349, 2, 2.35, 2.34},
        {-2.349, 2, -2.35, -2.34},
        {1.5, 0, 2.0, 1.0},
        {1.5, -3, 2.0, 1.0},
        {1.123456789, 9, 1.12346, 1.12345},
        {0.0, 2, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(round(c.x, c.d), c.rounded) << c.x << " to " << c.d;
        EXPECT_DOUBLE_EQ(chop(c.x, c.d), c.chopped) << c.x << " to " << c.d;
    }
    // The last argument is a number of decimals. With 2, a gap of 0.004 passes as equal and 0.006
    // does not; with 0, a gap of 0.4 passes and 0.5 does not.
    EXPECT_TRUE(eq(1.004f, 1.0f, 2));
    EXPECT_FALSE(eq(1.006f, 1.0f, 2));
    EXPECT_TRUE(eq(3.0f, 3.4f, 0));
    EXPECT_FALSE(eq(3.0f, 3.5f, 0));
}

TEST(NumericHelpers, ToIntTruncatesAndLimits) {
    EXPECT_EQ(toint(3e10), 2147483647);
    // The lower limit is -2147483647 and not INT32_MIN, so a limited result can be negated without
    // overflow.
    EXPECT_EQ(toint(-3e10), -2147483647);
    EXPECT_EQ(toint(-2.9), -2);
    EXPECT_EQ(toint(2.9), 2);
    EXPECT_EQ(toint(std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST(NumericHelpers, LittleEndianByteValues) {
    struct Case {
        std::vector<unsigned char> bytes;
        int n;
        int as_signed;
        unsigned as_unsigned;
    };
    // The lowest byte comes first, and the signed forms take their sign from the top bit of the
    // last byte read: FF FF is -1 signed but 65535 unsigned. A count of 0 gives -1 signed and 0
    // unsigned, so a signed -1 can also mean that nothing was read.
    const Case cases[] = {
        {{0xFF, 0x7F}, 2, 32767, 32767u},
        {{0xFF, 0xFF}, 2, -1, 65535u},
        {{0x00, 0x80}, 2, -32768, 32768u},
        {{0x80}, 1, -128, 128u},
        {{0x01, 0x02, 0x03}, 3, 0x030201, 0x030201u},
        {{0x00, 0x00, 0x00, 0x80}, 4, INT32_MIN, 0x80000000u},
        {{0x12, 0x34, 0x56, 0x78, 0x9A}, 5, 0x78563412, 0x78563412u}, // never past four bytes
        {{0x12}, 0, -1, 0u},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toint(c.bytes.data(), c.n), c.as_signed) << c.n;
        EXPECT_EQ(tolong(c.bytes.data(), c.n), c.as_signed) << c.n;
        EXPECT_EQ(touint(c.bytes.data(), c.n), c.as_unsigned) << c.n;
        EXPECT_EQ(toulong(c.bytes.data(), c.n), c.as_unsigned) << c.n;
    }
}

TEST(NumericHelpers, DigitsAndCeiling) {
    EXPECT_EQ(digits_req(999), 3);
    EXPECT_EQ(digits_req(1000), 4);
    // digits_req gives 1 for zero and for -120, whereas num_int_digits counts the digits without
    // the sign and gives 0 for zero.
    EXPECT_EQ(digits_req(0), 1);
    EXPECT_EQ(digits_req(-120), 1);
    EXPECT_EQ(digits_req(2147483647), 10);
    EXPECT_EQ(num_int_digits(0), 0);
    EXPECT_EQ(num_int_digits(-120), 3);
    EXPECT_EQ(num_int_digits(INT32_MIN), 10);
    EXPECT_EQ(ceiling(10, 4), 3);
    EXPECT_EQ(ceiling(8, 4), 2);
    EXPECT_EQ(ceiling(0, 4), 0);
    EXPECT_EQ(ceiling(-10, 4), -2);
    // The usual (a + b - 1) / b would overflow here, since 2147483647 + 1 does not fit in an int.
    // A divisor of 0 gives 0 instead of a crash.
    EXPECT_EQ(ceiling(2147483647, 2), 1073741824);
    EXPECT_EQ(ceiling(5, 0), 0);
}

TEST(NumericHelpers, SwapExchanges) {
    int a = 1, b = 2;
    swap(a, b);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 1);
    double x = 1.5, y = -2.5;
    swap(x, y);
    EXPECT_DOUBLE_EQ(x, -2.5);
    EXPECT_DOUBLE_EQ(y, 1.5);
}

TEST(PrefixHelpers, CommonPrefixAndListPrefix) {
    // The last argument turns off case: with 0 the match stops at once on 'A' against 'a', with 1
    // it takes two letters and stops on 'c' against 'd'.
    EXPECT_EQ(pfx_match(u"Abc", u"abd", 0), 0);
    EXPECT_EQ(pfx_match(u"Abc", u"abd", 1), 2);
    EXPECT_EQ(pfx_match(u"abc", "abc", 0), 3);
    EXPECT_EQ(pfx_match(u"abc", static_cast<const char*>(nullptr), 0), 0);
    EXPECT_EQ(pfx_match(u"\u00e9", "\xe9", 0), 0); // a byte above 127 widens as a signed value

    const char* names[] = {"win", "Lin", "", "mac"};
    // The result is the index of an entry that is wholly a prefix of the text. "wi" below is
    // shorter than "win" and so matches nothing.
    EXPECT_EQ(which_pfx(names, u"windows", 0), 0);
    EXPECT_EQ(which_pfx(names, u"linux", 0), -1);
    EXPECT_EQ(which_pfx(names, u"linux", 1), 1);
    EXPECT_EQ(which_pfx(names, u"mac", 0), -1); // the list ended at the empty entry
    EXPECT_EQ(which_pfx(names, u"wi", 0), -1);
}

TEST(ConsolePrompts, AnswerEscape) {
    // 27 is the Escape character; the u'y' handed in does not come back.
    EXPECT_EQ(get_char(10, u'y'), 27);
    EXPECT_EQ(get_yn(u"Continue?"), 27);
}

// The sequence of the system's generator is fixed: the settings-password scrambler's built-in
// check value follows from it.
TEST(SystemRand, SequenceForAFixedSeedIsFrozen) {
    sys_srand(1);
    const std::vector<int> expected = {346, 130, 10982, 1090, 11656, 7117, 17595, 6415};
    std::vector<int> drawn;
    for (size_t k = 0; k < expected.size(); ++k)
        drawn.push_back(sys_rand());
    EXPECT_EQ(drawn, expected);
    sys_srand(7);
    for (int k = 0; k < 10000; ++k) {
        const int v = sys_rand();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, SYS_RAND_MAX);
    }
}

using RandomOrder = ListReports;

// Copies the list for comparison. TListN counts from 1, so the loop includes Num_ele() itself.
std::vector<int> items(TListN<int>& list) {
    std::vector<int> out;
    for (int i = 1; i <= list.Num_ele(); ++i)
        out.push_back(list[i]);
    return out;
}

TEST_F(RandomOrder, FixedSeedGivesAFixedOrder) {
    new_seed(12345);
    EXPECT_EQ(seeD, 12345u);
    TListN<int> order("order", 10);
    // The second argument is the lowest value: ten elements from 1 hold 1 to 10, once each.
    random_order(order, 1);
    EXPECT_EQ(items(order), (std::vector<int>{1, 9, 10, 8, 2, 4, 6, 3, 7, 5}));

    new_seed(12345);
    TListN<int> again("order", 10);
    random_order(again, 1);
    EXPECT_EQ(items(again), items(order));

    new_seed(95);
    TListN<int> shuffle("shufflE", 96);
    random_order(shuffle, 0);
    std::vector<int> all = items(shuffle);
    EXPECT_EQ(std::vector<int>(all.begin(), all.begin() + 12),
              (std::vector<int>{5, 28, 45, 34, 75, 22, 54, 16, 39, 6, 38, 29}));
    // Sorted, each value must equal its index, which proves that the shuffle loses and doubles
    // nothing.
    std::sort(all.begin(), all.end());
    for (int v = 0; v < 96; ++v)
        EXPECT_EQ(all[static_cast<size_t>(v)], v);
    EXPECT_TRUE(quiet());
}

TEST_F(RandomOrder, SmallAndLargeLists) {
    new_seed(3);
    TListN<int> one("one", 1);
    random_order(one, 7);
    EXPECT_EQ(items(one), (std::vector<int>{7}));
    TListN<int> empty("empty");
    random_order(empty, 7);
    EXPECT_EQ(empty.Num_ele(), 0);

    // Beyond 65,537 elements a 32-bit product of value and position would overflow.
    TListN<int> big("big", 200000);
    random_order(big, 0);
    std::vector<int> all = items(big);
    std::sort(all.begin(), all.end());
    // The step of 997 ends at 199400, so the last value gets a check of its own below.
    for (int v = 0; v < 200000; v += 997)
        ASSERT_EQ(all[static_cast<size_t>(v)], v);
    EXPECT_EQ(all.back(), 199999);
    EXPECT_TRUE(quiet());
}

TEST_F(RandomOrder, UnseededGeneratorIsReportedAndSeededFromTheTicks) {
    // A seed of 0 stands for a generator that was not seeded, which makes random_order report it
    // and pick a seed itself.
    seeD = 0;
    plat::os::set_test_tick_count(9000u * 3 + 10);
    TListN<int> list("order", 5);
    random_order(list, 1);
    plat::os::set_test_tick_count(std::nullopt);
    EXPECT_TRUE(reported(u"Random # seed not initialized.\n   Picking new one."));
    // 27010 ticks leave 10 after whole steps of 9000, and 31 + 10 is 41.
    EXPECT_EQ(seeD, 41u);
    std::vector<int> all = items(list);
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST(NewSeed, TickSeedsAreAlwaysOdd) {
    for (uint32_t t : {0u, 1u, 2u, 8998u, 8999u, 9000u, 123457u, 4294967295u}) {
        const uint32_t s = seed_from_ticks(t);
        EXPECT_EQ(s % 2, 1u) << t;
        // The lower bound also keeps a tick seed from being 0, which would read as not seeded.
        EXPECT_GE(s, 31u);
        EXPECT_LE(s, 18031u);
    }
    EXPECT_EQ(seed_from_ticks(0), 31u);
    EXPECT_EQ(seed_from_ticks(8999), 18031u);
    // An odd tick lands in the upper half: 1 gives 9033 and not 32, which would be even.
    EXPECT_EQ(seed_from_ticks(1), 9033u);
}

} // namespace

namespace {

TEST(ElapsedTime, LogsMillisecondsBetweenSteps) {
    TScopedUiDouble ui;
    set_test_mode(true);
    plat::os::set_test_tick_count(4294967290u);
    init_elapsed("start");
    // Six ticks lead up to the wrap and four follow it, so unsigned subtraction gives 10.
    plat::os::set_test_tick_count(4u); // across the wrap of the tick counter
    elapsed_time("read");
    plat::os::set_test_tick_count(125u);
    // Without a label the step is logged as "end". Each time counts from the step before: 125 - 4
    // is 121.
    show_elapsed(nullptr);
    plat::os::set_test_tick_count(std::nullopt);
    set_test_mode(false);
    EXPECT_EQ(str(time_lisT), u"start\nread:  10\nend:  121");
    EXPECT_TRUE(ui->any_text_contains(u"start\nread:  10\nend:  121"));
}

} // namespace
