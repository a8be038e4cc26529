/*
 * Pins down text measuring, line fitting, wrapped heights, printer coordinates and the drawing pen
 * with fixed metrics, so that expected pixel values are plain multiples of 7 per character and 15
 * per line. The fit tests share the canvas and the members w and h: fit() clears the two sizes and
 * calls fit_text, and expect_fit() compares the result and both sizes with one table row. The
 * layout measures are globals that init_sizes overwrites, so the fixture puts them back after each
 * test.
 */
#include "tests/forms/forms_fixture.h"

#include "forms/metrics/stylus.h"
#include "forms/metrics/text_measure.h"
#include "platform/vcl/tgraphics.h"

namespace {

// A text fitted to a width: how many characters make the first line, and its size.
struct TFitCase {
    const char16_t* text;
    int width;
    bool mail;
    int result;
    int width_out;
    // One line of 15, unless a row gives its own height; rows where nothing gets measured expect
    // 0.
    int height_out = 15;
};

// Every character 7 pixels wide, every line 15 high (the fixture's fixed metrics).
class TMetricsTest : public TFormsTest {
protected:
    void TearDown() override {
        // Fixed numbers, not saved ones: a test may leave these globals at whatever init_sizes
        // worked out, and the next test must not inherit that.
        CHAR_W = 12;
        LINE_HEIGHT = 14;
        FONT_HEIGHT = 12;
        OBJ_GAP = 3;
        SCROLL_WIDTH = 24;
        XUNITS = YUNITS = 100;
        TFormsTest::TearDown();
    }
    int fit(const char16_t* text, int width, bool mail = false) {
        // No measurement gives -1, so a size that fit_text leaves unwritten shows up as a mismatch
        // instead of passing on an old value.
        w = h = -1;
        return fit_text(w, h, text, width, &canvas, false, mail);
    }
    void expect_fit(const TFitCase& c) {
        EXPECT_EQ(fit(c.text, c.width, c.mail), c.result) << to_utf8(c.text);
        EXPECT_EQ(w, c.width_out) << to_utf8(c.text);
        EXPECT_EQ(h, c.height_out) << to_utf8(c.text);
    }
    TCanvas canvas;
    int w = 0;
    int h = 0;
};

TEST_F(TMetricsTest, TextSizeMeasuresPiecesAndPrefixes) {
    // The widest piece counts, "longer" with 6 x 7 = 42, and the three lines add up to 3 x 15 =
    // 45.
    EXPECT_EQ(text_size(u"ab\nlonger\nc", &canvas, 0), (TSize{42, 45}));
    // A last argument of 3 measures just the first three characters, 3 x 7 = 21; 0 stands for the
    // whole text.
    EXPECT_EQ(text_size(u"abcdef", &canvas, 3), (TSize{21, 15}));
    // An empty text still takes the room of one character.
    EXPECT_EQ(text_size(u"", &canvas, 0), (TSize{7, 15}));
    EXPECT_EQ(text_width(u"abcd", &canvas), 28);
    // Without a canvas nothing can be measured: the caller gets BUTTON_BORDER and the mistake is
    // reported in a box.
    EXPECT_EQ(text_size(u"x", nullptr, 0), BUTTON_BORDER);
    EXPECT_TRUE(ui_->any_text_contains(u"Invalid control at: text_size ptr=null"));
}

TEST_F(TMetricsTest, InitSizesFollowsTheFont) {
    // A negative height gives its magnitude, 16, as FONT_HEIGHT, while the positive 20 further
    // down gives 10. The bold style is set to show that init_sizes leaves the style alone.
    canvas.Font()->SetHeight(-16);
    canvas.Font()->SetStyle(fsBold);
    init_sizes(&canvas);
    EXPECT_EQ(CHAR_W, 7);
    EXPECT_EQ(LINE_HEIGHT, 15);
    EXPECT_EQ(FONT_HEIGHT, 16);
    EXPECT_EQ(OBJ_GAP, 2);
    EXPECT_EQ(SCROLL_WIDTH, 14);
    EXPECT_EQ(XUNITS, canvas.Font()->PixelsPerInch());
    EXPECT_EQ(canvas.Font()->Style(), fsBold);
    canvas.Font()->SetHeight(20);
    init_sizes(&canvas);
    EXPECT_EQ(FONT_HEIGHT, 10);
    int cw = 0, ch = 0;
    get_char_size(cw, ch, &canvas);
    EXPECT_EQ(cw, 7);
    EXPECT_EQ(ch, 15);
}

TEST_F(TMetricsTest, FitTextBreaksAfterTheLastFittingWord) {
    using Case = TFitCase;
    // Grows by three characters until it reaches 200, so it ends at 201, well past the 80 at which
    // mail lines are cut.
    const String mail_line = [] {
        String s;
        while (s.size() < 200)
            s += u"ab ";
        return s;
    }();
    // Widths follow from the results: 7 characters are 49 pixels, 80 are 560. The Subject row
    // shows that such a line is held neither to 80 characters nor to the width of 10: its 86
    // characters, 602 pixels, run up to the LF.
    const Case cases[] = {
        {u"one two three", 7 * 8, false, 7, 49},    // "one two" fits, "one two three" does not
        {u"one two\nthree four", -1, false, 7, 49}, // unlimited: up to the LF
        {u"one two three", -1, false, 13, 91},
        {u"abcdefghij", 7 * 4, false, 4, 28},      // a word too wide is split where it fits
        {u"one two", 0, false, 7, 49},             // width 0: the whole text
        {mail_line.c_str(), 10000, true, 80, 560}, // mail lines stop at 80 characters
        {u"Subject: a b c d e f g h i j k l m n o p q r s t u v w x y z a b c d e f g h i j k l m\nnext", 10, true, 86,
         602},
    };
    for (const Case& c : cases)
        expect_fit(c);
    EXPECT_LE(fit(mail_line.c_str(), 10000, true), 80);
    EXPECT_EQ(fit(u"", 50), 0);
    EXPECT_EQ(w, 7);
    // A marker to show that the call without a canvas returns 0 and leaves the width as it was.
    w = -5;
    EXPECT_EQ(fit_text(w, h, u"abc", 10, nullptr, false, false), 0);
    EXPECT_EQ(w, -5);
}

TEST_F(TMetricsTest, FitTextLeavesTheCallersTextAndWarnsOnASplitWord) {
    const char16_t text[] = u"abcdefgh rest";
    // Copied before the call, so that a write into the caller's array while the word is being
    // split would be noticed.
    const String before(text);
    EXPECT_EQ(fit_text(w, h, text, 7 * 6, &canvas, true, false), 6);
    EXPECT_EQ(String(text), before);
    ASSERT_FALSE(ui_->boxes.empty());
    // The width in the warning is converted from pixels: 42 at 100 units an inch is 0.42.
    EXPECT_TRUE(ui_->any_text_contains(u"First word of:\nabcdefgh rest\ndoes not fit in width of 0.42 inches\n"
                                       u"(It will be split onto two lines)"));
}

// Blanks, line ends, mail's own breaks and limits, and a width below one character.
TEST_F(TMetricsTest, FitTextOddTexts) {
    using Case = TFitCase;
    // A width that equals the text's is enough: "ab cd" needs 5 x 7 = 35 and fits in 35. A
    // trailing blank that no longer fits is left out, as in "one two " with 7 of its 8 characters.
    // When not one character fits the result is 0, yet the size is still that of one character. In
    // mail mode the link href="x"> gives 8, the characters before the '>'.
    const Case cases[] = {
        {u"   ", 50, false, 3, 21, 15},
        {u"  ab cd", 21, false, 1, 0, 0}, // leading blanks: nothing measured before the cut
        {u"  abcdef", 21, false, 1, 0, 0},
        {u"abc", 3, false, 0, 7, 15}, // not one character fits
        {u"a", 3, false, 0, 7, 15},
        {u"ab cd\n", 35, false, 5, 35, 15},
        {u"ab\n", 7, false, 1, 7, 15},
        {u"ab\ncd", 7, false, 1, 7, 15},
        {u"ab  cd ef", 42, false, 6, 42, 15},
        {u"one two", 49, false, 7, 49, 15},
        {u"one two ", 49, false, 7, 49, 15},
        {u"x\n", -1, false, 1, 7, 15},
        {u"ab cd", -1, true, 5, 35, 15},
        {u"ab cd", 0, true, 5, 35, 15},
        {u"<ab>cd ef", 21, true, 9, 63, 15}, // mail lines are cut by count, not width
        {u"<<>>", 50, true, 4, 28, 15},
        {u"a<b", 7, true, 3, 21, 15},
        {u"href=\"x\">rest of it", 10, true, 8, 56, 15}, // a link's text runs to its '>'
        {u"href=\"xyzzy no end", 10, true, 18, 126, 15}, // no '>': unlimited
        {u"href=>", 5, true, 6, 42, 15},
        {u"hrefx", 5, true, 5, 35, 15},
        {u"HTTP://a.b/c d", 7, true, 14, 98, 15},
        {u"Attach: file one", 7, true, 16, 112, 15},
    };
    for (const Case& c : cases)
        expect_fit(c);

    // The warning comes at every shorter try of a split first word.
    struct Split {
        int width;
        int result;
        int width_out;
        size_t warnings;
    };
    // The first word has 8 characters, and the boxes number 8 less the result: 2 when 6 characters
    // fit, 7 when one does, 8 when none does.
    for (const Split c : {Split{42, 6, 42, 2}, Split{7, 1, 7, 7}, Split{3, 0, 7, 8}}) {
        // Emptied for each width, or the count would include the boxes of the width before.
        ui_->boxes.clear();
        EXPECT_EQ(fit_text(w, h, u"abcdefgh rest", c.width, &canvas, true, false), c.result) << c.width;
        EXPECT_EQ(w, c.width_out) << c.width;
        EXPECT_EQ(ui_->boxes.size(), c.warnings) << c.width;
    }
    ui_->boxes.clear();
}

TEST_F(TMetricsTest, TextHeightAddsTheWrappedLines) {
    // An empty text gives a height of 1, not 0 and not a full line.
    EXPECT_EQ(text_height(u"", 100, &canvas, false, bsNone), 1);
    EXPECT_EQ(text_height(u"one two three", 7 * 8, &canvas, false, bsNone), 30);
    // 58 pixels still hold 8 characters, so the text wraps into two lines as above; the border
    // adds 2 to their 30.
    EXPECT_EQ(text_height(u"one two three", 7 * 8 + 2, &canvas, false, bsSingle), 32);
    EXPECT_EQ(text_height(u"a\nb\nc", 100, &canvas, false, bsNone), 45);
    // A width below one character gives 0 even with a border.
    EXPECT_EQ(text_height(u"abc", 6, &canvas, false, bsSingle), 0);
}

TEST_F(TMetricsTest, PrinterCoordinatesAndButtons) {
    int x = 0, y = 0;
    prt_xunitS = 300;
    printer_coord(x, y, 110, 20, 10);
    // Put back at once, because this global is not among those TearDown restores. The expected x
    // is (110 - 10) x 300 / 100 = 300, while y passes through unchanged.
    prt_xunitS = 100;
    EXPECT_EQ(x, 300);
    EXPECT_EQ(y, 20);
    // 100 characters would be 700 wide but are held to 285; the single "A" of 7 is raised to 15.
    // The border's 15 comes on top of both.
    const String long_caption(100, u'W');
    EXPECT_EQ(button_size(long_caption, &canvas).cx, 285 + 15);
    EXPECT_EQ(button_size(u"A", &canvas).cx, 15 + 15);
}

TEST_F(TMetricsTest, StylusReturnsToTheMarginAfterEachBreak) {
    TBitmap bitmap;
    bitmap.SetWidth(200);
    bitmap.SetHeight(100);
    TCanvas* c = bitmap.Canvas();
    // Set before the pen is built, since this is the height SetDefFont must bring back at the end.
    c->Font()->SetHeight(-11);
    TStylus pen(c, 5);
    pen.MoveTo(30, 10);
    pen.TextOutW(u"first\nsecond");
    // The LF moves the pen from x 30 to the margin of 5 and down from 10 to 25; "second" then adds
    // 6 x 7.
    EXPECT_EQ(pen.X(), 5 + 6 * 7);
    EXPECT_EQ(pen.Y(), 25);
    // Each LF moves down a line even with no text between: 25 + 2 x 15 = 55.
    pen.TextOutW(u"\n\nab", -1);
    EXPECT_EQ(pen.X(), 5 + 14);
    EXPECT_EQ(pen.Y(), 55);
    // A position given with the text is taken as it is, with no margin added: two characters from
    // x 0 end at 14.
    pen.TextOutW(0, 0, u"abcdef", 2);
    EXPECT_EQ(pen.X(), 14);
    TFont big;
    big.SetHeight(-30);
    pen.SetFont(big);
    EXPECT_EQ(c->Font()->Height(), -30);
    pen.SetDefFont();
    EXPECT_EQ(c->Font()->Height(), -11);
}

} // namespace
