/*
 * Draws single items on a page bitmap and reads the pixels back, covering squares, pictures, bar
 * codes, page numbers, highlights, rotation and font commands. Most tests build an item, draw it
 * with show() and look for ink where the layout says it should or should not be. The mode letter
 * matters: 'S' draws at screen scale, 'P' at the scale of prt_xunitS and prt_yunitS, and 'D' gives
 * real page numbers as 'P' does. Page, font and the global settings carry over within a test, so
 * clear_page() must come before a drawing whose ink is checked alone.
 */
#include "forms/dialogs/fonts.h"
#include "tests/forms/layout_fixture.h"

namespace {

class TRenderTest : public TLayoutTest {
protected:
    TCanvas* canvas() { return page.Canvas(); }
    // The band from 0 to 300 is fixed here, so an item starting below 300 has to call ShowText
    // itself. frames picks the pass: true for frames, false for texts.
    bool show(TWtext1& w, char16_t mode = u'S', bool frames = false, long left = 0) {
        return w.ShowText(0, 300, canvas(), mode, left, frames);
    }
    // A red picture 20 pixels wide and 650 high.
    String tall_picture() {
        write_bmp24(path("tall.bmp"), 20, 650, [](int, int) { return TRgb{255, 0, 0}; });
        return upath("tall.bmp");
    }
    // Exact match, so a blended edge pixel does not count as red and the measured picture edges
    // stay sharp.
    bool red(int x, int y) { return at(x, y) == TRgb{255, 0, 0}; }
    // The lowest row of the column that is red, -1 when none.
    int red_bottom(int x) {
        int last = -1;
        for (int y = 0; y < page.Height(); ++y)
            if (red(x, y))
                last = y;
        return last;
    }
    int red_top(int x) {
        for (int y = 0; y < page.Height(); ++y)
            if (red(x, y))
                return y;
        return -1;
    }
};

TEST_F(TRenderTest, SquaresArePercentagesOfTheLine) {
    struct Case {
        const char16_t* text;
        int side, pen;
    };
    // The side is the given percentage of the 14 unit line: 100 gives 14, 50 gives 7. The sides
    // are probed at half height, clear of the bottom edge, and the checks beyond them step over
    // the pen width as well.
    for (const Case& c : {Case{u"$SQUARE=100", 14, 2}, Case{u"$SQUARE=50", 7, 1}}) {
        clear_page();
        TWtext1 w = item(c.text, 20, 20);
        ASSERT_TRUE(show(w));
        EXPECT_EQ(canvas()->Pen()->Width(), c.pen);
        // Font height 14 less a tenth: the square stands on y 20 + 13.
        const int bottom = 33;
        EXPECT_FALSE(white(20, bottom - c.side / 2)) << "left side";
        EXPECT_FALSE(white(20 + c.side - 1, bottom - c.side / 2)) << "right side";
        EXPECT_TRUE(white(20 + c.side + c.pen, bottom - c.side / 2)) << "nothing beyond";
        EXPECT_TRUE(white(20, bottom + c.pen)) << "nothing below";
    }
}

TEST_F(TRenderTest, PictureSpecsSetTheSize) {
    const String file = tall_picture();
    struct Case {
        const char16_t* spec;
        char16_t align;
        int height; // layout units, and pixels on a screen of 100 per inch
        int width;
    };
    // A plain number divides the size: 2 turns 650 by 20 into 325 by 10. "H" gives the height in
    // inches, so H2 is 200 and the width follows as 20 * 200 / 650, cut to 6. Capital 'L' hangs
    // the picture from y1, while 'l' and 'c' let it stand on y1.
    const Case cases[] = {
        {u"2;", u'L', 325, 10}, {u"H2;", u'L', 200, 6}, {u"h2;", u'L', 185, 5}, // 650 / 3.5
        {u"", u'L', 650, 20},                                                   // no ";": the file at its own size
        {u"0;", u'L', 650, 20}, {u"h2;", u'l', 185, 5},                         // standing on the line
        {u"H2;", u'c', 200, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(to_utf8(c.spec) + static_cast<char>(c.align));
        clear_page();
        TWtext1 w;
        w.text = (String(u"$IMAGE=") + c.spec + file).c_str();
        w.shown = true;
        w.x1 = 100;
        w.y1 = 250;
        w.align = c.align;
        ASSERT_TRUE(show(w));
        EXPECT_EQ(w.y2 - w.y1, c.height);
        EXPECT_EQ(w.x2 - w.x1, c.width);
        // Standing on 250 means that the last red row is 249 and the first lies the picture's
        // height higher.
        if (c.align == u'l') {
            EXPECT_EQ(red_bottom(100), 249);
            EXPECT_EQ(red_top(100), 250 - 185);
        } else if (c.align == u'c') {
            // Six pixels centred on x 100 cover 97 to 102, so 103 is already outside.
            EXPECT_TRUE(red(97, 249)); // centred, standing on the line
            EXPECT_FALSE(red(103, 249));
            EXPECT_EQ(red_top(97), 50);
        } else {
            EXPECT_EQ(red_top(100), 250);
        }
    }
    // Drawing must leave the copy mode as it was. JPEGDefaults is shared too: the screen asks for
    // speed, and mode 'D' switches it to quality.
    EXPECT_EQ(canvas()->CopyMode(), cmSrcCopy);
    EXPECT_EQ(JPEGDefaults.Performance, jpBestSpeed);
    TWtext1 paper;
    paper.text = (String(u"$IMAGE=2;") + file).c_str();
    paper.shown = true;
    ASSERT_TRUE(show(paper, u'D'));
    EXPECT_EQ(JPEGDefaults.Performance, jpBestQuality);
}

TEST_F(TRenderTest, PicturesScaleToThePrinterAndToTheScreen) {
    const String file = tall_picture();
    // At 50 units per inch the place and the size are both halved: y 40 becomes row 20, and 200
    // units become 100 rows, ending at 119. Column 52 is the last of the three the picture covers.
    prt_xunitS = prt_yunitS = 50; // a coarse printer: everything half as large
    TWtext1 w;
    w.text = (String(u"$IMAGE=H2;") + file).c_str();
    w.shown = true;
    w.x1 = 100;
    w.y1 = 40;
    ASSERT_TRUE(show(w, u'P'));
    EXPECT_EQ(w.y2, 240); // the layout rectangle stays in layout units
    EXPECT_EQ(red_top(52), 20);
    EXPECT_EQ(red_bottom(52), 119);
}

TEST_F(TRenderTest, TheMarkedAreaOfAScanSetsItsScale) {
    // Dark marks in the top 50 of 100 rows: "B1" makes the marked area 100 units high.
    write_bmp24(path("scan.bmp"), 60, 100, [](int x, int y) {
        return y < 50 && x % 10 == 5 ? TRgb{0, 0, 0} : TRgb{255, 255, 255};
    });
    TWtext1 w;
    w.text = (u"$IMAGE=B1;" + upath("scan.bmp")).c_str();
    w.shown = true;
    w.x1 = 100;
    w.y1 = 250;
    w.align = u'l'; // the marked area ends six hundredths of an inch above the line
    // The 50 marked rows become 100 units, a factor of 2, so the whole scan measures 120 by 200.
    // With its foot at 250 - 6 = 244 the marked area starts at 144, and the blank lower half of
    // the scan runs on below the line.
    ASSERT_TRUE(show(w));
    EXPECT_EQ(w.y2 - w.y1, 200);
    EXPECT_EQ(w.x2 - w.x1, 120);
    EXPECT_EQ(ink(0, 0, 400, 144), 0);
    EXPECT_GT(ink(100, 144, 220, 146), 0);
    EXPECT_GT(ink(100, 242, 220, 244), 0);
    EXPECT_EQ(ink(100, 244, 220, 300), 0);
}

TEST_F(TRenderTest, AMissingPictureIsToldAndNotDrawn) {
    // The two specs fail with different messages, "B" naming a BMP image. Both must return false
    // and leave the page blank.
    TWtext1 w = item(u"$IMAGE=2;nowhere.bmp", 10, 10);
    EXPECT_FALSE(show(w));
    EXPECT_TRUE(ui_->any_text_contains(u"Graphics file:\n   nowhere.bmp\ndoes not exist (while Displaying Image)"));
    TWtext1 b = item(u"$IMAGE=B2;nowhere.bmp", 10, 10);
    EXPECT_FALSE(show(b));
    EXPECT_TRUE(ui_->any_text_contains(u"(while Displaying BMP Image)"));
    EXPECT_EQ(ink(), 0);
}

TEST_F(TRenderTest, BarCodesSkipTheirPrefix) {
    // Bars of 2 pixels at 100 per inch, 22 to the inch (10 % closer with "L"), tall for "A".
    struct Case {
        const char16_t* text;
        std::vector<int> bars;
    };
    // The two characters after "=" are options, so four bars remain. The step is 100 / 22, about
    // 4.5 pixels, which puts them at 20, 24, 29 and 33; "L" cuts it to about 4.1.
    const Case cases[] = {
        {u"$POSTNET=xxAbAb", {20, 24, 29, 33}},
        {u"$POSTNET=LxAbAb", {20, 24, 28, 32}},
    };
    for (const Case& c : cases) {
        clear_page();
        TWtext1 w = item(c.text, 20, 50);
        ASSERT_TRUE(show(w));
        const int baseline = 6 + (w.y1 + w.y2) / 2;
        std::vector<int> starts;
        // A bar starts where ink follows a white pixel. The row 3 above the baseline crosses tall
        // and low bars alike, since even the low ones are 5 high.
        for (int x = 0; x < 100; ++x)
            if (!white(x, baseline - 3) && white(x - 1, baseline - 3))
                starts.push_back(x);
        ASSERT_EQ(starts.size(), c.bars.size()) << to_utf8(c.text);
        for (size_t i = 0; i < starts.size(); ++i)
            EXPECT_NEAR(starts[i], c.bars[i] - 1, 1) << i;
        // Tall bars for "A": 12 pixels, the others 5.
        const int tall = starts[0] + 1, low = starts[1] + 1;
        EXPECT_FALSE(white(tall, baseline - 10));
        EXPECT_TRUE(white(low, baseline - 8));
    }
}

TEST_F(TRenderTest, SquaresAndBarCodesOnPaperStandWhereTheItemIs) {
    prt_xunitS = prt_yunitS = 200; // paper of twice the screen's pixels per inch
    TWtext1 square = item(u"$SQUARE=100", 20, 20);
    ASSERT_TRUE(show(square, u'P'));
    // 28 pixels on paper, on the printer font's baseline below P(y) = 40.
    EXPECT_FALSE(white(40, 53 - 14));
    EXPECT_FALSE(white(40 + 27, 53 - 14));
    // The place a screen drawing would use must stay empty; otherwise the item was drawn without
    // scaling its position.
    EXPECT_TRUE(white(20, 26));
    clear_page();
    TWtext1 bars = item(u"$POSTNET=xxAA", 20, 50);
    ASSERT_TRUE(show(bars, u'P'));
    // The offset of 6 and the middle of the item are both doubled for paper. The bars then step by
    // 200 / 22, about 9 pixels, so the second is found at 49.
    const int baseline = 12 + 2 * ((bars.y1 + bars.y2) / 2);
    EXPECT_EQ(ink(0, 0, 38, 300), 0);
    EXPECT_FALSE(white(40, baseline - 10));
    EXPECT_FALSE(white(49, baseline - 20));
}

TEST_F(TRenderTest, PageNumbers) {
    struct Case {
        const char16_t* flags;
        char16_t mode;
        const char16_t* shown;
    };
    // Page 2 of 3 serves all four cases. The screen shows the signs # and T in place of the
    // numbers, "A" shortens the word to "Pg", and without flags the bare number is left.
    set_page_info(2, 3);
    const Case cases[] = {
        {u"PT", u'S', u"Page # of T"},
        {u"pt", u'P', u"Page 2 of 3"},
        {u"AP", u'D', u"Pg 2"},
        {u"", u'D', u"2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(page_number_text(c.flags, c.mode), c.shown) << to_utf8(c.flags);

    // On paper a single page gets no number, and show() then returns false; the screen draws it
    // either way.
    for (int total : {1, 2}) {
        set_page_info(1, total);
        clear_page();
        TWtext1 paper = item(u"$PAGE=PT", 200, 20, u'R');
        EXPECT_EQ(show(paper, u'D'), total == 2);
        EXPECT_EQ(ink() > 0, total == 2);
        if (total == 2) { // laid out again for "Page 1 of 2" at its right edge
            // "Page 1 of 2" has 11 characters, 110 units, so the left edge is 200 - 110 = 90. The
            // text keeps the command, so it can be worked out again for another page.
            EXPECT_EQ(paper.x2, 200);
            EXPECT_EQ(paper.x1, 90);
            EXPECT_EQ(paper.text, u"$PAGE=PT");
        }
        clear_page();
        TWtext1 screen = item(u"$PAGE=PT", 200, 20, u'R');
        EXPECT_TRUE(show(screen, u'S'));
        EXPECT_GT(ink(), 0);
    }
    // A negative total leaves the earlier one, 2, in place. For a batch, page 3 of 2 gives the
    // number 0, while 2 of 2 is accepted.
    set_page_info(4, -1);
    EXPECT_EQ(total_pageS, 2);
    set_batch_info(3, 2);
    EXPECT_EQ(page_num_batcH, 0);
    EXPECT_EQ(total_pages_batcH, 2);
    set_batch_info(2, 2);
    EXPECT_EQ(page_num_batcH, 2);
}

// Finds the rightmost column with ink, or -1 on a blank page. Pixels take four bytes, and the
// first is enough to tell black text from white.
int right_ink(TRenderTest&, TBitmap& page) {
    int last = -1;
    for (int y = 0; y < page.Height(); ++y) {
        const unsigned char* row = page.ScanLine(y);
        for (int x = 0; x < page.Width(); ++x)
            if (row[x * 4] != 255 && x > last)
                last = x;
    }
    return last;
}

TEST_F(TRenderTest, NegativeXOnTheScreen) {
    int right[2] = {};
    for (int left : {0, 5}) {
        clear_page();
        TWtext1 w = item(u"WWWWWW", 0, 20);
        w.x1 = -20;
        ASSERT_TRUE(show(w, u'S', false, left));
        right[left ? 1 : 0] = right_ink(*this, page);
    }
    ASSERT_GT(right[0], 0);
    // The two drawings differ by exactly the 20 units that x1 lies below 0; the value 5 of left
    // adds nothing to the shift.
    EXPECT_EQ(right[0] - right[1], 20);
}

TEST_F(TRenderTest, LongAttachmentListsTakeTwoLinesOnTheScreen) {
    std::u16string text = u"Attach:";
    while (text.size() < 80)
        text += u'a';
    text += u';';
    while (text.size() < 150)
        text += u'b';
    for (bool attach : {true, false}) {
        clear_page();
        // "Append:" is as long as "Attach:", so only the leading word can decide whether the part
        // after the semicolon gets a second line.
        std::u16string t = text;
        if (!attach)
            t.replace(0, 7, u"Append:");
        TWtext1 w = item(t.c_str(), 0, 20);
        ASSERT_TRUE(show(w));
        EXPECT_GT(ink(0, 20, 100, 34), 0);
        EXPECT_EQ(ink(0, 36, 100, 48) > 0, attach);
    }
}

TEST_F(TRenderTest, HighlightsLinksAndRotation) {
    TWtext1 marked = item(u"XXXX", 10, 10);
    marked.highlighted = true;
    ASSERT_TRUE(show(marked));
    EXPECT_EQ(at(11, 11), (TRgb{128, 128, 128}));
    EXPECT_EQ(canvas()->Brush()->Style(), bsClear); // the look is restored
    EXPECT_EQ(canvas()->Font()->Color(), clBlack);

    TWtext1 linked = item(u"XXXX", 10, 60);
    linked.link = u"notes.txt";
    ASSERT_TRUE(show(linked));
    // Smoothed glyph edges mix with the background, so one clearly blue pixel anywhere in the item
    // is enough.
    bool blue = false;
    for (int y = 60; y < 76; ++y)
        for (int x = 10; x < 60; ++x)
            blue |= at(x, y).b > 200 && at(x, y).r < 100;
    EXPECT_TRUE(blue);
    EXPECT_EQ(canvas()->Font()->Style(), 0);

    clear_page();
    TWtext1 turned = item(u"WWWWWW", 100, 200);
    // Tenths of a degree, so a quarter turn. The ink must rise above y 200, and the strip to the
    // right, where level text would run, must stay empty.
    turned.angle = 900; // upwards from its place
    ASSERT_TRUE(show(turned));
    EXPECT_GT(ink(95, 130, 120, 200), 0);
    EXPECT_EQ(ink(120, 190, 300, 230), 0);
    EXPECT_EQ(canvas()->Font()->Orientation(), 0);
}

TEST_F(TRenderTest, PlaceholdersPrinterCommandsHiddenAndFarItems) {
    TWtext1 placeholder = item(u"_", 10, 10);
    EXPECT_TRUE(show(placeholder));
    TWtext1 printer = item(u"$PRINTER=HP", 10, 10);
    EXPECT_FALSE(show(printer));
    TWtext1 hidden = item(u"abc", 10, 10);
    hidden.shown = false;
    EXPECT_FALSE(show(hidden));
    previeW = false;
    EXPECT_TRUE(show(hidden, u'P')); // printing draws what the preview hides
    clear_page();
    // Items outside the band are refused. The one at 0 still counts for a band starting at 16 but
    // no longer at 20, and nothing may be drawn below row 20.
    TWtext1 below = item(u"abc", 10, 310);
    EXPECT_FALSE(below.ShowText(0, 300, canvas(), u'S', 0, false));
    TWtext1 above = item(u"abc", 10, 0);
    EXPECT_FALSE(above.ShowText(20, 300, canvas(), u'S', 0, false));
    EXPECT_TRUE(above.ShowText(16, 300, canvas(), u'S', 0, false));
    EXPECT_EQ(ink(0, 20, 400, 300), 0);
}

TEST_F(TRenderTest, PicturesDrawInBothPassesTextsInTheTextPass) {
    const String file = tall_picture();
    for (bool frames : {true, false}) {
        clear_page();
        TWtext1 picture;
        picture.text = (String(u"$IMAGE=H1;") + file).c_str();
        picture.shown = true;
        picture.x1 = 10;
        picture.y1 = 10;
        TWtext1 text = item(u"WWWW", 200, 10);
        // Both calls return true in both passes, so the result does not tell whether the text was
        // drawn; the ink does.
        EXPECT_TRUE(show(picture, u'S', frames));
        EXPECT_TRUE(show(text, u'S', frames));
        EXPECT_GT(ink(0, 0, 100, 300), 0);
        EXPECT_EQ(ink(200, 0, 400, 300) > 0, !frames);
    }
}

TEST_F(TRenderTest, ClassesAndFontCommands) {
    struct Case {
        const char16_t* text;
        char16_t kind;
    };
    // $PAGE and $SQUARE count as text because they put something on the line themselves. Opening
    // boxes and grids give 'B', their end 'b', and font changes 'F'.
    const Case cases[] = {{u"plain", u'T'},      {u"$PAGE=P", u'T'},    {u"$SQUARE=50", u'T'}, {u"$BOX=1", u'B'},
                          {u"$GRID=1", u'B'},    {u"$ENDBOX=", u'b'},   {u"$BOLD=T", u'F'},    {u"$COLOR=255", u'F'},
                          {u"$IMAGE=1;a", u'X'}, {u"$PRINTER=x", u'X'}, {u"$FONTS=1", u'X'}};
    for (const Case& c : cases) {
        TWtext1 w;
        w.text = c.text;
        // With a null canvas the command is only classified, as there is no font to change.
        EXPECT_EQ(w.IsCommand(static_cast<TCanvas*>(nullptr)), c.kind) << to_utf8(c.text);
    }

    TFont& font = *canvas()->Font();
    font.SetName(u"Original");
    font.SetPitch(fpFixed);
    auto run = [&](const char16_t* text) {
        TWtext1 w;
        w.text = text;
        return w.IsCommand(canvas());
    };
    run(u"$ITALIC=T");
    run(u"$BOLD=T");
    EXPECT_EQ(font.Style(), fsBold | fsItalic);
    // A second $ITALIC=T takes italic off again: T flips the style instead of setting it.
    run(u"$ITALIC=T");
    run(u"$BOLD=F");
    EXPECT_EQ(font.Style(), 0);
    run(u"$UNDERLINE=T");
    EXPECT_EQ(font.Style(), fsUnderline);
    const int size = font.Size();
    // The number is added to the current size and its fraction dropped, so +2 followed by -3 ends
    // one below the start.
    run(u"$FONT=2.7");
    EXPECT_EQ(font.Size(), size + 2);
    run(u"$FONT=-3");
    EXPECT_EQ(font.Size(), size - 1);
    run(u"$COLOR=255");
    EXPECT_EQ(font.Color(), 255u);

    const String installed = get_ok_font_name(u"dejavu sans");
    ASSERT_FALSE(installed.empty()) << "the test fonts are missing";
    // The name is matched without regard to case and stored as installed. The first change keeps
    // the old name in default_fonT; an unknown font alters nothing.
    run(u"$FONT_NAME=DEJAVU SANS");
    EXPECT_EQ(font.Name(), installed);
    EXPECT_EQ(font.Pitch(), fpDefault);
    run(u"$FONT_NAME=No Such Font");
    EXPECT_EQ(font.Name(), installed);
    EXPECT_EQ(default_fonT, u"Original");
    // DEFAULT brings back the kept name and pitch and empties default_fonT, so a second one finds
    // nothing to restore and leaves the font alone.
    run(u"$FONT_NAME=DEFAULT");
    EXPECT_EQ(font.Name(), u"Original");
    EXPECT_EQ(font.Pitch(), fpFixed);
    EXPECT_TRUE(default_fonT.IsEmpty());
    run(u"$FONT_NAME=DEFAULT");
    EXPECT_EQ(font.Name(), u"Original");
}

TEST_F(TRenderTest, WidthLimitCutsTheTextButNotBelowTenCharacters) {
    TWtext1 w = item(u"WWWWWWWWWWWWWWWWWWWW", 0, 20);
    // By the fixed metrics 50 units would hold five characters, fewer than the ten that must
    // remain. The uncut text drawn afterwards has to reach further right.
    w.max_width = 50;
    ASSERT_TRUE(show(w));
    int last = right_ink(*this, page);
    // Ten characters are left whatever their width; the fixed metrics measure 100 pixels.
    EXPECT_GT(last, 20);
    clear_page();
    TWtext1 whole = item(u"WWWWWWWWWWWWWWWWWWWW", 0, 20);
    ASSERT_TRUE(show(whole));
    EXPECT_GT(right_ink(*this, page), last);
}

} // namespace
