/*
 * Checks a bank of random generators kept in global arrays, from the key that builds it to the
 * texts, bytes and lists drawn from it. A key is cut into groups, and each group gives one
 * generator its multiplier, offset, seed and modulus. Draws then go round the generators, with
 * curr_RNG marking the next one and num_RNG their count. Because this state is shared, the result
 * of a draw depends on every draw since the last keying, so tests that compare exact values set a
 * key or reset the engine first.
 */
#include "crypto/bank/generator_bank.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "crypto/bank/random_draws.h"
#include "crypto/charset/character_sets.h"
#include "crypto/ring/number_functions.h"
#include "tests/crypto/engine_fixture.h"
#include "tests/crypto/vector_file.h"
#include "tests/support/text_printers.h"

namespace {

using BankTest = EngineTest;

TEST_F(BankTest, KnownAnswerVectors) {
    const auto groups = read_vectors(data_file("bank_draws.vec"));
    ASSERT_GE(groups.size(), 15u);
    for (const auto& g : groups) {
        SCOPED_TRACE("group at line " + std::to_string(g.line));
        // The fixture prepares the state once for the whole test, so each group needs its own
        // reset. A group without Source, Key or Hex then draws from the start values.
        reset_engine_state();
        if (g.get("Source") == "setup") {
            setup_random();
        } else if (g.has("Key")) {
            TString key(utf16(g.get("Key")).c_str());
            ASSERT_TRUE(create_keys_pw(key));
        } else if (g.has("Hex")) {
            TString hex(utf16(g.get("Hex")).c_str());
            ASSERT_TRUE(create_keys_hex(hex));
        }
        const auto moduli = numbers(g.get("Moduli"));
        // The sizes must agree before the loop, which indexes moduli by generator number.
        ASSERT_EQ(static_cast<int>(moduli.size()), num_RNG);
        for (int k = 0; k < num_RNG; ++k)
            EXPECT_EQ(mod_diV[k], moduli[static_cast<size_t>(k)]);
        const auto expected = numbers(g.get("Out"));
        const bool ranged = g.has("Lo");
        const long long lo = ranged ? std::stoll(g.get("Lo")) : 0;
        const long long hi = ranged ? std::stoll(g.get("Hi")) : 0;
        // The order matters: each draw moves the bank on, so one draw too many or too few would
        // shift the values after it. Groups with Lo and Hi test the ranged draw, the others the
        // raw one.
        for (const long long e : expected)
            EXPECT_EQ(ranged ? random(lo, hi) : next_random(), e);
    }
    EXPECT_EQ(boxes(), 0u);
}

TEST_F(BankTest, EmptyKeyMakesTheSmallestGenerator) {
    TString key;
    ASSERT_TRUE(create_keys_pw(key));
    EXPECT_EQ(num_RNG, 1);
    EXPECT_EQ(keY[0], 0);
    EXPECT_EQ(r_offseT[0], 3);
    EXPECT_EQ(r_mulT[0], 3);
    EXPECT_EQ(init_seeD[0], 5);
    // The modulus is searched downwards from 2147352577 divided by the multiplier: with a
    // multiplier of 3 that starts at 715784192, and the value found lies 999 lower. MAX_RANGE is
    // its square, the span that two combined draws can cover.
    EXPECT_EQ(MIN_MOD_DIV, 715783193);
    EXPECT_EQ(MAX_RANGE, 715783193LL * 715783193LL);
}

TEST_F(BankTest, ModuleStartValues) {
    EXPECT_EQ(num_RNG, 1);
    EXPECT_EQ(MIN_MOD_DIV, 31766);
    EXPECT_EQ(MAX_RANGE, 1009078756);
    // The key packs three numbers in base 32765, with the seed on top, then the multiplier, then
    // the offset; 1073545225 is 32765 squared.
    EXPECT_EQ(keY[0], DEFAULT_SEED * 1073545225LL + DEFAULT_MULT * 32765 + DEFAULT_OFFSET);
    setup_random();
    EXPECT_EQ(next_random(), init_seeD[0]); // the first draw is the seed itself
}

// Groups hold nine characters and are counted from the end, so 45 characters fill the five allowed
// and 46 would need a sixth. The refused key leaves num_RNG at the 1 it had after the reset.
TEST_F(BankTest, KeyGroupsAreCutFromTheEnd) {
    struct Case {
        std::u16string key;
        int groups;
        bool ok;
    };
    for (const auto& c : {Case{u"abcdefghij", 2, true}, Case{std::u16string(45, u'x'), 5, true},
                          Case{std::u16string(46, u'x'), 1, false}, Case{u"123456789", 1, true}}) {
        reset_engine_state();
        TString key(c.key.c_str());
        EXPECT_EQ(create_keys_pw(key), c.ok) << c.key.size();
        EXPECT_EQ(num_RNG, c.groups);
    }
    TString ten(u"abcdefghij");
    create_keys_pw(ten);
    TString last(u"bcdefghij"), first(u"a");
    EXPECT_EQ(keY[0], get_value(last));
    // The last nine characters make group 0, and the "a" left in front makes group 1, with a value
    // of 10.
    EXPECT_EQ(keY[1], 10);
    EXPECT_TRUE(reported(u"num_groups=6 is OOR in create_keys_pw()\npw len=46"));
    // The message may give the key's length but not its text, since it is shown on the screen.
    EXPECT_FALSE(reported(u"xxxx"));
}

// Hex keys use groups of 14 digits, again from the end: 28 digits make two generators, and 71
// would need a sixth. Upper and lower case count the same.
TEST_F(BankTest, HexKeying) {
    TString h28(u"0123456789abcdef0123456789AB");
    EXPECT_TRUE(create_keys_hex(h28));
    EXPECT_EQ(num_RNG, 2);
    EXPECT_EQ(keY[0], 0xef0123456789abLL);
    EXPECT_EQ(keY[1], 0x0123456789abcdLL);
    TString h71(std::u16string(71, u'1').c_str());
    EXPECT_FALSE(create_keys_hex(h71));
    EXPECT_TRUE(reported(u"num_groups=6 is OOR in create_keys_hex()\nhex len=71"));
    // Fifteen characters make two groups. The last 14 are read first and give 0x123; the "g" in
    // front is met only after that value is stored.
    TString bad(u"g00000000000123");
    EXPECT_FALSE(create_keys_hex(bad));
    EXPECT_EQ(num_RNG, 2);
    EXPECT_EQ(keY[0], 0x123);  // the group before the bad digit is already replaced
    TString wide(u"12\u0141"); // a wide character whose low byte is 'A' is no digit
    EXPECT_FALSE(create_keys_hex(wide));
}

TEST_F(BankTest, KeyTextComesBack) {
    const std::u16string longest = std::u16string(10, u'a') + std::u16string(35, u'^');
    for (const std::u16string& text : {std::u16string(u"Zebra-9!abcdefghijkl"), std::u16string(u"k"), longest}) {
        TString key(text.c_str()), back;
        ASSERT_TRUE(create_keys_pw(key));
        find_pw_keys(back);
        EXPECT_EQ(str(back), text);
    }
    // A zero in front adds nothing to the value of a group, so "00abc" and "abc" make the same key
    // and the zeros cannot be recovered.
    TString leading(u"00abc"), back;
    create_keys_pw(leading);
    find_pw_keys(back);
    EXPECT_EQ(str(back), u"abc");
}

// The copy is split into the same groups of nine from the end, with two blanks between them. The &
// is doubled because a VCL caption takes a single one as the mark of a shortcut key.
TEST_F(BankTest, DisplayCopyOfAKey) {
    TString out;
    TString k20(u"ab&defghijklmnopqrst");
    format_pw(out, k20);
    EXPECT_EQ(str(out), u"ab  &&defghijk  lmnopqrst");
    TString k9(u"abcdefghi");
    format_pw(out, k9);
    EXPECT_EQ(str(out), u"abcdefghi");
}

TEST_F(BankTest, RangesAndTheirDraws) {
    // These 29 characters make four generators, so an advance of two draws cannot bring curr_RNG
    // back to where it was.
    TString key(u"Correct-Horse_Battery~Staple!");
    create_keys_pw(key);
    EXPECT_EQ(random(7, 7), 7);
    EXPECT_EQ(curr_RNG, 1); // one draw consumed
    const long long v = random(9, 3);
    EXPECT_TRUE(v >= 3 && v <= 9);
    EXPECT_TRUE(reported(u"Random range is reversed"));
    const int before = curr_RNG;
    random(0, MIN_MOD_DIV); // one wider than the smallest modulus takes two draws
    EXPECT_EQ(curr_RNG, (before + 2) % num_RNG);
    // A range that is too wide is reported and cut to MAX_RANGE values counted from its lower end,
    // so the draw still returns a usable number.
    const long long w = random(10, 10 + MAX_RANGE + 5);
    EXPECT_TRUE(w >= 10 && w < 10 + MAX_RANGE);
    EXPECT_TRUE(reported(u"has too big of a range"));
}

TEST_F(BankTest, FoldingIntoARange) {
    EXPECT_EQ(restrictv(5, 1, 10), 5);
    EXPECT_EQ(restrictv(0, 1, 10), 1);
    // A value outside the range becomes the lower bound plus the remainder of its absolute value
    // by the width. With a width of 10, -13 leaves 3 and gives 4, and 25 leaves 5 and gives 6;
    // values already inside stay as they are.
    EXPECT_EQ(restrictv(-13, 1, 10), 4);
    EXPECT_EQ(restrictv(25, 1, 10), 6);
    EXPECT_EQ(restrictv(32766, 1, 32767), 32766);
}

TEST_F(BankTest, DerivationSkipsModuliWithSmallFactors) {
    keY[1] = 12345678901234LL;
    setup_random(1);
    const long long m = mod_diV[1];
    for (int i = 1; i < NUM_PRIME; ++i)
        EXPECT_NE(m % primeF[i], 0);
    // The search for a modulus without small factors goes down from this quotient by at most 1000,
    // so multiplier times modulus never exceeds 2147352577 and still fits a signed 32-bit number.
    const long long m0 = 2147352577LL / r_mulT[1];
    EXPECT_GE(m, m0 - 1000);
    EXPECT_LE(m, m0);
}

TEST_F(BankTest, InconsistentGeneratorShrinksTheBank) {
    // Only the count is raised here, and generator 2 has not been set up. The draw notices this,
    // lowers num_RNG to 2 and answers with the default seed.
    num_RNG = 3;
    curr_RNG = 2;
    EXPECT_EQ(next_random(), DEFAULT_SEED);
    EXPECT_EQ(num_RNG, 2);
    EXPECT_TRUE(reported(u"RNG vars not initialized\n   curr_RNG=2 num_RNG=3"));
    num_RNG = 0;
    setup_random();
    EXPECT_TRUE(reported(u"num_RNG=0 is OOR in setup_random()"));
}

TEST_F(BankTest, RandomTextsAvoidTheFirstCharacterInFront) {
    TString out(u"kept");
    random_str(out, 1, 1, false, "test");
    EXPECT_EQ(str(out), u"kept");
    EXPECT_TRUE(reported(u"setup_charset() was not called,\n   before random_str(1,1)\n   at: test"));
    // A null set does not count as set up, so the next call must leave the text alone as well.
    setup_charset(nullptr, 256);
    random_str(out, 1, 1, false, "");
    EXPECT_EQ(str(out), u"kept");
    setup_charset(url_charS, URL_SIZE);
    // With a length of one every character drawn is a first character, which gives the barred 0
    // three hundred chances to turn up.
    for (int k = 0; k < 300; ++k) {
        random_str(out, 1, 1, false, "test");
        ASSERT_EQ(out.Length(), 1);
        ASSERT_NE(out[0], u'0');
    }
    random_str(out, 3, 6, true, "test");
    EXPECT_GE(out.Length(), 3);
    EXPECT_LE(out.Length(), 6);
}

TEST_F(BankTest, EasyKeysAvoidSymbolsAtTheEdges) {
    for (int k = 0; k < 200; ++k) {
        TString key;
        create_easy_key(key);
        const std::u16string s = str(key);
        ASSERT_GE(s.size(), 1u);
        ASSERT_LE(s.size(), 15u);
        const auto symbol = [](char16_t c) { return c == u'-' || c == u'.' || c == u'_' || c == u'~'; };
        ASSERT_FALSE(symbol(s.front())) << to_utf8(s);
        ASSERT_NE(s.front(), u'0');
        for (size_t i = 1; i < s.size(); ++i)
            ASSERT_FALSE(symbol(s[i]) && symbol(s[i - 1])) << to_utf8(s);
    }
    // Making an easy key leaves url_charS as the shared character set, so a caller that wants
    // another one must set it up again afterwards.
    EXPECT_EQ(charseTP, url_charS);
}

TEST_F(BankTest, RandomBytesComeFromTheBank) {
    unsigned char a[16], b[16];
    TString key(u"abc");
    create_keys_pw(key);
    random_bytes(a, 16);
    // Setting the same key again starts the bank from the beginning, so the second run must repeat
    // the first byte for byte.
    create_keys_pw(key);
    random_bytes(b, 16);
    EXPECT_EQ(to_hex(a, 16), to_hex(b, 16));
}

TEST_F(BankTest, DrawingFromAPool) {
    TListN<int> out("out"), pool("pool", 2, 1);
    pool[1] = 10;
    pool[2] = 20;
    // Asking for more than the pool holds is refused before anything moves: both lists keep their
    // sizes.
    EXPECT_FALSE(random_seq(out, 3, pool));
    EXPECT_EQ(pool.Num_ele(), 2);
    EXPECT_EQ(out.Num_ele(), 0);
    TListN<int> five("five", 5, 1);
    for (int i = 1; i <= 5; ++i)
        five[i] = i * 10;
    ASSERT_TRUE(random_seq(out, 3, five));
    EXPECT_EQ(out.Num_ele(), 3);
    EXPECT_EQ(five.Num_ele(), 2);
    std::set<int> all;
    for (int i = 1; i <= 3; ++i)
        all.insert(out[i]);
    for (int i = 1; i <= 2; ++i)
        all.insert(five[i]);
    // A set drops duplicates, so finding all five values in it shows that none was drawn twice and
    // none was lost between the two lists.
    EXPECT_EQ(all, (std::set<int>{10, 20, 30, 40, 50}));
}

// The draws a scripted draw hands out, and the ranges it was asked for.
std::vector<long long> scripT;
std::vector<std::pair<long long, long long>> askeD;
// The number of ranges recorded so far is also the position in the script, so askeD must be
// cleared whenever a new script is loaded. One draw more than the script holds makes at() throw.
long long scripted_draw(long long lo, long long hi) {
    askeD.emplace_back(lo, hi);
    return scripT.at(askeD.size() - 1);
}

// Each drawn element trades places with the last one left, so the pool keeps exactly those
// not drawn, in a known order.
TEST(DrawFromPool, ScriptedDrawsGiveKnownOrders) {
    struct TCase {
        int n;
        std::vector<long long> draws;
        bool drawn;
        std::vector<int> out, kept;
    };
    // Take the draws 1, 1, 1 on 10 20 30 40 50. The first takes 10 and moves 50 into its place,
    // the second takes 50 and moves 40 there, the third takes 40 and moves 30 there. Out come 10
    // 50 40, and 30 20 stay in the pool.
    const TCase cases[] = {
        {3, {5, 4, 3}, true, {50, 40, 30}, {10, 20}}, {3, {1, 1, 1}, true, {10, 50, 40}, {30, 20}},
        {3, {2, 2, 1}, true, {20, 50, 10}, {30, 40}}, {5, {1, 1, 1, 1, 1}, true, {10, 50, 40, 30, 20}, {}},
        {0, {}, true, {}, {10, 20, 30, 40, 50}},      {6, {}, false, {}, {10, 20, 30, 40, 50}},
        {-1, {}, false, {}, {10, 20, 30, 40, 50}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE("n = " + std::to_string(c.n));
        scripT = c.draws;
        askeD.clear();
        TListN<int> out("out"), pool("pool", 5, 1);
        for (int i = 1; i <= 5; ++i)
            pool[i] = i * 10;
        EXPECT_EQ(draw_from_pool(out, c.n, pool, scripted_draw), c.drawn);
        std::vector<int> got_out, got_kept;
        for (int i = 1; i <= out.Num_ele(); ++i)
            got_out.push_back(out[i]);
        for (int i = 1; i <= pool.Num_ele(); ++i)
            got_kept.push_back(pool[i]);
        EXPECT_EQ(got_out, c.out);
        EXPECT_EQ(got_kept, c.kept);
        // This also shows that a refused count draws nothing. The ranges below must shrink with
        // the pool: 1 to 5, then 1 to 4, then 1 to 3.
        ASSERT_EQ(askeD.size(), c.draws.size());
        for (size_t t = 0; t < askeD.size(); ++t)
            EXPECT_EQ(askeD[t], std::make_pair(1LL, static_cast<long long>(5 - t))) << "draw " << t + 1;
    }
}

TEST_F(BankTest, ArrangementsAndSequences) {
    TListN<int> list("list", 10, 1);
    // The list is cut to four different numbers out of 1 to 10, its former length; a count of 0
    // further down arranges the whole list.
    random_seq(list, 4);
    EXPECT_EQ(list.Num_ele(), 4);
    std::set<int> seen;
    for (int i = 1; i <= 4; ++i) {
        EXPECT_GE(list[i], 1);
        EXPECT_LE(list[i], 10);
        seen.insert(list[i]);
    }
    EXPECT_EQ(seen.size(), 4u);
    TListN<int> all("all", 6, 1);
    random_seq(all, 0);
    EXPECT_EQ(all.Num_ele(), 6);
    TListN<int> more("more", 3, 1);
    random_seq(more, 5); // more than the list holds: the whole list, arranged
    EXPECT_EQ(more.Num_ele(), 3);
    consecutive(more);
    EXPECT_EQ(more[3], 3);
    EXPECT_EQ(boxes(), 0u);
}

// Having no generators is no reason to fail: the call reports it, goes back to the single default
// generator and still fills the list.
TEST_F(BankTest, ArrangementWithoutGeneratorsFallsBackOnTheDefault) {
    num_RNG = 0;
    TListN<int> list("list", 5, 1);
    random_seq(list, 0);
    EXPECT_TRUE(reported(u"Random # seed not initialized.\n   Picking new one."));
    EXPECT_TRUE(reported(u"Using default RNG"));
    EXPECT_EQ(num_RNG, 1);
    EXPECT_EQ(list.Num_ele(), 5);
}

TEST_F(BankTest, CongruentBase87Values) {
    TString key(u"xyz");
    create_keys_pw(key);
    for (int k = 0; k < 50; ++k) {
        // The range 10 to 40 is 31 wide and 17 lies 7 above its start, so each result leaves 7
        // when divided by 31. Three digits in base 87 put it between 7569 and 658502.
        const long long v = de_restrictx(17, 10, 40, 3);
        EXPECT_EQ(v % 31, 7);
        EXPECT_GE(v, 87 * 87);
        EXPECT_LT(v, 87 * 87 * 87);
    }
}

} // namespace

#include "crypto/bank/bank_self_test.h"
#include "foundation/diag/messages.h"

namespace {

TEST_F(BankTest, SelfTestsCountDrawsAndReportOnlyInTestMode) {
    TString key(u"self-test-key");
    create_keys_pw(key);
    const int deviation = random_test1(true);
    EXPECT_EQ(boxes(), 0u); // test mode is off
    int total = 0;
    // Every one of the 10000 draws must land in some counter, and the average of 100 reported
    // below is their mean count.
    for (const int count : disT)
        total += count;
    EXPECT_EQ(total, 10000);
    EXPECT_GE(deviation, 0);
    EXPECT_LT(deviation, 30);
    set_test_mode(true);
    random_test1(true);
    EXPECT_TRUE(reported(u"\naverage=100 #<"));
    random_test2();
    EXPECT_TRUE(reported(u"avg=98 avg_dev="));
    EXPECT_LE(min_counT, max_counT);
    // Test mode is a global switch, so it is turned off again before the last self-test, whose
    // numbers must all lie from 1 to 8.
    set_test_mode(false);
    random_test3();
    for (const int r : rnumbeR)
        ASSERT_TRUE(r >= 1 && r <= 8);
}

} // namespace
