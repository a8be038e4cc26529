/*
 * Fixes the edits that TString makes to its own text: replacing, taking out, trimming, splitting
 * off words and filtering by character class. Edits by search text report a position or a count,
 * with -1 when a single search finds nothing, whereas most others return the string so that calls
 * can be chained. The tests check the length along with the text where an edit shortens it, and
 * run several edits on empty strings.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/text/number_text.h"
#include "foundation/text/tstring.h"
#include "tests/support/text_printers.h"

namespace {

struct TReplaceCase {
    const char16_t* text;
    const char16_t* find;
    const char16_t* repl;
    bool article;
    int result;
    std::u16string after;
};

// With the article switch on, an "a" or "an" before the blank is fitted to the first letter of the
// replacement. The result is the position after that change: *WHAT stands at 16, and the added "n"
// makes it 17, while a removed "n" turns 10 into 9. Only a small "n" is removed, so "AN" stays.
// Without a blank, as in "a*X", nothing is fitted.
TEST(TStringReplace, ArticleRule) {
    const TReplaceCase cases[] = {
        {u"Please choose a *WHAT.", u"*WHAT", u"item", true, 17, u"Please choose an item."},
        {u"Please choose a *WHAT.", u"*WHAT", u"file", true, 16, u"Please choose a file."},
        {u"Choose an *WHAT", u"*WHAT", u"folder", true, 9, u"Choose a folder"},
        {u"Choose an *WHAT", u"*WHAT", u"folder", false, 10, u"Choose an folder"},
        {u"Choose An *WHAT", u"*WHAT", u"folder", true, 9, u"Choose A folder"},
        {u"Choose AN *WHAT", u"*WHAT", u"folder", true, 10, u"Choose AN folder"},
        {u"Choose an *WHAT", u"*WHAT", u"apple", true, 10, u"Choose an apple"},
        {u"A *X", u"*X", u"Orange", true, 3, u"An Orange"},
        {u"Data *X", u"*X", u"apple", true, 6, u"Datan apple"},
        {u"a*X", u"*X", u"apple", true, 1, u"aapple"},
        {u"abc", u"", u">", false, 0, u">abc"},
        {u"abc", u"x", u">", false, -1, u"abc"},
        {u"", u"", u"new", false, 0, u"new"},
        {u"x12", u"12.0", u"!", false, 1, u"x!"},
    };
    for (const auto& c : cases) {
        TString s(c.text);
        EXPECT_EQ(s.Replace(c.find, c.repl, 0, c.article), c.result) << to_utf8(c.text) << " <- " << to_utf8(c.repl);
        EXPECT_EQ(str(s), c.after) << to_utf8(c.text) << " <- " << to_utf8(c.repl);
    }
}

TEST(TStringReplace, NumbersAndEightBitTexts) {
    TString s(u"n=*N, x=*X");
    EXPECT_EQ(s.Replace(u"*N", 1234, 0), 2);
    // The position refers to the text as the first call left it: "n=1234, x=" is 10 characters
    // long.
    EXPECT_EQ(s.Replace("*X", 2.5, 0), 10);
    EXPECT_EQ(str(s), u"n=1234, x=2.5");
    EXPECT_EQ(s.Replace("n=", "m:", 0, false), 0);
    EXPECT_EQ(str(s), u"m:1234, x=2.5");
    EXPECT_EQ(s.Replace("*Q", 1, 0), -1);
}

TEST(TStringReplace, AllOccurrences) {
    TString s(u"a-b-c");
    EXPECT_EQ(s.ReplaceAll(u"-", u"--", 0, false), 2);
    EXPECT_EQ(str(s), u"a--b--c");
    // Replacements are never searched again.
    TString a(u"aXa");
    EXPECT_EQ(a.ReplaceAll(u"a", u"aa", 0, false), 2);
    EXPECT_EQ(str(a), u"aaXaa");
    TString articles(u"a *W or an *W");
    // The article is fitted at each occurrence: the first "a" gains an "n", the second is already
    // right.
    EXPECT_EQ(articles.ReplaceAll(u"*W", u"egg", 0, true), 2);
    EXPECT_EQ(str(articles), u"an egg or an egg");
    EXPECT_EQ(articles.ReplaceAll(u"egg", u"nut", 0, true), 2);
    EXPECT_EQ(str(articles), u"a nut or a nut");
    // An empty search text replaces nothing here, whereas Replace inserts at the front.
    EXPECT_EQ(articles.ReplaceAll(u"", u"x", 0, false), 0);
    EXPECT_EQ(articles.ReplaceAll("nut", "", 0, false), 2);
    EXPECT_EQ(str(articles), u"a  or a ");
}

TEST(TStringTakeout, TextsAndPositions) {
    TString s(u"a-b-c");
    EXPECT_EQ(s.TakeoutAll(u"-", 0), 2);
    EXPECT_EQ(str(s), u"abc");
    // Taking out an empty text reports position 0 and changes nothing.
    EXPECT_EQ(s.Takeout(u"", 0), 0);
    EXPECT_EQ(str(s), u"abc");
    EXPECT_EQ(s.TakeoutAll(u"", 0), 0);
    EXPECT_EQ(s.Takeout("B", 1), 1);
    EXPECT_EQ(str(s), u"ac");
    EXPECT_EQ(TString(u"").Takeout(u"a", 0), -1);

    // A numeric needle is found by value and takes its own length out.
    TString x(u"x12");
    // Flag 2 turns off the search by value, so the characters "12.0" themselves would have to be
    // there.
    EXPECT_EQ(x.Takeout(u"12.0", 2), -1);
    EXPECT_EQ(x.Takeout(u"12.0", 0), 1);
    EXPECT_EQ(str(x), u"x");

    // A removal that joins two halves into a new occurrence is found again.
    TString joined(u"aabbb");
    // Taking "ab" out of "aabbb" leaves "abb", and a second time leaves "b". ReplaceAll differs in
    // this, as it goes on behind what it has put in.
    EXPECT_EQ(joined.TakeoutAll(u"ab", 0), 2);
    EXPECT_EQ(str(joined), u"b");

    TString cut(u"abcdef");
    cut.Takeout(1, 2);
    EXPECT_EQ(str(cut), u"adef");
    // A start beyond the end or a count of zero leaves the text alone.
    cut.Takeout(9, 1).Takeout(0, 0);
    EXPECT_EQ(str(cut), u"adef");
}

TEST(TStringTrim, RemoveTruncateAndWhitespace) {
    struct Case {
        int n;
        std::u16string truncated;
    };
    // A positive number is the length to keep, a negative one the count to drop from the end. -6
    // empties the six characters, but -7 is more than there are and changes nothing.
    for (const auto& c :
         {Case{3, u"abc"}, Case{-2, u"abcd"}, Case{6, u"abcdef"}, Case{-7, u"abcdef"}, Case{-6, u""}, Case{0, u""}}) {
        TString s(u"abcdef");
        s.Truncate(c.n);
        EXPECT_EQ(str(s), c.truncated) << c.n;
        EXPECT_EQ(s.Length(), static_cast<int>(c.truncated.size()));
    }
    TString r(u"abc");
    // Unlike Truncate, Remove accepts a count above the length and empties the text. A negative
    // count does nothing.
    r.Remove(10);
    EXPECT_EQ(str(r), u"");
    EXPECT_EQ(r.Length(), 0);
    TString r2(u"abc");
    r2.Remove(1).Remove(-1);
    EXPECT_EQ(str(r2), u"ab");

    TString ws(u"\r\n\t x y \n");
    // RemoveWS also strips line ends, whereas TrimBlanks stops at them and so keeps the "\n"
    // below. Neither touches blanks inside the text.
    ws.RemoveWS();
    EXPECT_EQ(str(ws), u"x y");
    EXPECT_EQ(ws.Length(), 3);
    TString blanks(u"\t a\n ");
    blanks.TrimBlanks();
    EXPECT_EQ(str(blanks), u"a\n");
    TString none;
    none.TrimBlanks().RemoveWS().Truncate(0).Remove(1);
    EXPECT_TRUE(none.IsEmpty());
}

// Each call moves the first word into the argument and cuts it off the string together with the
// blanks around it. Only the space separates words; a tab stays inside. When no word is left the
// argument is emptied, and so is a string of spaces.
TEST(TStringWords, GetWord) {
    TString s(u"  alpha beta");
    TString word;
    EXPECT_TRUE(s.GetWord(word));
    EXPECT_EQ(str(word), u"alpha");
    EXPECT_EQ(str(s), u"beta");
    EXPECT_TRUE(s.GetWord(word));
    EXPECT_EQ(str(word), u"beta");
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_FALSE(s.GetWord(word));
    EXPECT_EQ(str(word), u"");
    TString tabbed(u"a\tb c");
    EXPECT_TRUE(tabbed.GetWord(word));
    EXPECT_EQ(str(word), u"a\tb");
    TString spaces(u"   ");
    EXPECT_FALSE(spaces.GetWord(word));
    EXPECT_TRUE(spaces.IsEmpty());
}

TEST(TStringClasses, ReducedAbbreviatedAndFiltered) {
    struct Case {
        const char16_t* text;
        std::u16string abbreviated;
    };
    // Each run of letters shrinks to its first letter in upper case, blanks vanish, and digits and
    // hyphens stay. In "abc123def" the digits end the first run, so "def" adds its own D. U+00E9
    // counts as a letter but has no upper case here.
    for (const auto& c : {Case{u"hello world", u"HW"}, Case{u"New-York city", u"N-YC"}, Case{u"abc123def", u"A123D"},
                          Case{u"  x  ", u"X"}, Case{u"\u00E9t\u00E9 ok", u"\u00E9O"}}) {
        TString s(c.text);
        s.Abbreviate();
        EXPECT_EQ(str(s), c.abbreviated) << to_utf8(c.text);
        EXPECT_EQ(s.Length(), static_cast<int>(c.abbreviated.size()));
    }
    TString reduced(u"a-b. c");
    EXPECT_EQ(str(reduced.Important()), u"ABC");
    TString mixed(u"a1 b\u00E92-");
    // Each filter works on its own copy, so that one result does not feed the next.
    EXPECT_EQ(str(TString(mixed).NumericOnly()), u"12");
    EXPECT_EQ(str(TString(mixed).AlphaOnly()), u"a b\u00E9");
    EXPECT_EQ(str(TString(mixed).RemoveAlpha()), u"1 2-");
    EXPECT_EQ(str(TString(u"aB\u00E9").ToUpper()), u"AB\u00E9");
    EXPECT_EQ(str(TString(u"aB\u00C9").ToLower()), u"ab\u00C9");
    EXPECT_TRUE(TString(u"ABc").AnyLower());
    EXPECT_FALSE(TString(u"AB\u00E9").AnyLower());
}

TEST(TStringClasses, SwapAndLast) {
    TString s(u"abc");
    s.Swap(0, 2);
    EXPECT_EQ(str(s), u"cba");
    s.Swap(0, 3);
    EXPECT_EQ(str(s), u"cba");
    // The sign of the count does not matter, and a count above the length gives the whole text.
    EXPECT_EQ(std::u16string(s.Last(2)), u"ba");
    EXPECT_EQ(std::u16string(s.Last(-2)), u"ba");
    EXPECT_EQ(std::u16string(s.Last(10)), u"cba");
    TString none;
    EXPECT_EQ(std::u16string(none.Last(3)), u"");
    EXPECT_EQ(none.Capacity(), 2);
}

} // namespace
