/*
 * Feeds text items with a column, line, width and anchor to TTextFile and compares the bytes that
 * reach the disk. The delimiter picks the mode: a blank pads items to their columns, a comma puts
 * them into quoted fields by tab stop, and a semicolon splits a text into fields. Further tests
 * look at page starts, appending and the list of tab stops without going through the table of
 * cases. The last one checks is_dashes and is_sub_cat, which tell rules and sub-categories from
 * other text.
 */
#include "forms/layout/text_file.h"

#include <fstream>
#include <sstream>

#include "tests/forms/layout_fixture.h"

namespace {

using TTextFileTest = TLayoutTest;

// One step of a file: an item (text, col, line, width, anchor), or a page start at the
// line given as col when the text is null.
struct Step {
    const char16_t* text;
    int col = 1, line = 1, width = 0, pos = 1;
};

struct FileCase {
    const char* name;
    char16_t delimiter;
    bool page_breaks;
    std::vector<Step> steps;
    const char* expected; // UTF-8 after the byte-order mark
};

std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Gives n copies of c; letter_at counts from 0, must be below n, and puts one 'x' into the rule. A
// negative value leaves the rule pure.
std::string rule(char c, int n, int letter_at = -1) {
    std::string s(static_cast<size_t>(n), c);
    if (letter_at >= 0)
        s[static_cast<size_t>(letter_at)] = 'x';
    return s;
}

TEST_F(TTextFileTest, ItemsBecomeLinesOfTheirMode) {
    CHAR_W = 12; // 83 characters to a line
    // Both rules are named variables because the steps keep only a pointer to their characters,
    // which must stay valid until the loop is done.
    const std::u16string rule100 = u16(rule('=', 100));
    const std::u16string rule_letter = u16(rule('=', 100, 50));
    // In the first case "abcdefghijk" fills columns 1 to 11, so "x", meant for column 10, follows
    // after one blank, while "far" gets 19 blanks to reach column 20. In the comma case the header
    // sets stops at 5, 20 and 40, and 21 and 39 still count as 20 and 40. The "q" at 30 is near
    // none of them and gets a stop of its own between the two, so "c" moves from the fourth field
    // to the fifth and the last row shows an empty field before it.
    const FileCase cases[] = {
        {"blank mode leaves one blank after an item",
         u' ',
         false,
         {{u"abcdefghijk", 1, 1, 11, 1}, {u"x", 10, 1, 1, 10}, {u"far", 20, 2, 3, 20}},
         "abcdefghijk x\n                   far"},
        {"an earlier line is written on the current one",
         u' ',
         false,
         {{u"one", 1, 3, 3, 1}, {u"two", 1, 2, 3, 1}},
         "\n\none two"},
        {"comma stops over a title and a header",
         u',',
         false,
         {{u"Title", 28, 1, 5, 30},
          {u"A", 5, 2, 1, 5},
          {u"B", 20, 2, 1, 20},
          {u"C", 40, 2, 1, 40},
          {u"a", 5, 3, 1, 5},
          {u"b", 21, 3, 1, 21},
          {u"c", 39, 3, 1, 39},
          {u"p", 5, 5, 1, 5},
          {u"q", 30, 5, 1, 30},
          {u"r", 39, 5, 1, 39},
          {u"a", 5, 6, 1, 5},
          {u"b", 21, 6, 1, 21},
          {u"c", 39, 6, 1, 39}},
         ",\"Title\"\n,\"A\",\"B\",\"C\"\n,\"a\",\"b\",\"c\"\n\n,\"p\",,\"q\",\"r\"\n,\"a\",\"b\",,\"c\""},
        {"two items at one stop share a field", u',', false, {{u"x", 5, 1, 1, 5}, {u"y", 6, 1, 1, 6}}, ",\"x\"\"y\""},
        {"semicolons split into quoted fields",
         u';',
         false,
         {{u"a;Food:Meat;c", 1, 1, 13, 1}},
         "\"a\",\"Food: Meat\",\"c\""},
        {"more commas than semicolons stay as they are", u';', false, {{u"a;b,c,d", 1, 1, 7, 1}}, "a;b,c,d"},
        {"a rule is cut to the line",
         u' ',
         false,
         {{rule100.c_str(), 1, 1, 100, 1}},
         "==================================================================================="},
        {"a rule with a letter is kept", u' ', false, {{rule_letter.c_str(), 1, 1, 100, 1}}, nullptr},
        {"a sub-category gets a blank after its colon",
         u' ',
         false,
         {{u"Food:Meat", 1, 1, 9, 1}, {u"Drink :Tea", 1, 2, 10, 1}},
         "Food: Meat\nDrink :Tea"},
        {"blank texts write nothing", u' ', false, {{u"  ", 1, 4, 2, 1}, {u"", 1, 4, 0, 1}}, ""},
        {"pages in blank mode",
         u' ',
         true,
         {{nullptr, 3}, {u"a", 1, 2, 1, 1}, {nullptr, 0}, {u"b", 1, 1, 1, 1}},
         "a\n\fb"},
        {"pages in comma mode", u',', true, {{nullptr, 0}, {nullptr, 0}}, "\n\n\n"},
        {"pages without breaks", u' ', false, {{nullptr, 0}, {nullptr, 0}}, "\n"},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one file name. Opening without append has to drop the old contents, or
        // the case that expects an empty file would read the text of the case before it.
        const std::string file = path("out.txt");
        {
            // The inner block destroys the writer before the file is read, so that its output has
            // reached the disk.
            TTextFile out(c.delimiter, c.page_breaks);
            EXPECT_EQ(out.LineChars(), 83);
            ASSERT_TRUE(out.Open(u16(file).c_str(), false));
            for (const Step& s : c.steps) {
                if (s.text)
                    EXPECT_TRUE(out.Add(s.text, s.col, s.line, s.width, s.pos));
                else
                    out.StartPage(s.col);
            }
        }
        const std::string written = read_all(file);
        // The file's text mode ends its lines with a carriage return and a line feed.
        std::string expected;
        // A null expectation stands for the rule with a letter: all 100 characters are kept,
        // although a line holds 83.
        for (char ch : c.expected ? std::string(c.expected) : rule('=', 100, 50))
            expected += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
        if (expected.empty() && written.empty())
            continue; // nothing was written, not even the mark
        EXPECT_EQ(written, "\xEF\xBB\xBF" + expected);
    }
}

TEST_F(TTextFileTest, PagesCountAndRoomAtTheTop) {
    TTextFile out(u' ', true);
    ASSERT_TRUE(out.Open(upath("p.txt").c_str(), false));
    out.StartPage(5);
    EXPECT_EQ(out.Page(), 1);
    EXPECT_EQ(out.Line(), 4);
    out.Add(u"abc", 1, 4, 3, 1);
    out.StartPage(0);
    EXPECT_EQ(out.Page(), 2);
    EXPECT_EQ(out.Line(), 1);
    EXPECT_EQ(out.Column(), 1);
}

TEST_F(TTextFileTest, AppendingKeepsWhatTheFileHeld) {
    for (bool append : {false, true}) {
        TTextFile out(u' ', false);
        ASSERT_TRUE(out.Open(upath("a.txt").c_str(), append));
        out.Add(append ? u"second" : u"first", 1, 1, 5, 1);
        out.Close();
    }
    // The mark appears once and the two texts touch, since appending adds no line end. The literal
    // is split because the 'f' of "first" would otherwise be read as one more hex digit of the
    // escape.
    EXPECT_EQ(read_all(path("a.txt")), "\xEF\xBB\xBF"
                                       "firstsecond");
}

TEST_F(TTextFileTest, TabStopsStartAfreshOrFindTheirPlace) {
    TTextFile f(u',', false);
    EXPECT_EQ(f.FindTab(1, true), 1);
    EXPECT_EQ(f.FindTab(20, true), 2); // stop 1 in front
    // The call before, with true, dropped the older stops and left 1 and 20, so 21 is taken as the
    // stop at 20. Then 10 goes in between and 40 at the end, which gives 1, 10, 20, 40.
    EXPECT_EQ(f.FindTab(21, false), 2);
    EXPECT_EQ(f.FindTab(10, false), 2); // between 1 and 20
    EXPECT_EQ(f.FindTab(40, false), 4);
    ASSERT_EQ(f.TabStopCount(), 4);
    EXPECT_EQ(f.TabStop(2), 10);
    EXPECT_EQ(f.TabStop(3), 20);
}

TEST_F(TTextFileTest, RulesAndSubCategories) {
    struct Case {
        const char16_t* text;
        bool dashes;
        bool sub_cat;
    };
    // A rule needs at least eleven marks; blanks and tabs between them are allowed but not
    // counted, and any other character rules it out. A sub-category needs a colon with text
    // directly on both sides.
    const Case cases[] = {
        {u"==========", false, false},    // ten marks are not a rule
        {u"-=-=- \t*_*_*", false, false}, // ten marks among blanks
        {u"-=-=- \t*_*_*_", true, false}, {u"===========x", false, false},
        {u"Food:Meat", false, true},      {u"Food :Meat", false, false},
        {u"Food: Meat", false, false},    {u":Meat", false, false},
        {u"Food:", false, false},         {u"", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(to_utf8(c.text));
        EXPECT_EQ(is_dashes(c.text), c.dashes);
        EXPECT_EQ(is_sub_cat(TString(c.text)), c.sub_cat);
    }
    EXPECT_FALSE(is_dashes(nullptr));
}

} // namespace
