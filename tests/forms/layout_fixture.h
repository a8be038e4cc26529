#pragma once

// Tests of the positioned-text layout: texts measure 10 pixels a character and 14 a line,
// the layout measures match, items are measured on a canvas of their own, and every piece
// of module state a test may change goes back to its default afterwards. Pictures are drawn
// on a white offscreen bitmap whose pixels the tests read.

#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

#include "forms/images/image_loading.h"
#include "forms/layout/layout_boxes.h"
#include "forms/layout/layout_render.h"
#include "forms/layout/wtext1.h"
#include "forms/layout/wtextm.h"
#include "forms/metrics/text_measure.h"
#include "foundation/sort/distribution_sort.h"
#include "foundation/text/number_text.h"
#include "platform/vcl/tgraphics.h"
#include "tests/forms/forms_fixture.h"
#include "tests/support/work_folder.h"

struct TRgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const TRgb&) const = default;
};

// Writes a 24-bit bitmap file, rows stored bottom-up with their padding, as the format has it.
inline void write_bmp24(const std::string& path, int width, int height, const std::function<TRgb(int, int)>& pixel) {
    const int row_bytes = (width * 3 + 3) / 4 * 4;
    const int data = row_bytes * height;
    std::string out(54 + static_cast<size_t>(data), '\0');
    auto put32 = [&](int at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out[static_cast<size_t>(at + i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    out[0] = 'B';
    out[1] = 'M';
    put32(2, static_cast<uint32_t>(out.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(width));
    put32(22, static_cast<uint32_t>(height));
    out[26] = 1;
    out[28] = 24;
    put32(34, static_cast<uint32_t>(data));
    for (int y = 0; y < height; ++y) {
        const size_t row = 54 + static_cast<size_t>(row_bytes) * static_cast<size_t>(height - 1 - y);
        for (int x = 0; x < width; ++x) {
            const TRgb c = pixel(x, y);
            out[row + static_cast<size_t>(x) * 3] = static_cast<char>(c.b);
            out[row + static_cast<size_t>(x) * 3 + 1] = static_cast<char>(c.g);
            out[row + static_cast<size_t>(x) * 3 + 2] = static_cast<char>(c.r);
        }
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(out.data(), 1, out.size(), f);
    std::fclose(f);
}

inline std::u16string u16(const std::string& s) { return utf16_of(s); }

class TLayoutTest : public TFormsTest {
protected:
    void SetUp() override {
        TFormsTest::SetUp();
        fixed_ = std::make_unique<TScopedFixedMetrics>(10, 14);
        CHAR_W = 10;
        LINE_HEIGHT = 14;
        OBJ_GAP = 3;
        measure.Font()->SetHeight(-14);
        global_DCP = &measure;
        prepare_sort(1000);
        page.SetSize(400, 300);
        page.Canvas()->Font()->SetHeight(-14);
        page.Canvas()->Font()->SetColor(clBlack);
        page.Canvas()->Brush()->SetStyle(bsClear);
        clear_page();
        folder = make_work_folder("layout").string() + "/";
    }
    void TearDown() override {
        std::filesystem::remove_all(folder);
        // The measure is this fixture's own: nothing may draw with it once the fixture is gone.
        global_DCP = nullptr;
        fixed_.reset();
        TFormsTest::TearDown();
    }

    // For pictures a person looks at: texts measured as the real font draws them.
    void use_real_layout_metrics() {
        fixed_.reset();
        use_real_metrics();
    }

    void clear_page() {
        TBrushStyle style = page.Canvas()->Brush()->Style();
        page.Canvas()->Brush()->SetColor(clWhite);
        page.Canvas()->Brush()->SetStyle(bsSolid);
        page.Canvas()->FillRect(TRect{0, 0, page.Width(), page.Height()});
        page.Canvas()->Brush()->SetStyle(style);
    }
    TRgb at(int x, int y) {
        const unsigned char* row = page.ScanLine(y);
        if (!row || x < 0 || x >= page.Width())
            return {-1, -1, -1};
        return {row[x * 4 + 2], row[x * 4 + 1], row[x * 4]};
    }
    bool white(int x, int y) { return at(x, y) == TRgb{255, 255, 255}; }
    // Pixels in the rectangle that are not white.
    int ink(int x1, int y1, int x2, int y2) {
        int n = 0;
        for (int y = y1; y < y2; ++y)
            for (int x = x1; x < x2; ++x)
                n += !white(x, y);
        return n;
    }
    int ink() { return ink(0, 0, page.Width(), page.Height()); }

    // A shown item at a place of its own, with its text as it is (commands included).
    TWtext1 item(const char16_t* text, int x, int y, char16_t align = u'L') {
        TWtext1 w(text, x, y, align, 0, 0);
        w.shown = true;
        return w;
    }
    // The page driver: sorted items, the frames pass, then the text pass. Font commands are
    // applied to the canvas; texts, boxes, box ends and the drawing commands are handed to
    // ShowText, which would draw every other command as text.
    void draw_page(TListR<TWtext1>& list, TCanvas* canvas, char16_t mode, long top = 0, long left = 0) {
        sort<TWtext1>(list, 1);
        for (bool frames : {true, false}) {
            TFont saved;
            saved.Assign(*canvas->Font());
            for (int i = 1; i <= list.Num_ele(); ++i) {
                const char16_t kind = list[i].IsCommand(canvas);
                TString name;
                list[i].IsCommand(&name, nullptr);
                const bool drawing = kind == u'X' && (name == u"IMAGE" || name == u"POSTNET");
                if (kind == u'T' || kind == u'B' || kind == u'b' || drawing)
                    list[i].ShowText(top, top + 100000, canvas, mode, left, frames);
            }
            canvas->Font()->Assign(saved);
        }
    }
    std::string path(const char* name) const { return folder + name; }
    String upath(const char* name) const { return u16(folder + name); }
    static String data(const char* name) { return u16(std::string(ZELVANE_TEST_DATA "/layout/") + name); }

    TCanvas measure;
    TBitmap page;
    std::string folder;

private:
    std::unique_ptr<TScopedFixedMetrics> fixed_;
};
