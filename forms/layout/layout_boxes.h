#pragma once

// Boxes and grids around groups of layout items: "$BOX=" and "$GRID=" open one, "$ENDBOX="
// closes it and draws the frame, the fill, and a grid's row and column lines. While a box is
// open (in the frames pass) every text and picture reports its rectangle, in drawing
// coordinates, to widen the box; a grid without given sizes counts its cells from the texts.

#include "foundation/lists/tlistn.h"
#include "foundation/text/tstring.h"
#include "platform/vcl/tcanvas.h"

struct TWtext1;

extern bool making_boX;
extern bool count_griD;
extern bool relative_roW;
extern bool relative_coL;
extern int box_start_X, box_start_Y, box_end_X, box_end_Y;
extern int box_widtH; // hundredths of an inch
extern int box_coloR;
extern int bg_coloR;                     // white: no fill
extern int box_spacing_X, box_spacing_Y; // hundredths of an inch; Y -1 = not given
extern int Y_OVERLAP;
extern int grid_min_X, grid_max_X, grid_min_Y, grid_max_Y;
extern int grid_widtH;
extern TListN<double> grid_rowS;
extern TListN<double> grid_columnS;
extern TListN<int> bg_elemenT;

// "BOX" or "GRID" with its arguments, for the item on the canvas.
bool open_box(const TWtext1& item, const TString& name, const TString& args, char16_t mode, long top, long left,
              bool frames);
// "ENDBOX": draws the open box in the frames pass.
bool close_box(TCanvas* canvas, char16_t mode, bool frames);
// A text of a counted grid as a cell; its rectangle in drawing coordinates.
void add_grid_cell(int x1, int y1, int x2, int y2, char16_t mode);
// What a text or picture of the frames pass reports: a cell of a counted grid, or the
// widening of an open box. Nothing when no box is open.
void report_to_box(int x1, int y1, int x2, int y2, char16_t mode, bool text);

// The position after the size group at pos, or 0 when none starts there.
int get_row_col(TListN<double>& sizes, const TString& args, int pos);
void calc_row_col(TListN<double>& sizes, long start, long& end, bool fit, char mode);
// Widens each relative direction of the open box by the rectangle.
void adjust_border(int x1, int y1, int x2, int y2);
// The box state back to its defaults (no box open, the size lists empty).
void reset_boxes();
