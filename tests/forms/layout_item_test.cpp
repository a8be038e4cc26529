/*
 * Checks the single item of a page, TWtext1: where it is placed, how it is recognised as a
 * command, scrambled, saved, sorted and compared. Most tests build an item through its
 * constructor, which measures the text at 10 pixels a character and 14 a line, so the expected
 * corners can be worked out by hand. Others fill the fields of an empty item directly, to test a
 * rule without any measuring. The global canvas set by the fixture must be there for the
 * constructors that take no canvas of their own.
 */
#include <fstream>

#include "forms/layout/text_file.h"
#include "forms/layout/wtextm.h"
#include "platform/vcl/tshapes.h"
#include "tests/forms/layout_fixture.h"

namespace {

using TItemTest = TLayoutTest;

TEST_F(TItemTest, PlacementFollowsTheAlignment) {
    y_shift_alL = 5;
    struct Case {
        const char16_t* text;
        int x;
        char16_t align;
        int height;
        int x1, x2, h;
    };
    // x is the right end for R, the middle for C and the left end otherwise: "abcd" is 40 wide, so
    // at 100 it spans 60 to 100, 80 to 120 or 100 to 140. The widest line sets the width, and a
    // height other than 0 replaces the measured one. An item whose first line is empty has no size
    // at all.
    const Case cases[] = {
        {u"abcd", 100, u'R', 0, 60, 100, 14},
        {u"abcd", 100, u'L', 0, 100, 140, 14},
        {u"abcd", 100, u'C', 0, 80, 120, 14},
        {u"abcd", 100, u'L', 20, 100, 140, 20},
        {u"ab\nlonger", 10, u'L', 0, 10, 70, 28},
        {u"abcd", -5, u'R', 0, 0, 40, 14},             // negative x: at the left edge
        {u"$IMAGE=2;a.bmp", -5, u'L', 0, -5, 135, 28}, // a picture keeps it, twice as tall
        {u"$IMAGE=2;a.bmp", 50, u'r', 0, 50, 190, 28}, // and is placed by its own rules
        {u"\nabcd", 30, u'R', 0, 30, 30, 0},           // an empty item
        {u"", 30, u'L', 0, 30, 30, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(to_utf8(c.text));
        const TWtext1 w(c.text, c.x, 20, c.align, c.height, 7);
        EXPECT_EQ(w.x1, c.x1);
        EXPECT_EQ(w.x2, c.x2);
        // The overall shift of 5 is added to the y of 20, for empty items too.
        EXPECT_EQ(w.y1, 25);
        EXPECT_EQ(w.y2 - w.y1, c.h);
        EXPECT_EQ(w.IsEmpty(), c.h == 0);
    }
    // The lower-case alignment of the picture is accepted without a message.
    EXPECT_TRUE(ui_->boxes.empty());
}

TEST_F(TItemTest, AnUnknownAlignmentIsReportedOnceAndTakenAsLeft) {
    const TWtext1 w(u"abc", 50, 0, u'Q', 0, 0);
    EXPECT_EQ(w.align, u'L');
    EXPECT_EQ(w.x1, 50);
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_NE(ui_->boxes[0].text.find(u"Unknown text alignment in TWtext1::Initialize(Q)"), std::u16string::npos);
}

TEST_F(TItemTest, WithoutAMeasuringCanvasTheItemStaysEmpty) {
    // The constructor without a canvas falls back on this pointer. With null it reports the
    // problem and leaves the item empty, while the constructor given its own canvas still
    // measures.
    global_DCP = nullptr;
    const TWtext1 w(u"abc", 50, 10, u'L', 0, 0);
    EXPECT_TRUE(w.IsEmpty());
    EXPECT_TRUE(ui_->any_text_contains(u"No global device context\n   in TWtext1()"));
    TCanvas own;
    const TWtext1 on_canvas(u"abc", 50, 10, &own, u'L', 0, 0, u'(');
    EXPECT_EQ(on_canvas.x2, 80);
    EXPECT_EQ(on_canvas.kind, u'(');
}

TEST_F(TItemTest, LayingOutAgainKeepsTheAnchor) {
    // The item spans 60 to 100. Laid out again with a text 20 wide, it keeps its right end and
    // moves its left one to 80; the centred item below keeps its middle at 100 in the same way.
    TWtext1 r(u"abcd", 100, 0, u'R', 0, 0);
    r.ReInitialize(u"ab", &measure);
    EXPECT_EQ(r.x1, 80);
    EXPECT_EQ(r.x2, 100);
    TWtext1 c(u"abcd", 100, 0, u'C', 0, 0);
    // This one takes the text just for its width: the item moves, but its own text stays.
    c.ReInitializePos(u"abcdefgh", &measure);
    EXPECT_EQ(c.x1, 60);
    EXPECT_EQ(c.x2, 140);
    EXPECT_EQ(c.text, u"abcd");
    TWtext1 long_text(u"abcdefghijklmno", 0, 0, u'L', 0, 0);
    long_text.Truncate(50, &measure); // never below 10 characters, even past max_x
    EXPECT_EQ(long_text.text, u"abcdefghij");
    EXPECT_EQ(long_text.x2, 100);
    TWtext1 short_enough(u"abcdefghijklmno", 0, 0, u'L', 0, 0);
    // Twelve characters need 120 pixels and thirteen 130, so the text is cut to twelve.
    short_enough.Truncate(125, &measure);
    EXPECT_EQ(short_enough.text, u"abcdefghijkl");
    short_enough.SetSize(5, 6);
    EXPECT_EQ(short_enough.x2, 5);
    EXPECT_EQ(short_enough.y2, 6);
}

TEST_F(TItemTest, AnIndexIsAddedOnce) {
    TWtext1 w(u"abc", 0, 0, u'L', 0, 0);
    // The number is padded to two places. A second call finds an index already there and leaves
    // the text alone, even with another number.
    w.AddIndex(3);
    EXPECT_EQ(w.text, u" 3:abc");
    w.AddIndex(4);
    EXPECT_EQ(w.text, u" 3:abc");
    TWtext1 two(u"abc", 0, 0, u'L', 0, 0);
    two.AddIndex(12);
    EXPECT_EQ(two.text, u"12:abc");
}

TEST_F(TItemTest, OverlapOnOneLineAndOfPictures) {
    struct Case {
        const char16_t* first;
        int x1, y1, x2, y2;
        int gap;
        bool overlap;
    };
    // The second item is always (50, 10)-(90, 24).
    const Case cases[] = {
        {u"a", 10, 10, 50, 24, 2, true},  // touching, g = 0
        {u"a", 10, 10, 50, 24, 0, false}, // g = -1
        {u"a", 10, 10, 48, 24, 4, true},  // g = 1 on both sides bridges one pixel
        {u"a", 10, 10, 47, 24, 4, false},
        {u"a", 10, 11, 60, 25, 2, false}, // different tops
        {u"$IMAGE=1;p.bmp", 10, 0, 60, 11, 2, true},
        {u"$IMAGE=1;p.bmp", 10, 0, 60, 9, 2, false},
    };
    for (const Case& c : cases) {
        TWtext1 a, b;
        a.text = c.first;
        a.x1 = c.x1, a.y1 = c.y1, a.x2 = c.x2, a.y2 = c.y2;
        b.text = u"b";
        b.x1 = 50, b.y1 = 10, b.x2 = 90, b.y2 = 24;
        EXPECT_EQ(a.Overlap(b, c.gap), c.overlap) << to_utf8(c.first) << " " << c.x2 << " gap " << c.gap;
    }
}

TEST_F(TItemTest, CommandsAreRecognisedByTheirName) {
    struct Case {
        const char16_t* text;
        bool command;
        const char16_t* name;
        const char16_t* args;
    };
    // The name runs from the $ to the first "=" and may be empty; further "=" signs belong to the
    // arguments. Small letters, digits and spaces in its place make the item plain text, so a
    // price such as "$5 a=b" is drawn as written.
    const Case cases[] = {
        {u"$BOX=1,2", true, u"BOX", u"1,2"},
        {u"$FONT_NAME=Serif=x", true, u"FONT_NAME", u"Serif=x"},
        {u"$=x", true, u"", u"x"},
        {u"$Box=1", false, nullptr, nullptr},
        {u"$BOX", false, nullptr, nullptr},
        {u"BOX=1", false, nullptr, nullptr},
        {u"$5 a=b", false, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        TWtext1 w;
        w.text = c.text;
        TString name, args;
        ASSERT_EQ(w.IsCommand(&name, &args), c.command) << to_utf8(c.text);
        if (c.command) {
            EXPECT_EQ(name, c.name);
            EXPECT_EQ(args, c.args);
        }
    }
}

TEST_F(TItemTest, TheScrambleIsFrozen) {
    std::ifstream in(ZELVANE_TEST_DATA "/layout/scramble.vec");
    std::string line, input;
    int rows = 0;
    while (std::getline(in, line)) {
        // An input is kept until its Out line comes; lines of other kinds are skipped.
        if (line.rfind("In = ", 0) == 0)
            input = line.substr(5);
        if (line.rfind("Out = ", 0) != 0)
            continue;
        TWtext1 w;
        w.text = u16(input).c_str();
        w.Create(true);
        EXPECT_EQ(to_utf8(w.text.Str_ptr()), line.substr(6)) << input;
        EXPECT_TRUE(w.shown);
        ++rows;
    }
    // Without this a missing file would pass, as the loop would compare nothing.
    EXPECT_GT(rows, 0) << "the vector file was not read";
}

TEST_F(TItemTest, CreateSetsThePreviewFlagAndLeavesCommandsAndEmptyItems) {
    TWtext1 command;
    command.text = u"$SQUARE=12";
    command.Create(true);
    EXPECT_EQ(command.text, u"$SQUARE=12");
    EXPECT_TRUE(command.shown);
    // With the preview off, Create(false) clears the flag and the digits stay as they are.
    previeW = false;
    TWtext1 plain;
    plain.text = u"12";
    plain.shown = true;
    plain.Create(false);
    EXPECT_FALSE(plain.shown);
    EXPECT_EQ(plain.text, u"12");
    TWtext1 empty;
    empty.Create(true);
    EXPECT_FALSE(empty.shown);
    // Every multiplier turns the digits 1 to 9 into a permutation of them.
    for (int m : primeS)
        EXPECT_NE(m % 3, 0) << m;
}

TEST_F(TItemTest, CellPositions) {
    struct Case {
        const char16_t* text;
        int x1, x2, y1, y2;
        char16_t align;
        int row, col, len, anchor;
    };
    // Cells are CHAR_W - 1 = 9 pixels wide.
    const Case cases[] = {
        {u"abc", 0, 30, 0, 14, u'L', 1, 1, 3, 1},   {u"abc", 90, 120, 28, 42, u'L', 3, 11, 3, 11},
        {u"abc", 60, 90, 6, 20, u'R', 1, 9, 3, 11}, {u"Food:Meat", 0, 90, 13, 27, u'C', 2, 0, 10, 5},
        {u"x", 0, 10, 7, 7, u'L', 8, 1, 1, 1}, // no height counts as 1
    };
    for (const Case& c : cases) {
        TWtext1 w;
        w.text = c.text;
        w.x1 = c.x1, w.x2 = c.x2, w.y1 = c.y1, w.y2 = c.y2, w.align = c.align;
        int row = 0, col = 0, len = 0, anchor = 0;
        w.GetRowCol(row, col, len, anchor);
        EXPECT_EQ(row, c.row) << to_utf8(c.text) << c.x1;
        EXPECT_EQ(col, c.col) << to_utf8(c.text) << c.x1;
        EXPECT_EQ(len, c.len) << to_utf8(c.text) << c.x1;
        EXPECT_EQ(anchor, c.anchor) << to_utf8(c.text) << c.x1;
        EXPECT_EQ(w.GetRow(), c.row);
    }
}

TEST_F(TItemTest, SavingWritesTextsAndPageNumbersButNotOtherCommands) {
    const String file = upath("save.txt");
    {
        // The block ends the writer's life before the file is opened for reading.
        TTextFile out(u' ', false);
        ASSERT_TRUE(out.Open(file.c_str(), false));
        for (const char16_t* text : {u"abc", u"$BOX=1,2,3,4", u"$PAGE=PT"}) {
            TWtext1 w(text, 0, 0, u'L', 0, 0);
            // Save returns true for the $BOX item as well, although it writes neither the command
            // nor a second separator for it.
            EXPECT_TRUE(w.Save(out));
        }
    }
    std::ifstream in(to_utf8(file));
    std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written, "\xEF\xBB\xBF"
                       "abc $PAGE=PT");
}

TEST_F(TItemTest, RotatedItemsComeFirstThenLinesThenColumns) {
    TListR<TWtext1> list("items");
    const struct {
        int x, y, angle;
        const char16_t* text;
    } items[] = {{50, 30, 0, u"d"}, {0, 30, 0, u"c"}, {90, 0, 0, u"b"}, {200, 40, 900, u"r"}, {10, 0, 0, u"a"}};
    for (const auto& i : items) {
        auto* w = new TWtext1(i.text, i.x, i.y, u'L', 0, 0);
        w->angle = i.angle;
        add_item(list, w);
    }
    EXPECT_EQ(list[4].Value(), 0);
    // In integers 14 * 50 / 100 is 7 and 7 / 10 is 0, so the value is just the y of 30; a rotated
    // item has 0 whatever its place.
    EXPECT_EQ(list[1].Value(), 30 + (14 * 50 / 100) / 10);
    EXPECT_TRUE(list[4] < list[1]);
    EXPECT_FALSE(list[1] < list[4]);
    EXPECT_TRUE(list[2] < list[1]);
    ASSERT_TRUE(sort<TWtext1>(list, 1));
    std::u16string order;
    for (int i = 1; i <= list.Num_ele(); ++i)
        order += list[i].text.Str_ptr();
    // The rotated item leads, then a and b at y 0, then c and d at y 30, each line from left to
    // right.
    EXPECT_EQ(order, u"rabcd");
    EXPECT_TRUE(list[1] == list[1]);
    EXPECT_FALSE(list[1] == list[2]);
    // Comparing an item with itself is answered quietly with true; comparing two different ones
    // gives false and this message.
    EXPECT_TRUE(ui_->any_text_contains(u"== undefined for TWtext1"));
}

TEST_F(TItemTest, MarkersMoveBesideTheirNeighbour) {
    struct Case {
        char16_t kind;
        const char16_t* text;
        int x;
        int x_after;
    };
    // The neighbour is at x1 = 100, y1 = 40.
    const Case cases[] = {
        {u'(', u"$BOX=1,2,3,4", 300, 99},
        {u')', u"$ENDBOX=", 300, 101},
        {u'(', u"$GRID=1,2,3,4,(2A:1)", 50, 50}, // absolute sizes: only ever moves left
        {u'(', u"$GRID=1,2,3,4,(2A:1)", 150, 99},
    };
    TWtext1 neighbour;
    neighbour.text = u"n";
    neighbour.x1 = 100;
    neighbour.y1 = 40;
    for (const Case& c : cases) {
        TWtext1 marker;
        marker.kind = c.kind;
        marker.text = c.text;
        marker.x1 = marker.x2 = c.x;
        marker.Set(neighbour);
        EXPECT_EQ(marker.x1, c.x_after) << to_utf8(c.text);
        EXPECT_EQ(marker.x2, c.x_after);
        EXPECT_EQ(marker.y1, 40);
        EXPECT_EQ(marker.y2, 40);
    }
}

TEST_F(TItemTest, SmallQuestionsOfAnItem) {
    TWtext1 w(u"Hello World", 10, 10, u'L', 0, 0);
    EXPECT_TRUE(w.Match(opEqual, u"hello world"));
    EXPECT_FALSE(w.Match(opEqual, u"hello"));
    EXPECT_TRUE(w.Match(opContains, u"O WO"));
    // An operator that Match does not handle matches nothing, not even the same text.
    EXPECT_FALSE(w.Match(static_cast<TOp>(2), u"hello world"));
    // The point is inside the item, which spans 10 to 120, but an item without a link, or with a
    // blank one, is not hit.
    EXPECT_FALSE(w.InObject(20, 15));
    w.link = u" \t";
    EXPECT_FALSE(w.InObject(20, 15));
    w.link = u"file.txt";
    EXPECT_TRUE(w.InObject(20, 15));
    EXPECT_FALSE(w.InObject(121, 15));
    // A copy takes the corners but not the link.
    const TWtext1 copy(w);
    EXPECT_TRUE(copy.link.IsEmpty());
    EXPECT_EQ(copy.x2, w.x2);
    TString out;
    w.Append(out);
    EXPECT_EQ(out, u"\nx=10 y=10 Align=L\n   Hello World");
    TWtext1 command;
    command.text = u"$BOX=1";
    command.kind = u'(';
    out = u"";
    command.Append(out);
    EXPECT_EQ(out, u"\n(   $BOX=1");
    w.Offset(5, -3);
    EXPECT_EQ(w.x1, 15);
    EXPECT_EQ(w.y2, 21);
    TCanvas wide;
    wide.Font()->SetHeight(-30);
    EXPECT_EQ(w.Width(nullptr), 110);
    EXPECT_EQ(w.Width(&wide), 110); // the fixed metrics do not care for the font
    TWtext1 empty;
    // An empty item does not move.
    empty.Offset(5, 5);
    EXPECT_EQ(empty.x1, 0);
    w.Destroy();
    EXPECT_TRUE(w.IsEmpty());
    EXPECT_FALSE(w.shown);
}

TEST_F(TItemTest, FreeHelpers) {
    EXPECT_TRUE(inside_range(5, 5, 6));
    EXPECT_FALSE(inside_range(7, 5, 6));
    // Ranges include both ends, so sharing the single value 5 is an overlap.
    EXPECT_TRUE(is_overlap(1L, 5L, 5L, 9L));
    EXPECT_FALSE(is_overlap(1L, 4L, 5L, 9L));
    EXPECT_TRUE(is_overlap(5L, 9L, 1L, 5L));
    EXPECT_EQ(range_diff(1, 10, 4, 6), 7);
    TCanvas canvas;
    struct Mode {
        int mode;
        const char16_t* name;
    };
    // The last mode is not a known one and gets the placeholder name.
    for (const Mode& m :
         {Mode{cmSrcCopy, u"cmSrcCopy"}, Mode{cmWhiteness, u"cmWhiteness"}, Mode{cmPatPaint, u"cmPatPaint"},
          Mode{cmNotSrcErase, u"cmNotSrcErase"}, Mode{0x1234, u"CopyMode???"}}) {
        canvas.SetCopyMode(m.mode);
        EXPECT_EQ(std::u16string(copymode_msg(&canvas)), m.name);
    }
}

TEST_F(TItemTest, ControlsOverlapWhenTheirClosedRectanglesMeet) {
    TShape a(nullptr), b(nullptr);
    a.SetBounds(0, 0, 10, 10);
    // The right and bottom edges count as part of a control: the first spans 0 to 10, so a second
    // one starting at 10 touches it and one starting at 11 does not. A null control overlaps
    // nothing.
    b.SetBounds(10, 10, 5, 5);
    EXPECT_TRUE(is_overlap(&a, &b));
    b.SetBounds(11, 0, 5, 5);
    EXPECT_FALSE(is_overlap(&a, &b));
    EXPECT_FALSE(is_overlap(&a, nullptr));
}

} // namespace
