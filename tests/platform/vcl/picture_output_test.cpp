/*
 * Checks what drawing leaves behind, in bitmaps and in PDF files. The bitmap tests draw or decode
 * a picture and compare single pixels through pixel(). The printer tests follow a document from
 * Setup through BeginDoc, drawing and NewPage to EndDoc or Abort, and then look at the file on
 * disk. Each of them works in a folder of its own, which the fixture makes before the test and
 * removes after it.
 */
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "platform/vcl/tgraphics.h"
#include "platform/vcl/tprinter.h"
#include "tests/platform/vcl/vcl_fixture.h"
#include "tests/support/work_folder.h"

namespace {

using TPictureOutputTest = TVclTest;

// Needs a bitmap with four bytes a pixel, as SetSize and a JPEG's Assign give, and coordinates
// inside it. The bytes lie as blue, green, red, so they are handed over in reverse: for x = 3 red
// is row[14] and blue row[12].
TColor pixel(TBitmap& bitmap, int x, int y) {
    const unsigned char* row = bitmap.ScanLine(y);
    return rgb_color(row[x * 4 + 2], row[x * 4 + 1], row[x * 4]);
}

TEST_F(TPictureOutputTest, PicturesAreStretchedUnderTheCopyMode) {
    const TColor src = 0x00F0C030, dst = 0x00336699;
    struct Case {
        int mode;
        TColor expected;
    };
    // The results are worked out bit by bit: src & dst is 0x304010 and src ^ dst is 0xC3A6A9. The
    // mask 0xFFFFFF drops the top byte, which ~ would otherwise fill with ones and which pixel()
    // never returns.
    const Case cases[] = {
        {cmSrcCopy, src},
        {cmSrcAnd, src & dst},
        {cmSrcPaint, src | dst},
        {cmSrcInvert, src ^ dst},
        {cmNotSrcCopy, ~src & 0xFFFFFF},
        {cmSrcErase, src & ~dst & 0xFFFFFF},
        {cmNotSrcErase, ~(src | dst) & 0xFFFFFF},
        {cmMergePaint, (~src | dst) & 0xFFFFFF},
        {cmDstInvert, ~dst & 0xFFFFFF},
        {cmBlackness, 0},
        {cmWhiteness, 0xFFFFFF},
        {cmMergeCopy, src}, // mixes in the brush: drawn as a plain copy
    };
    TBitmap picture;
    picture.SetSize(2, 2);
    picture.Canvas()->Brush()->SetColor(src);
    picture.Canvas()->FillRect(TRect{0, 0, 2, 2});
    for (const Case& c : cases) {
        // A new target for each mode, so that neither the pixels nor the copy mode of the last
        // case carry over.
        TBitmap target;
        target.SetSize(8, 8);
        target.Canvas()->Brush()->SetColor(dst);
        target.Canvas()->FillRect(TRect{0, 0, 8, 8});
        target.Canvas()->SetCopyMode(c.mode);
        // The 2 by 2 picture is stretched to the 4 by 4 pixels from 2 to 5. Pixel (3, 3) lies
        // inside and (0, 0) outside; as the picture has one colour, smoothing cannot alter the
        // result.
        target.Canvas()->StretchDraw(TRect{2, 2, 6, 6}, &picture);
        EXPECT_EQ(pixel(target, 3, 3), c.expected) << std::hex << c.mode;
        EXPECT_EQ(pixel(target, 0, 0), dst) << "outside the rectangle";
        EXPECT_EQ(target.Canvas()->CopyMode(), c.mode);
    }
}

TEST_F(TPictureOutputTest, JpegPicturesTakeTheDefaultDecoding) {
    const String file = from_utf8(ZELVANE_TEST_DATA "/layout/sample.jpg");
    TJPEGImage quality;
    // An image takes over the defaults when it is constructed, so only the one declared between
    // these two assignments decodes for speed. The second assignment puts the global default back
    // for whatever is built later.
    JPEGDefaults.Performance = jpBestSpeed;
    TJPEGImage speed;
    JPEGDefaults.Performance = jpBestQuality;
    EXPECT_EQ(quality.Performance(), jpBestQuality);
    EXPECT_EQ(speed.Performance(), jpBestSpeed);
    quality.LoadFromFile(file);
    speed.LoadFromFile(file);
    ASSERT_EQ(speed.Width(), quality.Width());
    ASSERT_EQ(speed.Height(), quality.Height());
    TBitmap a, b;
    a.Assign(quality);
    b.Assign(speed);
    int differ = 0, far = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x) {
            const TColor p = pixel(a, x, y), q = pixel(b, x, y);
            differ += p != q;
            // Counts colour channels, not pixels, so one pixel can add up to three. The casts to
            // int let a difference be negative before std::abs takes it.
            for (int shift : {0, 8, 16})
                far += std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((q >> shift) & 0xFF)) > 40;
        }
    EXPECT_GT(differ, 0); // two decodings ...
    EXPECT_LT(far, 60);   // ... of one picture
}

class TPrinterTest : public TPictureOutputTest {
protected:
    void SetUp() override {
        // The base fixture is set up first and torn down last, so the folder exists only while the
        // toolkit fixture does.
        TPictureOutputTest::SetUp();
        folder = make_work_folder("printer").string() + "/";
    }
    void TearDown() override {
        std::filesystem::remove_all(folder);
        TPictureOutputTest::TearDown();
    }
    // Reads bytes unchanged, as a PDF needs; a file that cannot be opened gives an empty string.
    static std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string folder;
};

TEST_F(TPrinterTest, PagesGoIntoAPdfAtThePrintersResolution) {
    TPrinter printer;
    printer.Canvas()->Font()->SetSize(10);
    // At 300 dots an inch, 2.0 by 1.0 inches make the 600 by 300 pixels checked below. The font
    // keeps its 10 points, and its height becomes 10 * 300 / 72 = 41.7, rounded to 42 and negative
    // as for a character height.
    printer.Setup(from_utf8(folder + "out.pdf"), 300, 2.0, 1.0);
    ASSERT_TRUE(printer.BeginDoc());
    EXPECT_TRUE(printer.Printing());
    EXPECT_EQ(printer.PageWidth(), 600);
    EXPECT_EQ(printer.PageHeight(), 300);
    EXPECT_EQ(printer.Canvas()->Font()->PixelsPerInch(), 300);
    EXPECT_EQ(printer.Canvas()->Font()->Size(), 10);
    EXPECT_EQ(printer.Canvas()->Font()->Height(), -42);
    EXPECT_TRUE(printer.Canvas()->CanDraw());
    printer.Canvas()->Rectangle(10, 10, 300, 200);
    printer.Canvas()->TextOut(20, 20, u"first page");
    EXPECT_FALSE(std::filesystem::exists(folder + "out.pdf")); // only a finished document appears
    printer.NewPage();
    EXPECT_EQ(printer.PageNumber(), 2);
    printer.Canvas()->TextOut(20, 20, u"second page");
    ASSERT_TRUE(printer.EndDoc());
    EXPECT_FALSE(printer.Printing());
    EXPECT_FALSE(printer.Canvas()->CanDraw());
    const std::string pdf = read(folder + "out.pdf");
    EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u);
    EXPECT_NE(pdf.find("/Count 2"), std::string::npos);
    // 2 by 1 inches in points
    EXPECT_NE(pdf.find("/MediaBox [0 0 144.000000 72.000000]"), std::string::npos);
    EXPECT_EQ(std::filesystem::directory_iterator(folder)->path().filename(), "out.pdf"); // no leftovers
}

TEST_F(TPrinterTest, AFailedOrAbortedDocumentLeavesThePreviousFile) {
    TPrinter printer;
    // The folder "missing" is never made, so the document cannot be started; EndDoc then has
    // nothing to finish and returns false too.
    printer.Setup(from_utf8(folder + "missing/out.pdf"), 300);
    EXPECT_FALSE(printer.BeginDoc());
    EXPECT_NE(printer.Error().find(u"missing/out.pdf"), String::npos);
    EXPECT_FALSE(printer.EndDoc());

    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // printer is pointed at the file.
    std::ofstream(folder + "old.pdf") << "previous";
    printer.Setup(from_utf8(folder + "old.pdf"), 300);
    ASSERT_TRUE(printer.BeginDoc());
    printer.Canvas()->TextOut(20, 20, u"dropped");
    printer.Abort();
    EXPECT_EQ(read(folder + "old.pdf"), "previous");
    // One entry means old.pdf alone: the aborted document left no partial file beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
}

} // namespace
