/*
 * Parses a box or grid command into global state, collects the extent of what is drawn while it is
 * open, and then paints the fill, outline and inner lines. open_box sets the look, sizes and
 * starting marks; report_to_box then either widens the borders or counts rows and columns;
 * close_box turns the sizes into drawing units and paints. All of this lives in one set of
 * globals, so a second open_box before close_box replaces the first box.
 */
#include "forms/layout/layout_boxes.h"

#include <algorithm>

#include "forms/layout/layout_render.h"
#include "forms/layout/wtext1.h"
#include "forms/metrics/text_measure.h"
#include "platform/os/state_resets.h"

bool making_boX = false;
bool count_griD = false;
bool relative_roW = false;
bool relative_coL = false;
// In a relative direction -1 means nothing has been reported yet. A counted grid keeps the centres
// of its outermost texts here, other boxes their edges, until close_box stores the final frame.
int box_start_X = 0, box_start_Y = 0, box_end_X = 0, box_end_Y = 0;
int box_widtH = 2;
int box_coloR = 0;
int bg_coloR = 16777215;
int box_spacing_X = 0, box_spacing_Y = 0;
int Y_OVERLAP = 2;
// The edges of the texts counted so far, drawn in by 1 across and by Y_OVERLAP down, so that
// touching neighbours still count as separate columns or rows.
int grid_min_X = 0, grid_max_X = 0, grid_min_Y = 0, grid_max_Y = 0;
// The distance between the centres of the first two columns found, used to estimate how many
// columns a later gap spans.
int grid_widtH = 0;
// Shares of the whole while the direction is relative, lengths in inches when it is absolute;
// calc_row_col overwrites both with drawing units.
TListN<double> grid_rowS("grid_rowS");
TListN<double> grid_columnS("grid_columnS");
TListN<int> bg_elemenT("bg_elemenT");

namespace {

constexpr int WHITE = 16777215;

// The number in args from pos up to the character stop (or the end); 0 when there is none.
double number_between(const TString& args, int from, int to) {
    TString part;
    if (to > from)
        part.Copy(args.Str_ptr() + from, to - from);
    return part.Get_num();
}

int find_from(const TString& args, char16_t c, int from) {
    for (int i = from; i < args.Length(); ++i)
        if (args.Str_ptr()[i] == c)
            return i;
    return -1;
}

void set_sizes(TListN<double>& sizes, double value) {
    sizes.Stretch(0);
    sizes.Add(value);
}

// The cell pairs in "[...]" from pos; the position after "]", or -1 without one.
int read_cells(const TString& args, int pos) {
    const int close = find_from(args, u']', pos);
    if (close < 0)
        return -1;
    int from = pos + 1;
    while (from < close) {
        // The last number has no comma of its own, and the next comma may belong to a later group,
        // so the search is cut off at the bracket. "[1,2,3,1]" adds 1, 2, 3, 1, which
        // draw_background reads as cells (1, 2) and (3, 1).
        int comma = find_from(args, u',', from);
        if (comma < 0 || comma > close)
            comma = close;
        bg_elemenT.Add(static_cast<int>(number_between(args, from, comma)));
        from = comma + 1;
    }
    return close + 1;
}

void whole_box(bool grid) {
    // One row and one column of size 1.0 is also the starting point for a counted grid, where
    // add_grid_cell appends further entries.
    relative_roW = relative_coL = true;
    set_sizes(grid_rowS, 1.0);
    set_sizes(grid_columnS, 1.0);
    count_griD = grid;
}

int sum_before(const TListN<double>& sizes_in, int k) {
    TListN<double>& sizes = const_cast<TListN<double>&>(sizes_in);
    double sum = 0;
    // Sizes 30, 40 and 50 give 70 for k = 3; a k beyond the list gives the sum of all sizes.
    for (int i = 1; i < k && i <= sizes.Num_ele(); ++i)
        sum = static_cast<int>(sum + sizes[i]);
    return static_cast<int>(sum);
}

// Cell (r, c) of the grid filled with the background colour; beyond the last row or column
// the cell reaches the end of the box.
void fill_cell(TCanvas* canvas, int r, int c, long start_x, long start_y, long end_x, long end_y) {
    const int y = static_cast<int>(start_y) + sum_before(grid_rowS, r);
    const int x = static_cast<int>(start_x) + sum_before(grid_columnS, c);
    const int h = r <= grid_rowS.Num_ele() ? static_cast<int>(grid_rowS[r]) : static_cast<int>(end_y) - y;
    const int w = c <= grid_columnS.Num_ele() ? static_cast<int>(grid_columnS[c]) : static_cast<int>(end_x) - x;
    canvas->FillRect(TRect{x, y, x + w + box_widtH, y + h + box_widtH});
}

void draw_background(TCanvas* canvas, long sx, long sy, long ex, long ey) {
    const int x1 = static_cast<int>(sx), y1 = static_cast<int>(sy), x2 = static_cast<int>(ex),
              y2 = static_cast<int>(ey);
    // A single row is treated as one area, so its cell list is not used. White leaves the brush
    // clear, which keeps what is already on the canvas visible.
    if (grid_rowS.Num_ele() == 1 || bg_coloR == WHITE) {
        canvas->Brush()->SetColor(static_cast<TColor>(bg_coloR));
        canvas->Brush()->SetStyle(bg_coloR == WHITE ? bsClear : bsSolid);
        canvas->Rectangle(x1, y1, x2, y2);
        return;
    }
    const int numbers = bg_elemenT.Num_ele();
    // Without complete row and column pairs the colour fills the whole box.
    if (numbers == 0 || numbers % 2 != 0) {
        canvas->Brush()->SetColor(static_cast<TColor>(bg_coloR));
        canvas->Brush()->SetStyle(bsSolid);
        canvas->Rectangle(x1, y1, x2, y2);
        return;
    }
    canvas->Rectangle(x1, y1, x2, y2);
    canvas->Brush()->SetColor(static_cast<TColor>(bg_coloR));
    canvas->Brush()->SetStyle(bsSolid);
    for (int i = 1; i + 1 <= numbers; i += 2)
        fill_cell(canvas, bg_elemenT[i], bg_elemenT[i + 1], sx, sy, ex, ey);
}

void draw_grid_lines(TCanvas* canvas, long sx, long sy, long ex, long ey) {
    const int half = box_widtH / 2;
    double y = static_cast<double>(sy + half);
    // The loop stops before the last row because the outline already closes it: three rows need
    // two lines.
    for (int r = 1; r < grid_rowS.Num_ele(); ++r) {
        y = static_cast<int>(y + grid_rowS[r]);
        draw_line(canvas, static_cast<int>(sx), static_cast<int>(y), static_cast<int>(ex - half), static_cast<int>(y));
    }
    double x = static_cast<double>(sx + half);
    for (int c = 1; c < grid_columnS.Num_ele(); ++c) {
        x = static_cast<int>(x + grid_columnS[c]);
        draw_line(canvas, static_cast<int>(x), static_cast<int>(sy), static_cast<int>(x), static_cast<int>(ey - half));
    }
}

} // namespace

void reset_boxes() {
    making_boX = count_griD = relative_roW = relative_coL = false;
    box_start_X = box_start_Y = box_end_X = box_end_Y = 0;
    box_widtH = 2;
    box_coloR = 0;
    bg_coloR = WHITE;
    box_spacing_X = box_spacing_Y = 0;
    Y_OVERLAP = 2;
    grid_min_X = grid_max_X = grid_min_Y = grid_max_Y = grid_widtH = 0;
    grid_rowS.Stretch(0);
    grid_columnS.Stretch(0);
    bg_elemenT.Stretch(0);
}
// The variable exists so that the registration runs during static initialisation.
[[maybe_unused]] const bool boxes_reset = plat::os::add_state_reset(reset_boxes);

namespace {

// The first four comma-separated fields of a box command: width, colour, spacing and
// background; after them come the cells, rows and columns.
struct TBoxFields {
    // Only a reference, so the argument string must outlive this object.
    const TString& args;
    int ends[4] = {-1, -1, -1, -1}; // the commas after the first four fields

    explicit TBoxFields(const TString& a) : args(a) {
        // The scan stops at the first missing comma and leaves the later entries at -1; start and
        // end then both give the length, so those fields are empty. For "3,255", ends[0] is 1,
        // field 1 covers 2 to 5, and field 2 starts and ends at 5.
        for (int k = 0, from = 0; k < 4; ++k) {
            ends[k] = find_from(args, u',', from);
            if (ends[k] < 0)
                break;
            from = ends[k] + 1;
        }
    }
    int end(int k) const { return ends[k] < 0 ? args.Length() : ends[k]; }
    int start(int k) const { return k == 0 ? 0 : ends[k - 1] < 0 ? args.Length() : ends[k - 1] + 1; }
    double number(int k) const { return number_between(args, start(k), end(k)); }
};

// The line width (2 when none), the colours and the spacing: "x&y", or one value for both
// (a grid's rows then keep their own), three line widths when none is given.
void read_box_look(const TBoxFields& f, bool grid) {
    box_widtH = static_cast<int>(f.number(0));
    if (box_widtH == 0)
        box_widtH = 2;
    box_coloR = static_cast<int>(f.number(1));
    const int s_from = f.start(2), s_to = f.end(2);
    const int amp = find_from(f.args, u'&', s_from);
    // The '&' found may lie in a later field, so it must come before the end of this one.
    if (amp >= 0 && amp < s_to) {
        box_spacing_X = static_cast<int>(number_between(f.args, s_from, amp));
        box_spacing_Y = static_cast<int>(number_between(f.args, amp + 1, s_to));
    } else {
        box_spacing_X = static_cast<int>(number_between(f.args, s_from, s_to));
        if (box_spacing_X < 1)
            box_spacing_X = 3 * box_widtH;
        // A negative value lets close_box choose: no vertical spacing for a single row, otherwise
        // the same as the horizontal spacing.
        box_spacing_Y = grid ? -1 : box_spacing_X;
    }
    bg_coloR = static_cast<int>(f.number(3));
    // read_cells only appends, so the cells of the previous box must go first.
    bg_elemenT.Stretch(0);
}

// The cells, rows and columns after the four fields; with none the box is the whole area.
// Rows or columns given in place start at the item.
void read_box_grid(const TWtext1& item, const TBoxFields& f, bool grid, char16_t mode, long top, long left) {
    const TString& args = f.args;
    int group = f.ends[3] < 0 ? -1 : f.ends[3] + 1;
    if (group >= 0 && group < args.Length() && args.Str_ptr()[group] == u'[') {
        const int after = read_cells(args, group);
        // Skips the comma behind the bracket. In "1,0,5,9,[1,1],(2:1),(3:1)" the bracket opens at
        // 8, read_cells returns 13, and the row group starts at 14. An unclosed bracket gives -1
        // and so the whole box.
        group = after < 0 ? -1 : after + 1;
    }
    if (group < 0 || f.ends[3] < 0 || f.ends[3] + 1 >= args.Length()) {
        whole_box(grid);
        return;
    }
    count_griD = false;
    // Both directions start as relative; get_row_col clears the flag of a group marked as
    // absolute.
    relative_roW = relative_coL = true;
    const int after_rows = group < args.Length() ? get_row_col(grid_rowS, args, group) : 0;
    if (after_rows > 0)
        get_row_col(grid_columnS, args, after_rows + 1);
    if (relative_roW && relative_coL)
        return;
    const bool printer = mode == u'P';
    if (!relative_coL)
        box_start_X = printer ? printer_x(item.x1, left) : item.x1;
    if (!relative_roW)
        box_start_Y = printer ? printer_y(item.y1, top) : mode == u'S' ? item.y1 - static_cast<int>(top) : item.y1;
}

} // namespace

bool open_box(const TWtext1& item, const TString& name, const TString& args, char16_t mode, long top, long left,
              bool frames) {
    // Two hundredths of an inch in the units of this mode: 12 when there are 600 to the inch.
    Y_OVERLAP = units_y(mode) * 2 / 100;
    if (!frames)
        return false;
    const bool grid = name == u"GRID";
    const TBoxFields fields(args);
    read_box_look(fields, grid);
    read_box_grid(item, fields, grid, mode, top, left);
    if (relative_coL)
        box_start_X = box_end_X = -1;
    if (relative_roW)
        box_start_Y = box_end_Y = -1;
    // With both directions absolute the frame is already fixed, so no reports are needed.
    making_boX = relative_roW || relative_coL;
    return true;
}

int get_row_col(TListN<double>& sizes, const TString& args, int pos) {
    if (pos < 0 || pos >= args.Length() || args.Str_ptr()[pos] != u'(')
        return 0;
    const int close = find_from(args, u')', pos + 1);
    if (close < 0)
        return 0;
    // A group without a colon, such as "(3)", is all count and no sizes, and becomes 1, 1, 1.
    int colon = find_from(args, u':', pos + 1);
    if (colon < 0 || colon > close)
        colon = close;
    int count = static_cast<int>(number_between(args, pos + 1, colon));
    if (count <= 0)
        return close + 1;
    // An 'A' right before the colon makes the sizes absolute, as in "(2A:1.5;3)".
    const bool absolute = args.Str_ptr()[colon - 1] == u'A';
    // The list's address decides which flag changes, so callers must pass the global lists
    // themselves; a copy of grid_rowS would count as columns.
    if (&sizes == &grid_rowS)
        relative_roW = !absolute;
    else
        relative_coL = !absolute;
    sizes.Stretch(0);
    int from = colon + 1;
    while (from < close && sizes.Num_ele() < count) {
        int semi = find_from(args, u';', from);
        if (semi < 0 || semi > close)
            semi = close;
        sizes.Add(number_between(args, from, semi));
        from = semi + 1;
    }
    if (sizes.Num_ele() == 0)
        sizes.Add(1.0);
    // The last size repeats until the count is reached: "(3:1;2)" gives 1, 2, 2. Sizes beyond the
    // count are never read.
    while (sizes.Num_ele() < count)
        sizes.Add(sizes.Last());
    return close + 1;
}

// When fitting, the sizes share out the given span; otherwise they set the length and move end.
// Each size is truncated, so three equal rows in a span of 100 become 33 each, and the last one
// visibly gets the remaining unit because the outline stays at end. The results replace the sizes,
// so this should run once per box.
void calc_row_col(TListN<double>& sizes, long start, long& end, bool fit, char mode) {
    double total = 0;
    for (int i = 1; i <= sizes.Num_ele(); ++i)
        total += sizes[i];
    if (total == 0)
        total = 1.0;
    double factor = 0;
    if (fit) {
        factor = static_cast<double>(end - start) / total;
    } else {
        factor = mode == 'S' ? screen_xunitS : prt_xunitS;
        end = static_cast<long>(static_cast<double>(start) + total * factor);
    }
    for (int i = 1; i <= sizes.Num_ele(); ++i)
        sizes[i] = static_cast<int>(sizes[i] * factor);
}

void adjust_border(int x1, int y1, int x2, int y2) {
    if (relative_coL) {
        if (box_start_X == -1) {
            box_start_X = x1;
            box_end_X = x2;
        } else {
            box_start_X = std::min(box_start_X, x1);
            box_end_X = std::max(box_end_X, x2);
        }
    }
    if (relative_roW) {
        if (box_start_Y == -1) {
            box_start_Y = y1;
            box_end_Y = y2;
        } else {
            box_start_Y = std::min(box_start_Y, y1);
            box_end_Y = std::max(box_end_Y, y2);
        }
    }
}

void report_to_box(int x1, int y1, int x2, int y2, char16_t mode, bool text) {
    if (!making_boX)
        return;
    // Pictures widen a plain box but do not count as cells of a grid.
    if (!count_griD)
        adjust_border(x1, y1, x2, y2);
    else if (text)
        add_grid_cell(x1, y1, x2, y2, mode);
}

void add_grid_cell(int x1, int y1, int x2, int y2, char16_t mode) {
    const bool printer = mode == u'P';
    const int cx = (x1 + x2) / 2;
    const int cy = (y1 + y2) / 2;
    if (box_start_X < 0) {
        grid_min_X = x1 + 1;
        grid_max_X = x2 - 1;
        grid_min_Y = y1 + Y_OVERLAP;
        grid_max_Y = y2 - Y_OVERLAP;
        box_start_X = cx;
        box_start_Y = cy;
        // Mode 'P' neither clears nor sets grid_widtH, so printing works with the value left by an
        // earlier drawing in another mode.
        if (!printer)
            grid_widtH = 0;
    } else {
        if (x2 < grid_min_X) {
            grid_min_X = x1 + 1;
            grid_columnS.Add(1.0);
        }
        box_start_X = std::min(box_start_X, cx);
        box_start_Y = std::min(box_start_Y, cy);
    }
    if (x1 > grid_max_X) {
        int k = 1;
        const int columns = grid_columnS.Num_ele();
        if (columns <= 1) {
            if (!printer)
                grid_widtH = cx - box_start_X;
        } else {
            // The extent of the texts so far per column, plus a fifth; the larger of this and
            // grid_widtH serves as the column width.
            const double average = (grid_max_X + 2 - grid_min_X) * 1.2 / columns;
            int d = std::max(grid_widtH, static_cast<int>(average));
            if (d < 1)
                d = 1;
            // Rounds the advance to whole columns, so empty ones in between count too. Texts at
            // 200-240 and 300-340 give a width of 100 and grid_max_X = 339; the next at 500-540
            // gives (540 - 339 + 50) / 100 = 2 more columns, four in all.
            k = (x2 - grid_max_X + d / 2) / d;
        }
        for (int i = 0; i < k; ++i)
            grid_columnS.Add(1.0);
        grid_max_X = x2 - 1;
    }
    if (y1 > grid_max_Y) {
        const int rows = std::max(1, grid_rowS.Num_ele());
        // The average row height so far. With Y_OVERLAP = 2, a first text at 0-20 gives 19, and a
        // next one at 60-80 adds (80 - 18 + 9) / 19 = 3 rows, two of them empty.
        int r = (grid_max_Y - 1 - grid_min_Y + 2 * Y_OVERLAP) / rows;
        if (r < 1)
            r = 1;
        const int k = (y2 - grid_max_Y + r / 2) / r;
        for (int i = 0; i < k; ++i)
            grid_rowS.Add(1.0);
        grid_max_Y = y2 - Y_OVERLAP;
    }
    if (box_end_X < 0) {
        box_end_X = cx;
        box_end_Y = cy;
    } else {
        box_end_X = std::max(box_end_X, cx);
        box_end_Y = std::max(box_end_Y, cy);
    }
}

bool close_box(TCanvas* canvas, char16_t mode, bool frames) {
    if (!frames)
        return false;
    const int rows = grid_rowS.Num_ele();
    const int columns = grid_columnS.Num_ele();
    // Nothing was collected: there is no frame to draw.
    if (rows < 1 || columns < 1 || (relative_coL && box_start_X < 0) || (relative_roW && box_start_Y < 0)) {
        making_boX = false;
        return true;
    }
    const int ux = units_x(mode);
    const int uy = units_y(mode);
    const TColor pen_color = canvas->Pen()->Color();
    const int pen_width = canvas->Pen()->Width();
    const TColor brush_color = canvas->Brush()->Color();
    const TBrushStyle brush_style = canvas->Brush()->Style();
    // At least one unit, since a thin line can round down to 0 at screen resolution.
    const int width = std::max(1, ux * box_widtH / 100);
    canvas->Pen()->SetWidth(width);
    canvas->Pen()->SetColor(static_cast<TColor>(box_coloR));

    long sx = box_start_X, sy = box_start_Y, ex = box_end_X, ey = box_end_Y;
    if (!count_griD) {
        const int spacing_x = ux * box_spacing_X / 100;
        sx -= spacing_x;
        ex += spacing_x;
        const int spacing_y = box_spacing_Y >= 0 ? box_spacing_Y * uy / 100 : rows == 1 ? 0 : spacing_x;
        sy -= spacing_y;
        ey += spacing_y;
    } else {
        // The collected positions are centres, so n columns span n - 1 widths, and half a cell is
        // added on each side. Centres 220 and 520 with four columns give a width of 100 and a
        // frame from 170 to 570, pushed out further where the text edges plus spacing need it. A
        // single column or row has no such distance and takes a fixed size.
        const long cw = columns == 1 ? ux : (ex - sx) / (columns - 1);
        const long ch = rows == 1 ? LINE_HEIGHT : (ey - sy) / (rows - 1);
        const int hp = width / 2;
        sx = std::min<long>(sx - cw / 2, grid_min_X - box_spacing_X) - hp;
        ex = std::max<long>(ex + cw / 2, grid_max_X + box_spacing_X) + hp;
        sy = sy - ch / 2 - hp;
        ey = ey + ch / 2 + hp;
    }
    // Must come before the drawing, which expects sizes in drawing units; in an absolute direction
    // it also replaces ey or ex.
    calc_row_col(grid_rowS, sy, ey, relative_roW, static_cast<char>(mode));
    calc_row_col(grid_columnS, sx, ex, relative_coL, static_cast<char>(mode));
    box_start_X = static_cast<int>(sx);
    box_start_Y = static_cast<int>(sy);
    box_end_X = static_cast<int>(ex);
    box_end_Y = static_cast<int>(ey);

    // The lines come second, or the cell fills would cover them.
    draw_background(canvas, sx, sy, ex, ey);
    draw_grid_lines(canvas, sx, sy, ex, ey);

    canvas->Pen()->SetColor(pen_color);
    canvas->Pen()->SetWidth(pen_width);
    canvas->Brush()->SetColor(brush_color);
    canvas->Brush()->SetStyle(brush_style);
    making_boX = false;
    return true;
}
