/*
 * Checks how text is broken into blocks of lines and how lists of items are cleaned, sorted,
 * prepared and compared. A block is built from a string and a width and then read back line by
 * line; a list is filled through add() and handed to free functions, several of which change it in
 * place. Blocks and lists count from 1, so the loops run up to and including the count. The
 * expected sizes rest on 10 units for a character and 14 for a line.
 */
#include "tests/forms/layout_fixture.h"

namespace {

using TListsTest = TLayoutTest;

std::vector<std::u16string> texts(TListR<TWtext1>& list) {
    std::vector<std::u16string> v;
    // A null text pointer becomes an empty string, because a u16string must not be built from
    // null.
    for (int i = 1; i <= list.Num_ele(); ++i)
        v.emplace_back(list[i].text.Str_ptr() ? list[i].text.Str_ptr() : u"");
    return v;
}

std::vector<std::u16string> texts(const TWtextM& block) {
    std::vector<std::u16string> v;
    for (int i = 1; i <= block.LineCount(); ++i)
        v.emplace_back(block.Line(i).text.Str_ptr() ? block.Line(i).text.Str_ptr() : u"");
    return v;
}

// Items are built with global_DCP, left aligned. With height 0 they come out 14 high, which the
// overlap test relies on; kind is what tells brackets from plain items.
void add(TListR<TWtext1>& list, const char16_t* text, int x, int y, char16_t kind = u' ', int height = 0) {
    auto* w = new TWtext1(text, x, y, global_DCP, u'L', height, 0, kind);
    add_item(list, w);
}

TEST_F(TListsTest, BlocksBreakIntoLines) {
    struct Case {
        const char16_t* text;
        int width;
        std::vector<std::u16string> lines;
        int block_width, block_height;
    };
    // The block shrinks to its widest line: "one two three" within 80 gives 7 characters, so 70,
    // and two lines of 14 give 28. Empty text has no line to measure and keeps the given width and
    // the height of one line.
    const Case cases[] = {
        {u"", 70, {}, 70, 14},
        {u"one two", 100, {u"one two"}, 70, 14},
        {u"one two three", 80, {u"one two", u"three"}, 70, 28}, // the blank at the break belongs to neither
        {u"one\ntwo", 100, {u"one", u"two"}, 30, 28},
        {u"one\n\ntwo", 100, {u"one", u"two"}, 30, 42}, // an empty line still takes its height
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(to_utf8(c.text));
        TWtextM block(c.text, c.width, u'L');
        EXPECT_EQ(texts(block), c.lines);
        EXPECT_EQ(block.Width(), c.block_width);
        EXPECT_EQ(block.Height(), c.block_height);
        for (int i = 1; i <= block.LineCount(); ++i)
            EXPECT_EQ(block.Line(i).x1, 0);
        if (block.LineCount() > 1) {
            EXPECT_GE(block.Line(2).y1, block.Line(1).y2);
        }
    }
    // None of the cases may have raised a message, and w_texT still holds the text of the block
    // built last.
    EXPECT_TRUE(ui_->boxes.empty());
    EXPECT_EQ(w_texT, u"one\n\ntwo");
}

TEST_F(TListsTest, ALineNarrowerThanOneCharacterIsReportedAndEnds) {
    // A character needs 10 units, so width 5 holds none and breaking must stop with a message
    // instead of going on forever. Width 25 holds two, which cuts the eight letters into four
    // pieces.
    TWtextM block(u"abc def", 5, u'L');
    EXPECT_EQ(block.LineCount(), 0);
    EXPECT_TRUE(ui_->any_text_contains(u"Word does not fit in TWtextM(), width= 5"));
    TWtextM later(u"ab abcdefgh", 25, u'L'); // the word too wide is cut where it fits
    EXPECT_EQ(texts(later), (std::vector<std::u16string>{u"ab", u"ab", u"cd", u"ef", u"gh"}));
}

TEST_F(TListsTest, WithoutAMeasuringCanvasNothingChanges) {
    // Cleared before the block is built, since the constructor reports the absence and leaves the
    // height at 0.
    global_DCP = nullptr;
    TWtextM block(u"abc", 50, u'L');
    EXPECT_EQ(block.Height(), 0);
    EXPECT_TRUE(ui_->any_text_contains(u"No global device context\nin TWtextM()"));
}

TEST_F(TListsTest, BlocksMoveShowAndBreakAtThePageEnd) {
    TWtextM empty(u"", 50, u'L');
    EXPECT_EQ(empty.FirstChar(), u"?");
    EXPECT_TRUE(ui_->any_text_contains(u"No text in TWtextM::FirstChar()"));

    TWtextM block(u"alpha\nbeta\ngamma", 100, u'L');
    EXPECT_EQ(block.FirstChar(), u"A");
    // The lines move along with the block: the third starts at 100 + 2 * 14 = 128.
    block.Offset(10, 100);
    EXPECT_EQ(block.X(), 10);
    EXPECT_EQ(block.Line(3).y1, 128);
    EXPECT_EQ(block.Line(3).x1, 10);
    // PageBottom takes the start and height of the page and is true when the page end cuts the
    // block. bottom then gets the top of the first line that does not fit, here 100 + 14, or the
    // block's own end, 142, when everything fits.
    long bottom = 0;
    EXPECT_TRUE(block.PageBottom(bottom, 90, 35)); // the page ends at 125: "beta" reaches 128
    EXPECT_EQ(bottom, 114);
    EXPECT_TRUE(block.PageBottom(bottom, 0, 20)); // the first line already lies below the end
    EXPECT_EQ(bottom, 100);
    EXPECT_FALSE(block.PageBottom(bottom, 100, 100));
    EXPECT_EQ(bottom, 142);

    TPoint inside{20, 141}, outside{20, 143};
    EXPECT_TRUE(block.TextClicked(inside));
    EXPECT_FALSE(block.TextClicked(outside));

    // Create takes the shown state from previeW, so the flag must be set before the call.
    previeW = false;
    block.Create();
    EXPECT_FALSE(block.Line(1).shown);
    previeW = true;
    block.Create();
    EXPECT_TRUE(block.Line(2).shown);
    block.ShowText(0, 99, page.Canvas(), u'S'); // above the block: nothing
    EXPECT_EQ(ink(), 0);
    block.ShowText(0, 300, page.Canvas(), u'S');
    EXPECT_GT(ink(0, 100, 100, 142), 0);
    block.Destroy();
    EXPECT_EQ(block.LineCount(), 0);
}

TEST_F(TListsTest, EmptyBracketPairsGo) {
    struct Case {
        std::u16string kinds; // one item per character
        int a, b;
        std::u16string kept;
        int a_after, b_after;
    };
    const Case cases[] = {
        {u" ()  ", 5, 0, u"   ", 3, 0}, {u"( )", 3, 2, u"( )", 3, 2},
        {u"()()x", 5, -1, u"x", 1, -1}, {u"(()) ", 5, 1, u" ", 1, 1}, // a pair left empty by the inner one goes too
        {u"x()", 1, 3, u"x", 1, 3},                                   // indexes before the pair stay
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(to_utf8(c.kinds));
        TListR<TWtext1> list("list");
        for (size_t i = 0; i < c.kinds.size(); ++i)
            add(list, u"$BOX=", static_cast<int>(i) * 10, 0, c.kinds[i]);
        // Copies, because both indexes are adjusted in place. In " ()  " the pair at 2 and 3 goes,
        // so 5 becomes 3 and 0 stays; in "( )" the blank between the brackets saves them.
        int a = c.a, b = c.b;
        remove_null_commands(list, a, b);
        std::u16string kept;
        for (int i = 1; i <= list.Num_ele(); ++i)
            kept += list[i].kind;
        EXPECT_EQ(kept, c.kept);
        EXPECT_EQ(a, c.a_after);
        EXPECT_EQ(b, c.b_after);
    }
}

TEST_F(TListsTest, RowsSnapToTheSmallestHeight) {
    TListR<TWtext1> list("rows");
    add(list, u"c", 0, 25, u' ', 20);
    add(list, u"a", 50, 0, u' ', 14);
    add(list, u"b", 0, 20, u' ', 14);
    add(list, u"$BOX=1,2,3,4", 0, 8, u' ', 2); // a command: not counted for the height, but moved
    int a = 0, b = 0;
    // Rows lie 14 apart, the smallest height among the texts, at 3, 17 and 31, and an item goes to
    // the nearest: 20 to 17, 25 to 31. Within a row the smaller x comes first, and an item keeps
    // its own height.
    sort_row(list, a, b);
    EXPECT_EQ(texts(list), (std::vector<std::u16string>{u"$BOX=1,2,3,4", u"a", u"b", u"c"}));
    EXPECT_EQ(list[1].y1, 3);
    EXPECT_EQ(list[2].y1, 3);
    EXPECT_EQ(list[3].y1, 17);
    EXPECT_EQ(list[4].y1, 31);
    EXPECT_EQ(list[4].y2, 51);
}

TEST_F(TListsTest, SortingInReadingOrder) {
    TListR<TWtext1> list("reading");
    add(list, u"second", 100, 20);
    add(list, u"first", 0, 20);
    add(list, u"(", 0, 0, u'(');
    add(list, u")", 0, 0, u')');
    add(list, u"top", 300, 0);
    int a = 5, b = 0;
    // The empty bracket pair is dropped as well, so index 5 becomes 3. It does not follow its
    // item: "top" ends up first.
    sort_text(list, a, b);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(texts(list), (std::vector<std::u16string>{u"top", u"first", u"second"}));
}

TEST_F(TListsTest, PreparingPlacesMarkersBesideTheirItems) {
    TListR<TWtext1> list("page");
    add(list, u"$BOX=0,255,0,16777215", 0, 0, u'(');
    add(list, u"inside", 100, 40);
    add(list, u"$ENDBOX=", 0, 0, u')');
    add(list, u"12", 300, 80);
    // The brackets start at 0, 0 and take their place from the item between them: one unit left
    // and right of its x of 100, at the same y.
    create(list, true);
    EXPECT_EQ(list[1].x1, 99);
    EXPECT_EQ(list[1].y1, 40);
    EXPECT_EQ(list[3].x1, 101);
    EXPECT_EQ(list[3].y1, 40);
    EXPECT_TRUE(list[2].shown);
    EXPECT_EQ(list[4].text, u"23"); // a length of 2 moves every digit up by one
    EXPECT_EQ(get_last_text(list), 4);
    TListR<TWtext1> commands("commands");
    EXPECT_EQ(get_last_text(commands), 0);
    add(commands, u"$ENDBOX=", 0, 0);
    EXPECT_EQ(get_last_text(commands), 0);
}

TEST_F(TListsTest, OverlapOfListItems) {
    TListR<TWtext1> list("overlap");
    add(list, u"abcd", 0, 0);   // 0..40
    add(list, u"abcd", 40, 0);  // touches
    add(list, u"abcd", 39, 13); // one pixel across and down
    add(list, u"$BOX=1", 0, 0);
    // Shared edges do not count as overlap, a single common pixel does. Commands and indexes
    // outside 1 to 4 give false.
    EXPECT_FALSE(is_overlap(list, 1, 2));
    EXPECT_TRUE(is_overlap(list, 1, 3));
    EXPECT_FALSE(is_overlap(list, 1, 4));
    EXPECT_FALSE(is_overlap(list, 1, 5));
    EXPECT_FALSE(is_overlap(list, 0, 1));
}

} // namespace
