/*
 * Checks the way from a file name to a loaded picture: finding the file under a variant of its
 * name, loading it, telling the user what failed, and finding the lowest marked row of a bitmap.
 * The tests put small files into the fixture's work folder, call load_graphic and look at the
 * class of the result, the row count written through the pointer and the message boxes kept by the
 * UI double. Those boxes add up within a test, so a test clears them where it needs to tell one
 * load from the next.
 */
#include <fstream>
#include <memory>

#include "foundation/diag/reseller.h"
#include "tests/forms/layout_fixture.h"

namespace {

class TImagesTest : public TLayoutTest {
protected:
    void copy_file(const std::string& from, const std::string& to) {
        std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
    }
    std::string jpeg() const { return ZELVANE_TEST_DATA "/layout/sample.jpg"; }
    // Loads and reports the class of what came back ("" for null); row_count as given.
    std::u16string load(const String& file, int* row_count = nullptr, const char* context = "Testing") {
        // The caller owns the graphic that load_graphic returns, hence the unique_ptr. A null
        // row_count asks for no analysis of the picture.
        std::unique_ptr<TGraphic> g(load_graphic(file.c_str(), context, row_count));
        return g ? g->ClassName() : std::u16string();
    }
    // A bitmap whose rows are made by the function (darkness per column of a row).
    String marks_bitmap(int width, int height, const std::function<int(int, int)>& dark) {
        // Equal channels make the darkness of each pixel exactly the number asked for. The same
        // file is overwritten on each call, so a picture must be loaded before the next one is
        // made.
        write_bmp24(path("marks.bmp"), width, height, [&](int x, int y) {
            const int v = 255 - dark(x, y);
            return TRgb{v, v, v};
        });
        return upath("marks.bmp");
    }
};

TEST_F(TImagesTest, NameVariantsAreFound) {
    struct Case {
        std::vector<const char*> on_disk;
        const char* asked;
        const char* found; // null: none
    };
    // A .jpg and a .jpeg stand in for each other, and an extension typed twice is found too, but a
    // .png does not lead to a .jpg. The name found is written back into the argument; if there is
    // none, the argument keeps the name asked for.
    const Case cases[] = {
        {{"logo.jpg"}, "logo.jpg", "logo.jpg"},
        {{"logo.jpeg"}, "logo.jpg", "logo.jpeg"},
        {{"logo.jpg"}, "logo.jpeg", "logo.jpg"},
        {{"logo.jpg.jpg"}, "logo.jpg", "logo.jpg.jpg"},
        {{"logo.jpeg.jpg"}, "logo.jpg", "logo.jpeg.jpg"},
        {{"logo.bmp.bmp"}, "logo.bmp", "logo.bmp.bmp"},
        {{"logo.jpg"}, "logo.png", nullptr},
        {{"LOGO.JPG"}, "LOGO.jpg", nullptr}, // names are the file system's
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        // The folder is emptied for each case, or a variant left by an earlier one would be found.
        // The files hold just an "x", as finding them does not decode them.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directory(folder);
        for (const char* name : c.on_disk)
            std::ofstream(path(name)) << "x";
        TString file(upath(c.asked).c_str());
        EXPECT_EQ(image_exists(file), c.found != nullptr);
        if (c.found)
            EXPECT_EQ(std::u16string(file.Str_ptr()), upath(c.found));
        else
            EXPECT_EQ(std::u16string(file.Str_ptr()), upath(c.asked));
    }
}

TEST_F(TImagesTest, LoadingTellsTheUserWhatWentWrong) {
    copy_file(jpeg(), path("LOGO.JPG"));
    // The file exists, so loading gets past the search and stops at the type.
    std::ofstream(path("logo.gif")) << "GIF89a";
    copy_file(ZELVANE_TEST_DATA "/forms/broken.jpg", path("broken.jpg"));
    reseller_NAME = u"Seller Ltd";
    struct Case {
        String file;
        const char* context;
        std::u16string loaded;
        std::u16string message; // empty: no box
    };
    // A null or empty context leaves out the "(while ...)" part. The last message is given up to
    // where the decoder's own error text begins, which is why the messages are compared as
    // prefixes.
    const Case cases[] = {
        {upath("LOGO.JPG"), "x", u"TJPEGImage", u""},
        {data("sample.bmp"), nullptr, u"TBitmap", u""},
        {u"", "Displaying Main Window", u"",
         u"Graphics file:\n   Blank\ndoes not exist (while Displaying Main Window)"},
        {upath("none.bmp"), nullptr, u"", u"Graphics file:\n   " + upath("none.bmp") + u"\ndoes not exist"},
        {upath("none.bmp"), "", u"", u"Graphics file:\n   " + upath("none.bmp") + u"\ndoes not exist"},
        {upath("logo.gif"), "x", u"",
         u"The file: " + upath("logo.gif") +
             u"\n   is not a valid image type.\n   (Image files should be bitmap or JPEG)"},
        {upath("broken.jpg"), "x", u"",
         u"Cannot open graphics file:\n   " + upath("broken.jpg") + u"\n   (JPEG error: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(to_utf8(c.file));
        ui_->boxes.clear();
        std::unique_ptr<TGraphic> g(load_graphic(c.file.c_str(), c.context, nullptr));
        EXPECT_EQ(g ? g->ClassName() : std::u16string(), c.loaded);
        if (c.message.empty()) {
            EXPECT_TRUE(ui_->boxes.empty());
            continue;
        }
        ASSERT_EQ(ui_->boxes.size(), 1u);
        EXPECT_EQ(ui_->boxes[0].text.rfind(c.message, 0), 0u) << to_utf8(ui_->boxes[0].text);
    }
    // The box of the last case, broken.jpg, is still there, since the list is cleared at the start
    // of a case and not at its end.
    EXPECT_TRUE(ui_->any_text_contains(u")\nPlease check the file or contact Seller Ltd"));
    std::unique_ptr<TGraphic> none(load_graphic(nullptr, nullptr, nullptr));
    EXPECT_EQ(none, nullptr);
    EXPECT_TRUE(ui_->any_text_contains(u"Graphics file:\n   Blank\ndoes not exist"));
    // The fixture's TearDown does not put this name back, so the test does.
    reseller_NAME = MAKER_NAME;
}

TEST_F(TImagesTest, MarkedAreaOfBitmaps) {
    struct Case {
        const char* name;
        int width, height;
        std::function<int(int, int)> dark; // darkness of (x, y)
        int caller_value;
        int result;
    };
    // Marks: dark columns every 10 pixels; rows 1 to 5 hold 6 marks, rows 6 to 8 hold 4.
    const auto marks = [](int x, int y) {
        // Columns 5, 15, 25, 35, 45 and 55 are dark, which makes six marks; the limit of 40 below
        // leaves four.
        if (y < 5)
            return x % 10 == 5 && x < 60 ? 200 : 0;
        if (y < 8)
            return x % 10 == 5 && x < 40 ? 200 : 0;
        return 0;
    };
    // Rows count from 1, and the result is the lowest row whose marks exceed half of the best
    // row's. With a best of 6, the rows with 4 marks still pass and row 8 is the last of them. If
    // no row reaches six marks, the caller's value is left as it was.
    const Case cases[] = {
        {"blank white keeps the caller's value", 60, 10, [](int, int) { return 0; }, 77, 77},
        {"best 6, threshold 3: the lowest row with 4 marks", 60, 10, marks, 0, 8},
        {"five marks are too few", 60, 4, [](int x, int) { return x % 10 == 5 && x < 50 ? 200 : 0; }, 9, 9},
        {"contrast of 64 is no contrast", 60, 3, [](int x, int) { return x % 10 == 5 ? 64 : 0; }, 9, 9},
        {"contrast of 65 is", 60, 3, [](int x, int) { return x % 10 == 5 ? 65 : 0; }, 9, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const String file = marks_bitmap(c.width, c.height, c.dark);
        int rows = c.caller_value;
        EXPECT_EQ(load(file, &rows), u"TBitmap");
        EXPECT_EQ(rows, c.result);
    }
}

TEST_F(TImagesTest, MarksCountOnlyPastTheMinimumGap) {
    // 150 pixels wide: the gap is 3.
    struct Case {
        std::vector<int> starts; // columns where a dark run of one pixel starts
        int marks;
    };
    // A dark run counts when it starts more than 3 columns after the one before: 13 - 10 = 3 is
    // too near, 14 - 10 = 4 is enough. The second list reaches six only because both of its first
    // runs count.
    const Case cases[] = {
        {{10, 13, 30, 40, 50, 60, 70}, 6}, // 10 and 13 count once
        {{10, 14, 30, 40, 50, 60}, 6},     // 10 and 14 twice
        {{2, 30, 40, 50, 60, 70}, 5},      // column 2 never counts
        {{3, 30, 40, 50, 60, 70}, 6},
    };
    for (const Case& c : cases) {
        // Only row 1 holds marks: it is the result when they are 6 or more, else the caller's
        // value stays.
        const String file = marks_bitmap(150, 3, [&](int x, int y) {
            if (y > 0)
                return 0;
            for (int s : c.starts)
                if (x == s)
                    return 255;
            return 0;
        });
        int rows = -1;
        load(file, &rows);
        EXPECT_EQ(rows, c.marks >= 6 ? 1 : -1) << c.starts[0] << "," << c.starts[1];
    }
}

TEST_F(TImagesTest, AnalysisOnlyForTwentyFourBitBitmaps) {
    int rows = 5;
    EXPECT_EQ(load(data("sample.jpg"), &rows), u"TJPEGImage");
    EXPECT_EQ(rows, 0);
    // Set again so that the 0 expected below must come from the second load. A picture that cannot
    // be analysed gives 0, unlike a blank one, which keeps the caller's value.
    rows = 5;
    EXPECT_EQ(load(u16(ZELVANE_TEST_DATA "/forms/strip8.bmp"), &rows), u"TBitmap");
    EXPECT_EQ(rows, 0);
    EXPECT_TRUE(ui_->any_text_contains(u"Cannot analyze BMP image: "));
    EXPECT_TRUE(ui_->any_text_contains(u"\nMake sure it is a 24-bit image"));
    ui_->boxes.clear();
    EXPECT_EQ(load(u16(ZELVANE_TEST_DATA "/forms/strip8.bmp"), nullptr), u"TBitmap");
    EXPECT_TRUE(ui_->boxes.empty());
}

TEST_F(TImagesTest, DarknessAndImageCommands) {
    EXPECT_EQ(darkness({255, 255, 255}), 0);
    EXPECT_EQ(darkness({0, 0, 0}), 255);
    EXPECT_EQ(darkness({255, 0, 255}), 255);
    // Darkness is 255 less the smallest channel: 255 - 100 = 155.
    EXPECT_EQ(darkness({200, 100, 250}), 155);
    struct Case {
        float scale;
        char mode;
        const char16_t* text;
    };
    // A positive scale is written as its reciprocal, 1 / 2.0 = 0.500, and the mode letter is left
    // out. A negative one is written as its size after the mode letter.
    const Case cases[] = {
        {2.0f, 'H', u"x$IMAGE=0.500;pic.bmp"},
        {0.25f, 'H', u"x$IMAGE=4.000;pic.bmp"},
        {-2.0f, 'H', u"x$IMAGE=H2.000;pic.bmp"},
        {-1.5f, 'h', u"x$IMAGE=h1.500;pic.bmp"},
    };
    // The scale is written with three decimals whatever this setting says, and the setting must be
    // the same afterwards.
    DECIMALS = 1;
    for (const Case& c : cases) {
        // The text starts with an "x" to show that the command is appended and does not replace
        // it.
        TString out(u"x");
        image_command(out, c.scale, TString(u"pic.bmp"), c.mode);
        EXPECT_EQ(out, c.text);
    }
    EXPECT_EQ(DECIMALS, 1);
}

} // namespace
