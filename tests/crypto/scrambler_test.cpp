// The settings-password scrambler: its self-check, round trips and the base-64 reader.
#include <gtest/gtest.h>

#include <string>

#include "crypto/scrambler/base64_text.h"
#include "crypto/scrambler/settings_scrambler.h"
#include "foundation/text/tstring.h"
#include "foundation/ui/program_globals.h"
#include "tests/crypto/engine_fixture.h"
#include "tests/support/text_printers.h"

namespace {

class ScramblerTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        PASSWORD_LEN = 10; // the start-up check runs before the login raises it
    }
};

TEST_F(ScramblerTest, BuiltInPairPassesAndChangedCheckFails) {
    EXPECT_TRUE(verify(SCRAMBLER_SELF_KEY, SCRAMBLER_SELF_CHECK));
    EXPECT_EQ(boxes(), 0u);

    std::u16string changed = SCRAMBLER_SELF_CHECK;
    // Picks a replacement that surely differs: an x becomes y, anything else becomes x.
    changed[3] = changed[3] == u'x' ? u'y' : u'x';
    EXPECT_FALSE(verify(SCRAMBLER_SELF_KEY, changed.c_str()));
    EXPECT_TRUE(reported(u"Invalid encryption key"));
    // The neutral keying that a failed check leaves runs shift 0 everywhere.
    EXPECT_EQ(MAX_ABC, 1);
}

TEST_F(ScramblerTest, KeysOutsideTheWorkCopyAreRefused) {
    // PASSWORD_LEN is 10 here; this key has 5 characters and the next one 18, so both sides of the
    // length are covered.
    EXPECT_FALSE(verify(u"short", u"whatever"));
    EXPECT_FALSE(verify(u"a key far too long", u"a key far too long"));
    EXPECT_TRUE(reported(u"Invalid encryption key"));
}

TEST_F(ScramblerTest, DecodeReversesEncodeForEveryOffset) {
    ASSERT_TRUE(verify(SCRAMBLER_SELF_KEY, SCRAMBLER_SELF_CHECK));
    std::u16string all;
    // Every printable ASCII character, from the blank (32) to the tilde (126).
    for (char16_t c = 32; c < 127; ++c)
        all += c;
    const std::u16string cases[] = {u"", u"a", u"Password 123!", u"tab\there", all, u"x\u00e9y\u20acz"};
    for (unsigned offset : {0u, 1u, 7u, 1000u}) {
        for (const auto& original : cases) {
            // encode and decode work in place, so a copy is scrambled and the original kept to
            // compare with. Both calls need the same offset.
            std::u16string t = original;
            encode(t.data(), offset);
            EXPECT_EQ(t.size(), original.size());
            for (size_t k = 0; k < t.size(); ++k) {
                // The tab (9) falls in the second branch: it has to scramble to a character from
                // 32 to 127 and still come back as a tab.
                if (original[k] > 127)
                    EXPECT_EQ(t[k], original[k]) << "a character above 127 stays in place";
                else
                    EXPECT_TRUE(t[k] >= 32 && t[k] <= 127) << "scrambled text is printable";
            }
            decode(t.data(), offset);
            EXPECT_EQ(t, original) << "offset " << offset;
        }
    }
}

TEST_F(ScramblerTest, ScrambledFormsAreFrozen) {
    // Passwords scrambled by an earlier run must still unscramble: the maps, the shift and
    // the generator's order behind the shuffle are all fixed.
    ASSERT_TRUE(verify(SCRAMBLER_SELF_KEY, SCRAMBLER_SELF_CHECK));
    std::u16string t = u"Password 123!\tend";
    encode(t.data(), 7);
    // The shift depends on the position: the double s of "Password" becomes f and then t. A change
    // to the maps, the shift or the shuffle shows up here even if encode and decode still reverse
    // each other.
    EXPECT_EQ(t, std::u16string(u"y7ft; HE676vf$P!]"));
    decode(t.data(), 7);
    EXPECT_EQ(t, std::u16string(u"Password 123!\tend"));
}

TEST_F(ScramblerTest, SameTextScramblesDifferentlyByPositionAndOffset) {
    ASSERT_TRUE(verify(SCRAMBLER_SELF_KEY, SCRAMBLER_SELF_CHECK));
    std::u16string a = u"aaaaaaaaaaaa";
    encode(a.data(), 0);
    // Finds a character unlike the first one, which proves that equal letters do not all scramble
    // alike within one text.
    EXPECT_NE(a.find_first_not_of(a[0]), std::u16string::npos);
    std::u16string b = u"aaaaaaaaaaaa";
    encode(b.data(), 5);
    EXPECT_NE(a, b);
}

struct TBase64Case {
    const char16_t* in;
    bool ok;
    const char16_t* out;
};

TEST_F(ScramblerTest, Base64Examples) {
    // In "TWFu" the digits 19, 22, 5 and 46 join to the 24 bits 4D 61 6E, which is "Man". One "="
    // leaves two characters and two leave one. Line ends and blanks are skipped, and an empty
    // input returns false without a box.
    const TBase64Case cases[] = {
        {u"TWFu", true, u"Man"},
        {u"TWE=", true, u"Ma"},
        {u"TQ==", true, u"M"},
        {u"TWFu\r\n TWE=", true, u"ManMa"},
        {u"SGVsbG8sIHdvcmxkIQ==", true, u"Hello, world!"},
        {u"", false, u""},
    };
    for (const auto& c : cases) {
        TString in(c.in);
        TString out;
        EXPECT_EQ(base64_decode(out, in), c.ok) << to_utf8(c.in);
        EXPECT_EQ(str(out), std::u16string(c.out)) << to_utf8(c.in);
    }
    EXPECT_EQ(boxes(), 0u);
}

TEST_F(ScramblerTest, Base64BadCharacterIsReportedWithItsSurroundings) {
    TString in(u"TW@u");
    TString out;
    EXPECT_FALSE(base64_decode(out, in));
    const auto texts = ui_->texts();
    ASSERT_GE(texts.size(), 2u);
    bool char_box = false;
    bool invalid_box = false;
    // The boxes are searched as a set, so their order does not matter. One names the bad
    // character; the other lists the characters one to a line and marks the bad one.
    for (const auto& t : texts) {
        char_box = char_box || t.find(u"Char: @ found in base64 text") != std::u16string::npos;
        invalid_box =
            invalid_box || t.find(u"Invalid base64 char: \n  T\n  W\n  @ <= bad\n  u") != std::u16string::npos;
    }
    EXPECT_TRUE(char_box);
    EXPECT_TRUE(invalid_box);
}

TEST_F(ScramblerTest, Base64DigitValues) {
    EXPECT_EQ(decode64('A'), 0);
    EXPECT_EQ(decode64('z'), 51);
    EXPECT_EQ(decode64('9'), 61);
    EXPECT_EQ(decode64('+'), 62);
    EXPECT_EQ(decode64('/'), 63);
    // Padding counts as 0, the same as 'A'. The 99 on the next line lies outside the digits 0 to
    // 63 and so marks a character that is not base-64; a control character is reported by its
    // number.
    EXPECT_EQ(decode64('='), 0);
    EXPECT_EQ(decode64('\x01'), 99);
    EXPECT_TRUE(reported(u"Char: int=1 found in base64 text"));
}

TEST(CharType, Classes) {
    // Each class is named by a sample: '0' for digits, 'A' and 'a' for the two cases, a blank for
    // white space and '+' for the rest.
    EXPECT_EQ(char_type('5'), '0');
    EXPECT_EQ(char_type('Q'), 'A');
    EXPECT_EQ(char_type('q'), 'a');
    EXPECT_EQ(char_type('\t'), ' ');
    EXPECT_EQ(char_type(' '), ' ');
    EXPECT_EQ(char_type('#'), '+');
}

} // namespace
