/*
 * Holds the page and batch numbers and the remembered default font, and supplies the line, square
 * and unit helpers the layout drawing shares. Mode 'S' selects screen units; every other mode gets
 * printer units.
 */
#include "forms/layout/layout_render.h"

#include "forms/metrics/text_measure.h"
#include "platform/os/state_resets.h"

int page_nuM = 0;
int total_pageS = 0;
int page_num_batcH = 0;
int total_pages_batcH = 0;
TString default_fonT;
TFontPitch default_pitcH = fpDefault;
[[maybe_unused]] const bool state_reset =
    plat::os::keep_initial(page_nuM, total_pageS, page_num_batcH, total_pages_batcH, default_fonT, default_pitcH);

void set_page_info(int page, int total) {
    page_nuM = page;
    if (total >= 0)
        total_pageS = total;
}

void set_batch_info(int page, int total) {
    // A page outside 1 to total keeps the earlier number, while the total is replaced regardless.
    if (page >= 1 && page <= total)
        page_num_batcH = page;
    total_pages_batcH = total;
}

void draw_square(TCanvas* canvas, int x, int y, int side) {
    canvas->Pen()->SetColor(canvas->Font()->Color());
    canvas->Pen()->SetWidth(side >= 12 ? side / 6 : 1);
    // y is the bottom edge, so the square stands on it.
    canvas->Rectangle(x, y - side, x + side, y);
}

void draw_line(TCanvas* canvas, int x1, int y1, int x2, int y2) {
    canvas->MoveTo(x1, y1);
    canvas->LineTo(x2, y2);
}

int units_x(char16_t mode) { return mode == u'S' ? screen_xunitS : prt_xunitS; }
int units_y(char16_t mode) { return mode == u'S' ? screen_yunitS : prt_yunitS; }

int printer_x(long x, long left) {
    // Multiplying first keeps precision: 48 units at 96 to the inch become 300 at 600.
    return static_cast<int>((x - left) * prt_xunitS / (screen_xunitS != 0 ? screen_xunitS : 1));
}

int printer_y(long y, long top) {
    return static_cast<int>((y - top) * prt_yunitS / (screen_yunitS != 0 ? screen_yunitS : 1));
}
