/*
 * Checks how passwords are rated: the table of common words, the test for easy ones, the counts of
 * repeats and progressions, the score, and the distance between two passwords. An easy password
 * scores 0 whatever its length, and the others are scored with their counts checked beside the
 * score. The functions work on their arguments alone here, so the tests need no setup and can run
 * in any order.
 */
#include "foundation/passwords/password_checks.h"

#include <gtest/gtest.h>

#include "foundation/text/tstring.h"
#include "tests/support/text_printers.h"

namespace {

TEST(PasswordChecks, WeakWordsAreShortUpperCaseWords) {
    int n = 0;
    // An empty word ends the table; without it this loop would run past the last entry.
    for (; common_pW[n][0]; ++n) {
        const std::u16string word(common_pW[n]);
        EXPECT_GE(word.size(), 3u);
        EXPECT_LE(word.size(), 8u);
        for (const char16_t c : word)
            EXPECT_TRUE(c >= u'A' && c <= u'Z') << to_utf8(common_pW[n]);
    }
    EXPECT_EQ(n, 13);
}

TEST(PasswordChecks, EasyPasswordsScoreZero) {
    // The list covers one letter in either case, straight runs of characters, and common words
    // with other characters around them or in mixed case.
    const char16_t* easy[] = {u"",           u"aAaAaAaAa",   u"zzzzzzzzzzzz", u"123456789",
                              u"abcdefghij", u"ABCDEFGHIJK", u"x9Password!",  u"qwErTy2024#",
                              u"7#Letmein",  u"%&'()*+,-./"};
    for (const char16_t* pw : easy) {
        const TString s(pw);
        EXPECT_TRUE(easy_pw(s)) << to_utf8(pw);
        EXPECT_EQ(pw_strength(s), 0) << to_utf8(pw);
    }
    EXPECT_FALSE(easy_pw(TString(u"abcdefghik"))); // the run breaks at its end
    EXPECT_FALSE(easy_pw(TString(u"aab")));
}

TEST(PasswordChecks, StrengthScores) {
    struct Case {
        const char16_t* pw;
        int inarow;
        int inseq;
        int score;
    };
    // Replacing E and T by S in the twenty-character password makes S occur three times, which
    // lowers the score from 10 to 9.
    const Case cases[] = {
        {u"k7m2p9x4r", 1, 2, 6},             // nine, lower case and digits
        {u"k7m2p", 1, 2, 5},                 // the same with five
        {u"kqmwpzxtr", 1, 2, 5},             // nine lower-case letters only
        {u"qxabcz", 1, 3, 4},                // six letters holding a run of three
        {u"SrnJashu!E$A9TpRP3@z", 1, 2, 10}, // twenty, all four classes
        {u"SrnJashu!S$A9SpRP3@z", 3, 2, 9},  // one character three times
        {u"Ka7$mQ2%pW9&xR4!tZ8@", 1, 2, 9},  // classes in a strict rota: their string holds a progression of 4
    };
    for (const Case& c : cases) {
        const TString s(c.pw);
        EXPECT_EQ(max_inarow(s), c.inarow) << to_utf8(c.pw);
        EXPECT_EQ(max_inseq(s), c.inseq) << to_utf8(c.pw);
        EXPECT_EQ(pw_strength(s), c.score) << to_utf8(c.pw);
    }
}

TEST(PasswordChecks, ProgressionsAndRepeats) {
    const TString broken(u"abxd"); // 'x' breaks the run, 'd' continues it
    // One misfit does not end the count: 'd' stands where a run from 'a' would have it, so 'a',
    // 'b' and 'd' make 3.
    EXPECT_EQ(in_seq(broken, 0), 3);
    EXPECT_EQ(in_seq(TString(u"dcba"), 0), 4);
    EXPECT_EQ(in_seq(broken, 3), 1);
    EXPECT_EQ(in_seq(broken, 2), 1);
    EXPECT_EQ(max_inseq(TString()), 0);
    EXPECT_EQ(max_inarow(TString()), 0);
    const TString s(u"abacada");
    EXPECT_EQ(repeated(s, 0), 4);
    // Counting starts at the given position: from 2 on, 'a' occurs at 2, 4 and 6.
    EXPECT_EQ(repeated(s, 2), 3);
    EXPECT_EQ(repeated(s, 1), 1);
    EXPECT_EQ(max_inarow(TString(u"aAaA")), 2); // case counts here
}

TEST(PasswordChecks, Difference) {
    struct Case {
        const char16_t* a;
        const char16_t* b;
        int d;
    };
    // An insertion, a removal or a replacement costs 1 each. "Xsecretkey" is thus 1 away and not
    // different at every place, and against an empty text the distance is the length.
    const Case cases[] = {
        {u"secretkey", u"secretkey", 0},
        {u"secretkey", u"Xsecretkey", 1},
        {u"secretkey", u"secretkeyX", 1},
        {u"secretkey", u"secrXtkey", 1},
        {u"secretkey", u"secrtkey", 1},
        {u"secretkey", u"secreXtkey", 1},
        {u"secretkey", u"Xecretkez", 2},
        {u"abcdefgh", u"abXdefYh", 2},
        {u"", u"abc", 3},
        {u"abc", u"", 3},
        {u"", u"", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(difference(TString(c.a), TString(c.b)), c.d) << to_utf8(c.a) << " / " << to_utf8(c.b);
    }
}

} // namespace
