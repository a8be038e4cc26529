#pragma once

// Drawing the positioned-text layout: the page numbers the page command writes, the font
// the font commands saved, and the small drawing helpers. Drawing walks the sorted items of
// a page twice: first the frames pass (boxes and grids collect their contents and draw their
// frames), then the text pass. Modes: 'S' screen, 'P' printer, 'D' device canvas (layout
// positions unshifted, picture sizes in printer units).

#include "foundation/text/tstring.h"
#include "platform/vcl/tcanvas.h"

extern int page_nuM;
extern int total_pageS;
extern int page_num_batcH;
extern int total_pages_batcH;
extern TString default_fonT; // the font name before the first font-name command
extern TFontPitch default_pitcH;

void set_page_info(int page, int total);
void set_batch_info(int page, int total);
// A check box standing on y: pen in the font's colour, side/6 wide (1 below 12 pixels).
void draw_square(TCanvas* canvas, int x, int y, int side);
void draw_line(TCanvas* canvas, int x1, int y1, int x2, int y2);

// What the page command shows for its flags: "Pg " (A) or "Page " (P), the page number,
// and with T " of " and the page count; on the screen "#" and "T" stand for the numbers.
TString page_number_text(const TString& flags, char16_t mode);

// Pixels per inch of a drawing in the mode: the screen's for 'S', the printer's otherwise.
int units_x(char16_t mode);
int units_y(char16_t mode);
// A layout point on the printer: (x - left) and (y - top) scaled by printer / screen units.
int printer_x(long x, long left);
int printer_y(long y, long top);
