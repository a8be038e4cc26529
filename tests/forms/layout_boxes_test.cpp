/*
 * Checks how box and grid commands become frames, lines and fills on the page. An opening $BOX or
 * $GRID item sets module-level state, the texts and pictures after it widen the border, and
 * $ENDBOX= draws the result, so the items must be handed over in that order. The tests read that
 * state and then the pixels: 255 is red and 65280 green in the colour numbers of the commands.
 * Three helpers, get_row_col, calc_row_col and adjust_border, are also called directly, on state
 * the test prepares first.
 */
#include "tests/forms/layout_fixture.h"

namespace {

class TBoxesTest : public TLayoutTest {
protected:
    TCanvas* canvas() { return page.Canvas(); }
    // Hands the items to the frames pass as the page driver would.
    void frames(std::vector<TWtext1> items, char16_t mode = u'S') {
        for (TWtext1& w : items) {
            w.shown = true;
            w.ShowText(0, 1000, canvas(), mode, 0, true);
        }
    }
    // The measured extent, 40 by 14 for "cell", is replaced by the corners given, so a test sets
    // the contents' size without regard to the text.
    TWtext1 text_at(int x1, int y1, int x2, int y2) {
        TWtext1 w = item(u"cell", x1, y1);
        w.x2 = x2;
        w.y2 = y2;
        return w;
    }
    bool red(int x, int y) { return at(x, y) == TRgb{255, 0, 0}; }
    bool green(int x, int y) { return at(x, y) == TRgb{0, 255, 0}; }
    // Red pixels of row y between x1 and x2.
    int red_run(int y, int x1, int x2) {
        int n = 0;
        for (int x = x1; x < x2; ++x)
            n += red(x, y);
        return n;
    }
    std::vector<double> sizes(TListN<double>& list) {
        std::vector<double> v;
        for (int i = 1; i <= list.Num_ele(); ++i)
            v.push_back(list[i]);
        return v;
    }
};

TEST_F(TBoxesTest, ABoxFramesItsContentsWithTheDefaults) {
    // Width and spacing of 0 ask for the defaults 2 and 6. The text spans (100, 100) to (140,
    // 114), so the left side lies at 100 - 6 = 94 and the bottom at 114 + 6 = 120.
    frames({item(u"$BOX=0,255,0,16777215", 100, 100), text_at(100, 100, 140, 114), item(u"$ENDBOX=", 0, 0)});
    EXPECT_EQ(box_widtH, 2);
    EXPECT_EQ(box_coloR, 255);
    EXPECT_EQ(box_spacing_X, 6);
    EXPECT_EQ(box_spacing_Y, 6);
    EXPECT_EQ(bg_coloR, 16777215);
    EXPECT_FALSE(making_boX);
    EXPECT_EQ(box_start_X, 94);
    EXPECT_EQ(box_end_Y, 120);
    EXPECT_EQ(red_run(107, 80, 100), 2);    // the left side: 2 pixels of red
    EXPECT_TRUE(white(110, 107));           // no fill
    EXPECT_EQ(canvas()->Pen()->Width(), 1); // pen and brush as they were
    EXPECT_EQ(canvas()->Brush()->Style(), bsClear);
}

TEST_F(TBoxesTest, AScrolledScreenFramesTheTextWhereItIsDrawn) {
    // Scrolled down by 50: the text of layout y 100 is drawn at 50, and so is its frame.
    std::vector<TWtext1> items = {item(u"$BOX=0,255,0,16777215", 100, 100), text_at(100, 100, 140, 114),
                                  item(u"$ENDBOX=", 0, 0)};
    // frames() passes a top of 0, so the scrolled calls are made here. With a top of 50 the frame
    // runs from 100 - 50 - 6 = 44 to 114 - 50 + 6 = 70, and row 57 crosses the middle of the text.
    for (TWtext1& w : items) {
        w.shown = true;
        w.ShowText(50, 350, canvas(), u'S', 0, true);
    }
    EXPECT_EQ(box_start_Y, 44);
    EXPECT_EQ(box_end_Y, 70);
    EXPECT_EQ(red_run(57, 80, 100), 2);
}

TEST_F(TBoxesTest, TheTextPassLeavesBoxesAlone) {
    TWtext1 open = item(u"$BOX=0,255,0,16777215", 100, 100);
    TWtext1 close = item(u"$ENDBOX=", 0, 0);
    prt_yunitS = 300;
    EXPECT_FALSE(open.ShowText(0, 1000, canvas(), u'P', 0, false));
    EXPECT_EQ(Y_OVERLAP, 6); // set in both passes
    EXPECT_FALSE(making_boX);
    EXPECT_FALSE(close.ShowText(0, 1000, canvas(), u'S', 0, false));
    EXPECT_EQ(ink(), 0);
}

TEST_F(TBoxesTest, ACountedGridFindsItsColumns) {
    // Without size groups the columns are counted from the texts. The $ENDBOX= comes in a second
    // call so that the counted state can be read first. Lines fall midway between neighbours, (100
    // + 120) / 2 = 110 and (200 + 220) / 2 = 210, and the same 10 pixels are added outside.
    frames({item(u"$GRID=1,255,0,16777215", 20, 50), text_at(20, 50, 100, 64), text_at(120, 50, 200, 64),
            text_at(220, 50, 300, 64)});
    EXPECT_TRUE(count_griD);
    EXPECT_EQ(grid_columnS.Num_ele(), 3);
    EXPECT_EQ(grid_rowS.Num_ele(), 1);
    EXPECT_EQ(grid_widtH, 100);
    frames({item(u"$ENDBOX=", 0, 0)});
    EXPECT_EQ(box_start_X, 10);
    EXPECT_EQ(box_end_X, 310);
    EXPECT_EQ(box_start_Y, 50);
    EXPECT_EQ(box_end_Y, 64);
    EXPECT_EQ(sizes(grid_columnS), (std::vector<double>{100, 100, 100}));
    int lines = 0;
    for (int x = 12; x < 308; ++x)
        lines += red(x, 57);
    EXPECT_EQ(lines, 2);
    EXPECT_TRUE(red(110, 57));
    EXPECT_TRUE(red(210, 57));
}

TEST_F(TBoxesTest, ACountedGridWithoutCellsDrawsNothing) {
    // Closing still returns true and ends the box, even though no text came in between to give a
    // column.
    TWtext1 close = item(u"$ENDBOX=", 0, 0);
    frames({item(u"$GRID=1,255,0,16777215", 20, 50)});
    EXPECT_TRUE(close.ShowText(0, 1000, canvas(), u'S', 0, true));
    EXPECT_FALSE(making_boX);
    EXPECT_EQ(ink(), 0);
}

TEST_F(TBoxesTest, SizeGroups) {
    struct Case {
        const char16_t* args;
        int pos;
        int result;
        std::vector<double> sizes;
        bool relative;
    };
    // The result is the number of characters up to and including the ")", counted from the start
    // of the whole string, or 0 if a bracket is missing. The last size repeats until the count is
    // reached, (3:1;2) giving 1, 2, 2; surplus sizes are dropped, and a count without sizes gives
    // ones. An A after the count makes the sizes absolute.
    const Case cases[] = {
        {u"(3:1;2)", 0, 7, {1, 2, 2}, true}, {u"x,(3A:1)", 2, 8, {1, 1, 1}, false},
        {u"(2:4;5;6)", 0, 9, {4, 5}, true},  {u"(2)", 0, 3, {1, 1}, true},
        {u"(0:5)", 0, 5, {9}, true},                                     // nothing changes
        {u"(-1:5)", 0, 6, {9}, true},        {u"(2:1", 0, 0, {9}, true}, // no ")"
        {u"2:1)", 0, 0, {9}, true},                                      // no "("
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(to_utf8(c.args));
        grid_rowS.Stretch(0);
        // The single 9 is a marker: finding it afterwards proves that the group left the list
        // alone.
        grid_rowS.Add(9);
        relative_roW = true;
        EXPECT_EQ(get_row_col(grid_rowS, TString(c.args), c.pos), c.result);
        EXPECT_EQ(sizes(grid_rowS), c.sizes);
        EXPECT_EQ(relative_roW, c.relative);
    }
    relative_coL = true;
    get_row_col(grid_columnS, TString(u"(1A:2)"), 0);
    EXPECT_FALSE(relative_coL);
}

TEST_F(TBoxesTest, AbsoluteRowsAreInchesFromTheItem) {
    // (3A:1) is three rows of one inch, 100 pixels each here, so the box is 300 high although its
    // text ends at 24. The column group has no A and stays relative.
    frames({item(u"$GRID=1,255,0,16777215,(3A:1),(1:1)", 100, 0), text_at(100, 10, 140, 24), item(u"$ENDBOX=", 0, 0)});
    EXPECT_FALSE(relative_roW);
    EXPECT_TRUE(relative_coL);
    EXPECT_EQ(sizes(grid_rowS), (std::vector<double>{100, 100, 100}));
    EXPECT_EQ(box_end_Y - box_start_Y, 300);
}

TEST_F(TBoxesTest, ACountOfNoneStillReadsTheColumns) {
    grid_rowS.Stretch(0);
    grid_rowS.Add(5);
    frames({item(u"$GRID=1,255,0,16777215,(0:1),(2:1;3)", 100, 0)});
    EXPECT_EQ(sizes(grid_rowS), (std::vector<double>{5}));
    EXPECT_EQ(sizes(grid_columnS), (std::vector<double>{1, 3}));
    EXPECT_FALSE(count_griD);
}

TEST_F(TBoxesTest, CellFills) {
    struct Case {
        const char16_t* box;
        bool cell_11, cell_12, cell_21, cell_22;
    };
    // The numbers in square brackets are pairs of row and column: [1,1,2,2] fills the first and
    // the last cell. A lone [1] makes no pair, and the whole grid is filled as if no list were
    // given.
    const Case cases[] = {
        {u"$GRID=1,255,0,65280,[1,1,2,2],(2:1),(2:1)", true, false, false, true},
        {u"$GRID=1,255,0,65280,[1],(2:1),(2:1)", true, true, true, true},
        {u"$GRID=1,255,0,65280,(2:1),(2:1)", true, true, true, true},
        {u"$GRID=1,255,0,65280,[1,1,2,2", true, true, true, true}, // no "]": a whole box of one cell
        {u"$GRID=1,255,0,16777215,[1,1,2,2],(2:1),(2:1)", false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(to_utf8(c.box));
        clear_page();
        // Contents from (100, 100) to (240, 174): the box (97, 97)-(243, 177), cells of
        // 73 by 40 pixels.
        frames(
            {item(c.box, 100, 100), text_at(100, 100, 140, 114), text_at(200, 160, 240, 174), item(u"$ENDBOX=", 0, 0)});
        // The cells meet at x = 97 + 73 = 170 and y = 97 + 40 = 137, so the four points lie one in
        // each cell.
        EXPECT_EQ(green(150, 130), c.cell_11);
        EXPECT_EQ(green(200, 110), c.cell_12);
        EXPECT_EQ(green(120, 150), c.cell_21);
        EXPECT_EQ(green(180, 150), c.cell_22);
    }
}

TEST_F(TBoxesTest, SpacingAcrossAndDown) {
    // "5&0" gives the spacing across and down separately, and an explicit 0 after the & stays 0
    // instead of turning into the default.
    frames({item(u"$BOX=1,255,5&0,16777215", 0, 0)});
    EXPECT_EQ(box_spacing_X, 5);
    EXPECT_EQ(box_spacing_Y, 0);
    frames({item(u"$GRID=1,255,7,16777215", 0, 0)});
    EXPECT_EQ(box_spacing_X, 7);
    EXPECT_EQ(box_spacing_Y, -1);
    frames({item(u"$BOX=x,255", 0, 0)}); // missing and non-numeric fields count as 0
    EXPECT_EQ(box_widtH, 2);
    EXPECT_EQ(box_spacing_X, 6);
    EXPECT_EQ(bg_coloR, 0);
}

TEST_F(TBoxesTest, PenWidthsFollowThePixelsPerInch) {
    struct Case {
        char16_t mode;
        int units;
        const char16_t* box;
        int pen;
    };
    // Widths count in hundredths of an inch: the default 2 at 600 units an inch is 12 pixels,
    // while 2 at 40 is 0.8 and is raised to 1.
    const Case cases[] = {
        {u'S', 100, u"$BOX=0,255,0,16777215", 2},
        {u'D', 600, u"$BOX=0,255,0,16777215", 12},
        {u'S', 40, u"$BOX=2,255,0,16777215", 1}, // less than a pixel
    };
    for (const Case& c : cases) {
        clear_page();
        screen_xunitS = screen_yunitS = prt_xunitS = prt_yunitS = c.units;
        frames({item(c.box, 200, 100), text_at(200, 100, 240, 114), item(u"$ENDBOX=", 0, 0)}, c.mode);
        EXPECT_EQ(red_run(107, 0, 200), c.pen) << c.units;
    }
}

TEST_F(TBoxesTest, PicturesWidenTheBox) {
    write_bmp24(path("p.bmp"), 20, 30, [](int, int) { return TRgb{0, 0, 255}; });
    TWtext1 picture;
    // x2 and y2 are not set, so the box must take the size from the file: 50 + 20 + 6 = 76 and 60
    // + 30 + 6 = 96.
    picture.text = (u"$IMAGE=1;" + upath("p.bmp")).c_str();
    picture.x1 = 50;
    picture.y1 = 60;
    frames({item(u"$BOX=0,255,0,16777215", 50, 60), picture, item(u"$ENDBOX=", 0, 0)});
    EXPECT_EQ(box_start_X, 44);
    EXPECT_EQ(box_start_Y, 54);
    EXPECT_EQ(box_end_X, 76);
    EXPECT_EQ(box_end_Y, 96);
    EXPECT_TRUE(red(44, 70));
}

TEST_F(TBoxesTest, SizesToPixels) {
    struct Case {
        std::vector<double> in;
        long start, end;
        bool fit;
        char mode;
        std::vector<double> out;
        long end_after;
    };
    prt_xunitS = 600;
    // With fit the sizes share the space from start to end, 1 and 3 of 100 becoming 25 and 75, and
    // end stays even when rounding down leaves a pixel over. Without it they are inches and end is
    // moved: 10 + 100 + 200 = 310. Sizes that add up to zero stay zero.
    const Case cases[] = {
        {{1, 3}, 0, 100, true, 'S', {25, 75}, 100},        {{1, 2}, 10, 0, false, 'S', {100, 200}, 310},
        {{1, 0.5}, 10, 0, false, 'P', {600, 300}, 910},    {{0, 0}, 0, 100, true, 'S', {0, 0}, 100},
        {{1, 1, 1}, 0, 100, true, 'S', {33, 33, 33}, 100},
    };
    for (const Case& c : cases) {
        TListN<double> list("sizes");
        for (double v : c.in)
            list.Add(v);
        long end = c.end;
        calc_row_col(list, c.start, end, c.fit, c.mode);
        EXPECT_EQ(sizes(list), c.out);
        EXPECT_EQ(end, c.end_after);
    }
}

TEST_F(TBoxesTest, TheBorderGrowsInItsRelativeDirections) {
    relative_coL = relative_roW = true;
    // A start of -1 means no border yet: the first call sets it, and later calls move an edge only
    // outwards.
    box_start_X = box_start_Y = -1;
    adjust_border(10, 20, 30, 40);
    adjust_border(5, 25, 20, 50);
    EXPECT_EQ(box_start_X, 5);
    EXPECT_EQ(box_end_X, 30);
    EXPECT_EQ(box_start_Y, 20);
    EXPECT_EQ(box_end_Y, 50);
    relative_coL = false;
    adjust_border(0, 0, 100, 100);
    EXPECT_EQ(box_start_X, 5);
    EXPECT_EQ(box_end_X, 30);
    EXPECT_EQ(box_start_Y, 0);
    EXPECT_EQ(box_end_Y, 100);
}

} // namespace
