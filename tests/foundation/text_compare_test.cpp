/*
 * Fixes how texts are compared, read as numbers and searched. The base is the code that match
 * returns: the TString operators are tested as readings of it, and the searches take the same
 * flags and also accept numbers of equal value. The number tests show that the check for a numeric
 * text is stricter than the conversion, which makes a value out of nearly anything.
 */
#include "foundation/text/text_compare.h"

#include <gtest/gtest.h>

#include "foundation/text/number_text.h"
#include "foundation/text/tstring.h"
#include "tests/support/text_printers.h"

namespace {

struct TMatchCase {
    const char16_t* a;
    const char16_t* b;
    short flags;
    short code;
};

// Code 0 means before, 1 after, 2 that the first text begins the second, 3 the reverse, and 4
// equal. Flag 1 ignores case, 2 turns off comparison by value, and 4 ignores case, blanks and
// punctuation. So "10" against "9" gives 1 by value but 0 with flag 2. Null equals an empty text.
// With flag 1 "_" comes before "a", so case is folded to lower: '_' lies above 'A' but below 'a'.
TEST(TextMatch, ResultsAndFlags) {
    const TMatchCase cases[] = {
        {u"", u"", 0, 4},          {nullptr, u"", 0, 4},    {u"", u"a", 0, 0},         {u"a", nullptr, 0, 1},
        {u"abc", u"abd", 0, 0},    {u"abd", u"abc", 0, 1},  {u"ab", u"abc", 0, 2},     {u"abc", u"ab", 0, 3},
        {u"ABC", u"abc", 1, 4},    {u"ABC", u"abc", 0, 0},  {u"abc", u"ABD", 1, 0},    {u"_", u"a", 1, 0},
        {u"12", u"12.0", 0, 4},    {u"12", u"12.0", 2, 2},  {u"12", u"123", 0, 2},     {u"123", u"12", 0, 1},
        {u"10", u"9", 0, 1},       {u"10", u"9", 2, 0},     {u"1,000", u"1000", 0, 4}, {u"-5", u"3", 0, 0},
        {u"a-b c", u"A.BC", 4, 4}, {u"ab", u"A-B-C", 4, 2}, {u"abd", u"a.b.c", 4, 1},  {u"12", u"12.5", 0, 0},
        {u"\u00E9", u"e", 0, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(match(c.a, c.b, c.flags), c.code) << to_utf8(c.a) << " vs " << to_utf8(c.b) << " flags " << c.flags;
}

TEST(TextMatch, EightBitTextsTakePartSignedWidened) {
    // A byte 0xE9 compares as U+FFE9, above every wide Latin-1 letter.
    EXPECT_EQ(match("\xE9", u"\u00E9", 0), 1);
    EXPECT_EQ(match(u"abc", "abc", 0), 4);
    EXPECT_EQ(match("ab", "abc", 0), 2);
    EXPECT_EQ(match("12", u"12.0", 0), 4);
    // The reduced comparison makes TStrings first, where bytes are Latin-1.
    EXPECT_EQ(match("\xE9-", u"\u00C9", 4), 1); // 'é' is not upper-cased: U+00E9 > U+00C9
    EXPECT_EQ(match("a.\xE9", u"A\u00E9", 4), 4);
}

// One leading sign and one decimal point are allowed, and at least one digit is required. Commas
// and blanks may stand between digits, but an exponent is refused although str_float reads one.
TEST(TextNumbers, IsNumeric) {
    struct Case {
        const char16_t* text;
        bool numeric;
    };
    for (const auto& c : {Case{u"+5", true}, Case{u"5+", false}, Case{u"1.2.3", false}, Case{u" , ", false},
                          Case{u"-", false}, Case{u"1 2", true}, Case{u"1,000", true}, Case{u"", false},
                          Case{u"-.5", true}, Case{u"1e5", false}, Case{u"--1", false}})
        EXPECT_EQ(isnumeric(c.text), c.numeric) << to_utf8(c.text);
    EXPECT_TRUE(isnumeric("12.5"));
    EXPECT_FALSE(isnumeric(static_cast<const char*>(nullptr)));
}

// Reading never fails: a text without a usable number gives 0. An exponent has one digit, so
// "1E15" is read as 1E1, which is 10. In "1E-5" the E is passed over and the minus applies to the
// whole, giving -15.
TEST(TextNumbers, StrFloatIsLenient) {
    struct Case {
        const char16_t* text;
        double value;
    };
    for (const auto& c : {Case{u"$1,234.50", 1234.5}, Case{u"-12", -12}, Case{u"12-", -12}, Case{u"1E5", 100000},
                          Case{u"1E15", 10}, Case{u"1E-5", -15}, Case{u"1.2.3", 1.2}, Case{u"", 0}, Case{u"abc", 0},
                          Case{u"+7", 7}, Case{u"5+3", 5}, Case{u".5", 0.5}, Case{u"E5", 0}, Case{u"12 345", 12345},
                          // 15 digits at most: the 16th and later are never read
                          Case{u"1234567890123456789", 123456789012345.0},
                          // 17 characters at most, decimal symbols included
                          Case{u"1.1.1.1.1.1.1.1.1.1", 1.1}})
        EXPECT_DOUBLE_EQ(str_float(c.text), c.value) << to_utf8(c.text);
    EXPECT_DOUBLE_EQ(str_float("\xA3 3.5"), 3.5);
}

TEST(TextNumbers, StrFloatAcceptsTheDecimalSymbolSetting) {
    // The symbol is a global that other tests read too, so it must be put back. EXPECT checks
    // carry on after a failure, so the restoring line is still reached.
    const char16_t keep = DECIMAL_SYMBOL;
    DECIMAL_SYMBOL = u',';
    EXPECT_DOUBLE_EQ(str_float(u"3,25"), 3.25);
    EXPECT_DOUBLE_EQ(str_float(u"3.25"), 3.25);
    DECIMAL_SYMBOL = keep;
    EXPECT_DOUBLE_EQ(str_float(u"3,25"), 325);
}

// Only code 1 counts as greater, while codes 0 and 2 count as less. Code 3 is neither, so "abc" is
// both >= and <= "ab" and still unequal to it.
TEST(TStringCompare, OperatorsFollowTheMatchCode) {
    const TString abc(u"abc");
    EXPECT_FALSE(abc > u"ab"); // code 3 is not "after"
    EXPECT_TRUE(abc >= u"ab");
    EXPECT_TRUE(abc != u"ab");
    EXPECT_FALSE(abc < u"ab");
    EXPECT_TRUE(abc <= u"ab");
    EXPECT_TRUE(abc < u"abcd");
    EXPECT_TRUE(abc < TString(u"abd"));
    EXPECT_TRUE(TString(u"abd") > abc);
    EXPECT_TRUE(abc == "abc");
    EXPECT_TRUE(abc == TString(u"abc"));
    EXPECT_TRUE(TString(u"12") == u"12.0");
    EXPECT_TRUE(abc.Eq(u"ABC", 1));
    EXPECT_FALSE(abc.Eq(u"ABC", 0));
    EXPECT_TRUE(TString(u"ab").Lt(abc, 0));
    EXPECT_EQ(abc.Match("ab", 0), 3);
    EXPECT_TRUE(TString() == u"");
}

// Match looks at the first character alone, so "abc" against 'a' gives 4. Equality also needs a
// length of one, which is why "xy" differs from 'x'.
TEST(TStringCompare, SingleCharacter) {
    const TString abc(u"abc");
    const TString empty;
    EXPECT_EQ(abc.Match(u'a', 0), 4);
    EXPECT_EQ(abc.Match(u'b', 0), 0);
    EXPECT_EQ(abc.Match(u'A', 0), 1);
    EXPECT_EQ(abc.Match(u'A', 1), 4);
    EXPECT_EQ(empty.Match(u'a', 0), 0);
    EXPECT_TRUE(TString(u"x") == u'x');
    EXPECT_FALSE(TString(u"xy") == u'x');
    EXPECT_TRUE(TString(u"xy") != u'x');
    EXPECT_TRUE(empty < u'a');
    EXPECT_FALSE(empty > u'a');
    EXPECT_TRUE(abc > u'A');
    EXPECT_TRUE(abc < u'b');
}

TEST(TStringSearch, FindStrContainsFindChar) {
    const TString text(u"x12 Abc");
    const TString empty(u"");
    // An empty needle is found at 0 even in an empty text, as is the character '\0' below; -1
    // means not found.
    EXPECT_EQ(text.FindStr(u"", 0), 0);
    EXPECT_EQ(empty.FindStr(u"", 0), 0);
    EXPECT_EQ(empty.FindStr(u"x", 0), -1);
    EXPECT_TRUE(empty.Contains(u"", 0));
    EXPECT_FALSE(empty.Contains(u"x", 0));
    EXPECT_EQ(text.FindStr(u"abc", 0), -1);
    EXPECT_EQ(text.FindStr(u"abc", 1), 4);
    EXPECT_EQ(text.FindStr("Abc", 0), 4);
    // A numeric needle is found by value where the rest of the text is a number.
    EXPECT_TRUE(TString(u"x12").Contains(u"12.0", 0));
    EXPECT_EQ(TString(u"x12").FindStr(u"12.0", 0), 1);
    EXPECT_FALSE(TString(u"x12").Contains(u"12.0", 2));
    EXPECT_EQ(text.FindChar('a', 0), -1);
    EXPECT_EQ(text.FindChar('a', 1), 4);
    EXPECT_EQ(text.FindChar('\0', 0), 0);
    EXPECT_EQ(empty.FindChar('a', 0), -1);
}

TEST(TextLists, FindStrIndexAndMembership) {
    const char16_t* const list[] = {u"zz", u"ab", u"", u"abc"};
    // The list entries are searched for in the given text: "ab" begins "abc", hence index 1. With
    // false the entry may lie anywhere, as in "cab". The empty entry matches nothing.
    EXPECT_EQ(find_str(u"abc", list, true, 0), 1);
    EXPECT_EQ(find_str(u"cab", list, true, 0), -1);
    EXPECT_EQ(find_str(u"cab", list, false, 0), 1);
    EXPECT_EQ(find_str(u"", list, false, 0), -1);

    const char16_t* const names[] = {u"Red", u"Green", u"*end", u"Blue", nullptr};
    EXPECT_EQ(index_string_list(u"green", names, 0), 1);
    EXPECT_EQ(index_string_list(u"blue", names, 0), 3);
    // The marker character ends the list at the entry that starts with it, so "Blue" is out of
    // reach. With 0 the search passes "*end" and finds it at 3.
    EXPECT_EQ(index_string_list(u"blue", names, '*'), -1);
    EXPECT_EQ(index_string_list(u"red", names, '*'), 0);
    EXPECT_TRUE(in_string_list(u"BLUE", names));
    EXPECT_FALSE(in_string_list(u"Bluer", names));
}

} // namespace
