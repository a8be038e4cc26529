/*
 * Pins down the contents and order of the character sets and the reversible coding that rewrites
 * text into a set. setup_charset() selects the set as state shared by is_valid, are_valid,
 * remove_ua, scrub and unscrub, so a test selects one before calling them, or leaves it out to see
 * the call refused. Each scrub example goes out and back under the same set, and malformed input
 * to unscrub must stay untouched.
 */
#include "crypto/charset/character_sets.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "crypto/charset/scrub.h"
#include "tests/crypto/engine_fixture.h"
#include "tests/support/text_printers.h"

namespace {

using CharsetTest = EngineTest;

TEST_F(CharsetTest, SetsKeepTheirPrefixesAndFrozenPunctuation) {
    const std::string alnum = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // Order counts as much as membership, because a character's position is its value in checksums
    // and cipher tables. In all_charS the letter a is 10 and ~ is 93; moving either would change
    // stored results.
    EXPECT_EQ(std::string(url_charS), alnum + "-._~");
    EXPECT_EQ(std::string(allowed_charS), alnum + "-._~!\"#$&'*+,/:;<>?@[]`|^");
    EXPECT_EQ(std::string(msg_charS), alnum + "\"#$%&'()*,-./:;<>?@[]_`{}\\");
    EXPECT_EQ(std::string(all_charS), std::string(msg_charS) + "!+=^|~");
    // all_charS is every printable ASCII character but the blank, each once.
    const std::set<char> all(all_charS, all_charS + ALL_CHAR_SIZE);
    EXPECT_EQ(all.size(), 94u);
    EXPECT_EQ(*all.begin(), '!');
    EXPECT_EQ(*all.rbegin(), '~');
    // The 62 letters and digits plus 25 marks make 87, so a repeated character would show as a
    // smaller set.
    EXPECT_EQ(std::set<char>(allowed_charS, allowed_charS + ALLOWED_SIZE).size(), 87u);
}

TEST_F(CharsetTest, NamesAndPasswordCharacters) {
    EXPECT_STREQ(charset_name(url_charS), "url_charS");
    EXPECT_STREQ(charset_name(all_charS), "all_charS");
    // Null and an unnamed table still give a readable string, so the name can be printed without a
    // check.
    EXPECT_STREQ(charset_name(nullptr), "null");
    EXPECT_STREQ(charset_name(digit_chaR), "unknown");
    EXPECT_TRUE(valid_pw_char(u'^'));
    EXPECT_FALSE(valid_pw_char(u' '));
    EXPECT_FALSE(valid_pw_char(u'%'));
    EXPECT_FALSE(valid_pw_char(0));
    EXPECT_FALSE(valid_pw_char(0x100 + '^')); // the low byte alone must not count
}

TEST_F(CharsetTest, MembershipWithAndWithoutFlags) {
    setup_charset(msg_charS, MSG_CHAR_SIZE);
    // Zero is the end mark of the set string, so a plain strchr search would find it; it has to be
    // refused separately.
    EXPECT_FALSE(is_valid(0));
    EXPECT_TRUE(is_valid('%'));
    EXPECT_FALSE(is_valid('~'));
    // 0x125 has the code of % as its low byte, so narrowing it to char first would accept it.
    EXPECT_FALSE(is_valid(0x100 + '%'));
    setup_valid_ch();
    EXPECT_TRUE(is_valid('\\'));
    EXPECT_FALSE(is_valid(200));
    TString empty;
    EXPECT_TRUE(are_valid(empty));
    TString bad(u"ab c");
    EXPECT_FALSE(are_valid(bad));
    // Switching the set must not reuse the flags of the old one.
    setup_charset(all_charS, ALL_CHAR_SIZE);
    TString tilde(u"a~b");
    EXPECT_TRUE(are_valid(tilde));
    EXPECT_EQ(boxes(), 0u);
}

TEST_F(CharsetTest, RemoveUaDropsEverythingOutsideTheSet) {
    setup_charset(all_charS, ALL_CHAR_SIZE);
    TString text(u"ab c\r\nd\u00e9");
    remove_ua(text);
    EXPECT_EQ(str(text), u"abcd");
}

TEST_F(CharsetTest, OperationsWithoutASetReportAndLeaveTheText) {
    struct Case {
        const char16_t* name;
        // Lambdas without captures convert to this plain pointer, which gives the void calls and
        // the bool calls one shape.
        bool (*run)(TString&);
    };
    const Case cases[] = {
        {u"before scrub()",
         [](TString& t) {
             scrub(t);
             return true;
         }},
        {u"before unscrub()", [](TString& t) { return unscrub(t); }},
        {u"before remove_ua()",
         [](TString& t) {
             remove_ua(t);
             return true;
         }},
        {u"before are_valid()", [](TString& t) { return !are_valid(t); }},
    };
    for (const auto& c : cases) {
        TString text(u"a b");
        // The result is not looked at: what counts is that the text stays whole and that the
        // report names the refused call.
        c.run(text);
        EXPECT_EQ(str(text), u"a b");
        EXPECT_TRUE(reported(std::u16string(u"setup_charset() was not called,\n   ") + c.name)) << to_utf8(c.name);
    }
    EXPECT_FALSE(is_valid('a'));
    EXPECT_TRUE(reported(u"before is_valid()"));
}

// ---------------------------------------------------------------- scrub

struct ScrubCase {
    const char* set;
    int size;
    std::u16string plain;
    std::u16string scrubbed;
};

class ScrubTest : public EngineTest, public ::testing::WithParamInterface<ScrubCase> {};

TEST_P(ScrubTest, ScrubsAndUnscrubsBack) {
    const ScrubCase& c = GetParam();
    setup_charset(c.set, c.size);
    TString text(c.plain.c_str());
    scrub(text);
    EXPECT_EQ(str(text), c.scrubbed);
    EXPECT_TRUE(unscrub(text));
    EXPECT_EQ(str(text), c.plain);
    EXPECT_EQ(boxes(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Examples, ScrubTest,
                         ::testing::Values(ScrubCase{msg_charS, MSG_CHAR_SIZE, u"a\tb", u"a-b"},
                                           ScrubCase{msg_charS, MSG_CHAR_SIZE, u"x-y", u"x~Sy"},
                                           ScrubCase{msg_charS, MSG_CHAR_SIZE, u"a b", u"a+b"},
                                           ScrubCase{msg_charS, MSG_CHAR_SIZE, u"50%", u"50%"},
                                           ScrubCase{msg_charS, MSG_CHAR_SIZE, u"\u00e9", u"~e9"},
                                           ScrubCase{msg_charS, MSG_CHAR_SIZE, u"\u0141", u"_0141"},
                                           ScrubCase{msg_charS, MSG_CHAR_SIZE, u"l1\r\nl2", u"l1!|l2"},
                                           ScrubCase{msg_charS, MSG_CHAR_SIZE, u"~|!-+_=", u"~T~O~X~S~P~U~Q"},
                                           ScrubCase{msg_charS, MSG_CHAR_SIZE, u"a^b", u"a~5eb"},
                                           ScrubCase{url_charS, URL_SIZE, u"/tmp/a b.txt", u"~2ftmp~2fa~20b.txt"},
                                           ScrubCase{url_charS, URL_SIZE, u"C:\\Temp\\a b.txt",
                                                     u"C~3a~5cTemp~5ca~20b.txt"},
                                           ScrubCase{url_charS, URL_SIZE, u"my_file~1", u"my~Ufile~T1"},
                                           ScrubCase{url_charS, URL_SIZE, u"a-b.c\tz", u"a-b.c~09z"},
                                           ScrubCase{allowed_charS, ALLOWED_SIZE, u"a!b+c", u"a~Xb~Pc"},
                                           ScrubCase{msg_charS, MSG_CHAR_SIZE, u"", u""}));

// Unscrubbed text was just deciphered, maybe under a wrong key: a refusal reports none of it.
TEST_F(EngineTest, UnscrubRefusesMalformedTextQuietlyAndKeepsIt) {
    // Codes cut off at the end, digits that are not hex, an unknown mark after ~, and a bare
    // character outside ASCII.
    const char16_t* const cases[] = {u"~4", u"ab~4z", u"_12x4", u"_12", u"~#", u"a\u00e9", u"a~"};
    setup_charset(msg_charS, MSG_CHAR_SIZE);
    for (const char16_t* c : cases) {
        TString text(c);
        EXPECT_FALSE(unscrub(text)) << to_utf8(c);
        EXPECT_EQ(str(text), std::u16string(c));
    }
    EXPECT_EQ(boxes(), 0u);
    EXPECT_FALSE(reported(u"char in string"));
}

TEST_F(EngineTest, UnscrubReadsUpperCaseDigitsAndBareSpecialsOfUrlNames) {
    setup_charset(url_charS, URL_SIZE);
    // Reading is wider than writing: scrub writes hex digits in lower case, yet 5C and 00E9 are
    // accepted. The bare - stays a -, where msg_charS would turn it into a tab.
    TString text(u"~5C_00E9a-b");
    EXPECT_TRUE(unscrub(text));
    EXPECT_EQ(str(text), u"\\\u00e9a-b");
}

} // namespace
