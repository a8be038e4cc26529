/*
 * Draws one list of layout items three times: on a form that is saved as a PNG, through a printer
 * into a PDF, and on a bitmap that a second form shows so that it can be saved too. SetUp gives
 * the measuring canvas its font, build_page fills the list and create lays it out; after that the
 * same items go to draw_page, with S for the screen and P for paper. The printer resolution sits
 * in the globals prt_xunitS and prt_yunitS, so it has to be set, and the boxes reset, before each
 * drawing on paper.
 */
#include <fstream>
#include <sstream>

#include "platform/vcl/tprinter.h"
#include "platform/vcl/tshapes.h"
#include "platform/vcl/vcl_testing.h"
#include "tests/forms/layout_fixture.h"

namespace {

class TSamplePageTest : public TLayoutTest {
protected:
    void SetUp() override {
        TLayoutTest::SetUp();
        use_real_layout_metrics();
        measure.Font()->SetName(u"DejaVu Sans");
        // 12 points at 96 pixels per inch: a size that grows and shrinks back exactly.
        measure.Font()->SetHeight(-16);
        // Comes after the font is set, so that the sizes taken from this canvas belong to the font
        // the page is drawn with.
        init_sizes(&measure);
    }
    void add(const char16_t* text, int x, int y, char16_t align = u'L', char16_t kind = u' ') {
        add_item(items, new TWtext1(text, x, y, global_DCP, align, 0, 0, kind));
    }
    // One page of everything the layout draws.
    void build_page() {
        const String bmp = data("sample.bmp"), jpg = data("sample.jpg");
        // The commands stand on the title's own line, at 0 and 1 to its left, and those that undo
        // them at 790 and 791 to its right. In reading order they take effect just before the
        // title and end just after it.
        add(u"$FONT=6", 0, 20);
        add(u"$BOLD=T", 1, 20);
        add(u"Zelvane layout sample", 400, 20, u'C');
        add(u"$FONT=-6", 790, 20);
        add(u"$BOLD=F", 791, 20);
        add(u"Left aligned at 40", 40, 70);
        add(u"Centred at 400", 400, 70, u'C');
        add(u"Right aligned at 760", 760, 70, u'R');
        add_item(items, new TWtext1(u"Highlighted item", 40, 110, global_DCP, u'L', 0, 0, u' '));
        // The flag goes to the item appended last, so nothing may be added between these two
        // lines.
        items.Last().highlighted = true;
        add_item(items, new TWtext1(u"Linked item: notes.txt", 300, 110, global_DCP, u'L', 0, 0, u' '));
        items.Last().link = u"notes.txt";
        add(u"$SQUARE=100", 40, 150);
        add(u"Check box", 60, 150);
        add((u"$IMAGE=1;" + bmp).c_str(), 40, 190);
        add((u"$IMAGE=H1;" + jpg).c_str(), 160, 190);
        add(u"$POSTNET=xxAbAAbAbbAAbAbbAAbbA", 340, 210);
        add_item(items, new TWtext1(u"Rotated text", 770, 330, global_DCP, u'L', 0, 0, u' '));
        items.Last().angle = 900;

        add(u"$BOX=2,8388608,0,15790320", 40, 330, u'L', u'(');
        add(u"A filled box around", 40, 330);
        add(u"two lines of text", 40, 350);
        add(u"$ENDBOX=", 0, 0, u'L', u')');

        // Boxes share no line with another box: the page is drawn in reading order.
        add(u"$GRID=1,0,0,13434828,[1,1,2,3],(2:1),(3:2;1;1)", 40, 400, u'L', u'(');
        add(u"Grid with sizes", 40, 400);
        add(u"b", 240, 400);
        add(u"c", 330, 400);
        add(u"d", 40, 425);
        add(u"e", 240, 425);
        add(u"filled cell", 330, 425);
        add(u"$ENDBOX=", 0, 0, u'L', u')');

        add(u"$GRID=1,128,0,16777215", 40, 480, u'L', u'(');
        const char16_t* cells[] = {u"Counted", u"grid", u"of", u"three", u"by", u"two"};
        // Three cells to a row: for i = 4 the column is 4 % 3 = 1 and the row 4 / 3 = 1, which
        // puts "by" at x = 170, one line below the first row.
        for (int i = 0; i < 6; ++i)
            add(cells[i], 60 + (i % 3) * 110, 480 + (i / 3) * LINE_HEIGHT);
        add(u"$ENDBOX=", 0, 0, u'L', u')');

        add(u"$PAGE=PT", 760, 600, u'R');
        create(items, false);
    }
    std::string png_path() const { return "layout_sample_page.png"; }
    TListR<TWtext1> items{"sample page"};
};

TEST_F(TSamplePageTest, OnePageOnTheScreenAndOnPaper) {
    set_page_info(1, 2);
    build_page();
    auto* form = create_form<TTestDialog>(nullptr);
    form->SetColor(clWhite);
    form->SetClientWidth(800);
    form->SetClientHeight(640);
    int paints = 0;
    form->OnPaint = [&](TObject*) {
        ++paints;
        TCanvas* canvas = form->Canvas();
        // A form can be painted more than once, so each paint sets the font and brush again and
        // does not depend on what the last one left in the canvas. The height equals that of the
        // measuring canvas, or the text would not fit the places worked out for it.
        canvas->Font()->SetName(u"DejaVu Sans");
        canvas->Font()->SetHeight(-16);
        canvas->Font()->SetColor(clBlack);
        canvas->Font()->SetStyle(0);
        canvas->Brush()->SetStyle(bsClear);
        draw_page(items, canvas, u'S');
    };
    form->Show();
    ASSERT_TRUE(grab_to_png(form, png_path()));
    EXPECT_GT(paints, 0);
    EXPECT_TRUE(ui_->boxes.empty()) << to_utf8(ui_->boxes.empty() ? u"" : ui_->boxes[0].text);

    // The same page on paper, at 300 pixels per inch.
    prt_xunitS = prt_yunitS = 300;
    reset_boxes();
    TPrinter printer;
    printer.Canvas()->Font()->SetName(u"DejaVu Sans");
    printer.Canvas()->Font()->SetHeight(-16); // 12 points
    printer.Setup(u"layout_sample_page.pdf", 300);
    ASSERT_TRUE(printer.BeginDoc());
    printer.Canvas()->Brush()->SetStyle(bsClear);
    draw_page(items, printer.Canvas(), u'P');
    ASSERT_TRUE(printer.EndDoc());
    std::ifstream in("layout_sample_page.pdf", std::ios::binary);
    std::stringstream pdf;
    pdf << in.rdbuf();
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // that the file begins with the PDF signature.
    EXPECT_EQ(pdf.str().rfind("%PDF-", 0), 0u);
    EXPECT_NE(pdf.str().find("/Count 1"), std::string::npos);
    EXPECT_TRUE(ui_->boxes.empty());

    // What the printer's steps put on paper, at 150 pixels per inch, for a person to compare.
    prt_xunitS = prt_yunitS = 150;
    reset_boxes();
    TBitmap paper;
    paper.SetSize(1200, 960);
    paper.Canvas()->Font()->SetName(u"DejaVu Sans");
    // The resolution comes before the size, because a size in points becomes pixels through it: 12
    // * 150 / 72 = 25.
    paper.Canvas()->Font()->SetPixelsPerInch(150);
    paper.Canvas()->Font()->SetSize(12);
    paper.Canvas()->Brush()->SetStyle(bsClear);
    draw_page(items, paper.Canvas(), u'P');
    // The bitmap is put on a form because grab_to_png takes its picture from a form.
    auto* sheet = create_form<TTestDialog>(nullptr);
    sheet->SetClientWidth(1200);
    sheet->SetClientHeight(960);
    auto* image = new TImage(sheet);
    image->SetParent(sheet);
    image->SetBounds(0, 0, 1200, 960);
    image->Picture()->Bitmap()->Assign(paper);
    sheet->Show();
    ASSERT_TRUE(grab_to_png(sheet, "layout_sample_paper.png"));
}

} // namespace
