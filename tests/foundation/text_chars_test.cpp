/*
 * Fixes the behaviour of the character helpers, from single characters through whole texts to
 * edits made in place in a caller's buffer. The expected values record the limits as well as the
 * normal results: which characters outside ASCII take part, what null and empty texts give, and
 * what an index out of range does. The last test runs the capitalisation of names over a table of
 * texts and switches.
 */
#include "foundation/text/char_utils.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/text/tstring.h"
#include "tests/support/text_printers.h"

namespace {

// Letters and case follow different ranges: U+00E9 is a letter, yet toupper leaves it alone, and
// U+00C9 is not upper case. Even the multiplication sign U+00D7 passes as a letter. A comma counts
// as numeric, a blank does not.
TEST(TextChars, Classes) {
    EXPECT_TRUE(isalpha(u'\u00E9'));
    EXPECT_TRUE(isalpha(u'\u00D7'));
    EXPECT_FALSE(isalpha(u'\u00BF'));
    EXPECT_TRUE(is_symbol(u'$'));
    EXPECT_FALSE(is_symbol(u'\t'));
    EXPECT_FALSE(is_symbol(u'\0'));
    EXPECT_TRUE(isnumeric(u','));
    EXPECT_FALSE(isnumeric(u' '));
    EXPECT_FALSE(isnumeric(u'\0'));
    EXPECT_EQ(toupper(u'\u00E9'), u'\u00E9');
    EXPECT_EQ(toupper(u'q'), u'Q');
    EXPECT_EQ(tolower(u'Q'), u'q');
    EXPECT_FALSE(isupper(u'\u00C9'));
    EXPECT_TRUE(is_ws(u'\r'));
    EXPECT_FALSE(is_blank(u'\n'));
    EXPECT_TRUE(is_vowel('e'));
    EXPECT_FALSE(is_vowel('y'));
}

// A character without a plain equivalent gives X, as the euro sign does. Some accented letters,
// such as U+00F1, give X too, so X does not mean that the input was no letter.
TEST(TextChars, NoAccent) {
    struct Case {
        char16_t c;
        char16_t plain;
    };
    for (const auto& c : {Case{u'\u00E9', u'e'}, Case{u'\u00F1', u'X'}, Case{u'\u05E1', u'S'}, Case{u'\u05D0', u'A'},
                          Case{u'\u05EA', u'T'}, Case{u'\u00C6', u'X'}, Case{u'\u00D8', u'X'}, Case{u'\u00FF', u'X'},
                          Case{u'\u00C5', u'A'}, Case{u'\u00DD', u'Y'}, Case{u'z', u'z'}, Case{u'\u20AC', u'X'}})
        EXPECT_EQ(no_accent(c.c), c.plain) << static_cast<int>(c.c);
}

TEST(TextChars, WholeTexts) {
    EXPECT_TRUE(isdigit(u"0123"));
    EXPECT_FALSE(isdigit(u""));
    EXPECT_FALSE(isdigit(u"12a"));
    EXPECT_TRUE(anydigits(u"ab3"));
    EXPECT_EQ(numdigits(u"a1b22"), 3);
    EXPECT_EQ(find_digit(u"ab3"), 2);
    EXPECT_EQ(find_digit(nullptr), -1);
    // The flag admits blanks and punctuation between the letters, but neither digits nor a tab. An
    // empty text fails even with it.
    EXPECT_TRUE(isalpha(u"abc\u00E9", false));
    EXPECT_FALSE(isalpha(u"ab c", false));
    EXPECT_TRUE(isalpha(u"ab c!", true));
    EXPECT_FALSE(isalpha(u"ab1", true));
    EXPECT_FALSE(isalpha(u"ab\tc", true));
    EXPECT_FALSE(isalpha(u"", true));
    EXPECT_TRUE(anyalpha(u"12x"));
    EXPECT_TRUE(is_blank(u" \t"));
    EXPECT_FALSE(is_blank(u""));
    EXPECT_EQ(num_words(u"  one two\tthree  "), 3);
    EXPECT_EQ(num_words(nullptr), 0);
}

TEST(TextChars, CharactersFromTheEnd) {
    // last_char counts from 0 and gives 0 outside the text. get_last counts from 1 and stops at
    // the first character, so 5 on "abc" gives 'a', while 0 and negative counts give '\0'.
    EXPECT_EQ(last_char(u"abc", 0), u'c');
    EXPECT_EQ(last_char(u"abc", 2), u'a');
    EXPECT_EQ(last_char(u"abc", 3), 0);
    EXPECT_EQ(last_char(u"abc", -1), 0);
    EXPECT_EQ(get_last(u"abc", 1), 'c');
    EXPECT_EQ(get_last(u"abc", 5), 'a');
    EXPECT_EQ(get_last(u"abc", 0), '\0');
    EXPECT_EQ(get_last(u"abc", -4), '\0');
    // The result is narrow: U+0141 keeps its low byte 0x41, which is 'A'.
    EXPECT_EQ(get_last(u"\u0141", 1), 'A');
    EXPECT_EQ(find_last(u'B', u"abcb", 1), 3);
    EXPECT_EQ(find_last(u'B', u"abcb", 0), -1);
    EXPECT_EQ(find_last(u'\0', u"abc", 0), 0);
    EXPECT_EQ(find_last(u'a', u"", 0), -1);
}

TEST(TextChars, BufferEdits) {
    char16_t text[32] = u"one two two";
    EXPECT_TRUE(replace(text, u"two", u"2", 0));
    EXPECT_EQ(std::u16string(text), u"one 2 two");
    EXPECT_FALSE(replace(text, u"six", u"6", 0));
    // An empty search text matches at the start, so the replacement is inserted there.
    EXPECT_TRUE(replace(text, u"", u">", 0));
    EXPECT_EQ(std::u16string(text), u">one 2 two");
    char16_t empty[8] = u"";
    EXPECT_FALSE(replace(empty, u"a", u"b", 0));

    char16_t mixed[32] = u"a1 b2-\u00E9";
    // The filters return the new length. Blanks stay with the letters here, so 'a', ' ', 'b' and
    // U+00E9 make 4, whereas numeric_only drops them.
    EXPECT_EQ(alpha_only(mixed), 4);
    EXPECT_EQ(std::u16string(mixed), u"a b\u00E9");
    char16_t digits[32] = u"a1 b2-3";
    EXPECT_EQ(numeric_only(digits), 3);
    EXPECT_EQ(std::u16string(digits), u"123");

    char16_t padded[32] = u"\t a b \t";
    EXPECT_EQ(trim_blanks(padded), 3);
    EXPECT_EQ(std::u16string(padded), u"a b");
    char16_t lines[32] = u"\r\n x \n";
    EXPECT_EQ(remove_ws(lines), 1);
    EXPECT_EQ(std::u16string(lines), u"x");
    char narrow[16] = "\t y\r\n";
    EXPECT_EQ(remove_ws(narrow), 1);
    EXPECT_EQ(std::string(narrow), "y");
    char16_t blanks[8] = u"  \t ";
    EXPECT_EQ(trim_blanks(blanks), 0);

    char16_t controls[8] = u"a\tb\x01";
    no_control(controls);
    EXPECT_EQ(std::u16string(controls), u"a b ");
    char16_t front[8] = u"bc";
    insert(front, u'a');
    EXPECT_EQ(std::u16string(front), u"abc");

    char16_t s[8] = u"abc";
    // The last argument is the length that bounds both indices, and -1 stands for the text's own
    // length. With 2 given below, index 2 is out of range and nothing moves.
    swap(s, 0, 2, -1);
    EXPECT_EQ(std::u16string(s), u"cba");
    swap(s, 0, 3, -1); // index equal to the length
    EXPECT_EQ(std::u16string(s), u"cba");
    swap(s, 0, 2, 2);
    EXPECT_EQ(std::u16string(s), u"cba");
}

// With lower_rest off, capitals after the first letter stay, so "JOHN SMITH" is unchanged.
// at_start extends the treatment to the first word: "De la cruz" becomes "de la Cruz" and "5TH"
// becomes "5th". Special words count only as whole words: "ne" becomes "NE", but "newton" becomes
// "Newton".
TEST(TextChars, NameCapitalisation) {
    struct Case {
        const char16_t* text;
        bool lower_rest;
        bool at_start;
        std::u16string result;
    };
    const Case cases[] = {
        {u"john van der berg", true, false, u"John van Der Berg"},
        {u"PO BOX 5", true, false, u"PO Box 5"},
        {u"po box 5", true, false, u"PO Box 5"},
        {u"de la cruz", true, false, u"de la Cruz"},
        {u"De la cruz", true, false, u"De la Cruz"},
        {u"De la cruz", true, true, u"de la Cruz"},
        {u"MACDONALD", true, false, u"MacDonald"},
        {u"MCKAY", true, false, u"McKay"},
        {u"O'BRIEN", true, false, u"O'Brien"},
        {u"JOHN'S PLACE", true, false, u"John'S Place"},
        {u"JOHN SMITH", false, false, u"JOHN SMITH"},
        {u"john smith", false, false, u"John Smith"},
        {u"r.r. 2", true, false, u"R.R. 2"},
        {u"jean-paul (bob) c/o ANNE", true, false, u"Jean-Paul (Bob) c/o Anne"},
        {u"5TH AVENUE", true, false, u"5TH Avenue"},
        {u"5TH AVENUE", true, true, u"5th Avenue"},
        {u"new york, ne", true, false, u"New York, NE"},
        {u"newton", true, false, u"Newton"},
        {u"  ", true, false, u"  "},
    };
    for (const auto& c : cases) {
        TString s(c.text);
        toupper1(s, c.lower_rest, c.at_start);
        EXPECT_EQ(str(s), c.result) << to_utf8(c.text) << " " << c.lower_rest << c.at_start;
    }
    TString empty;
    toupper1(empty, true, true);
    EXPECT_TRUE(empty.IsEmpty());
}

} // namespace
