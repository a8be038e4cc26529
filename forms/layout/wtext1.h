#pragma once

// TWtext1: an item of a laid-out page, either text or a command in text form
// ("$NAME=arguments"), with the rectangle it covers in layout units
// (pixels of the measuring canvas), its alignment, its bracket role and display flags.
// Pages are lists of these items, sorted by position and drawn in two passes: the frames
// pass (boxes and grids collect their contents) and the text pass.

#include "foundation/text/tstring.h"
#include "platform/vcl/tcanvas.h"

class TTextFile;
class TControl;

// The comparisons that Match answers.
enum TOp : int { opEqual = 1, opContains = 3 };

struct TWtext1 {
    TWtext1() = default;
    TWtext1(const TWtext1& other); // every field but the link
    TWtext1& operator=(const TWtext1& other) = default;
    TWtext1(const char16_t* text, int x, int y, char16_t align, int height, int max_width);
    TWtext1(const char16_t* text, int x, int y, TCanvas* canvas, char16_t align, int height, int max_width,
            char16_t kind);

    // --- laying out
    void Initialize(const char16_t* text, int x, int y, char16_t align, int height, int max_width);
    void Initialize(const char16_t* text, int x, int y, TCanvas* canvas, char16_t align, int height, int max_width,
                    char16_t kind);
    void Initialize(const char16_t* text, int x, TCanvas* canvas, int height, int max_width);
    void ReInitialize(const char16_t* text, TCanvas* canvas);
    // The rectangle of the new text at the present anchor; the item keeps its own text.
    void ReInitializePos(const char16_t* text, TCanvas* canvas);
    void SetSize(int w, int h);
    void Truncate(int max_x, TCanvas* canvas);
    void AddIndex(int n);

    // --- ordering and geometry
    int Value() const;
    bool operator<(const TWtext1& b) const;
    bool operator==(const TWtext1& b) const;
    void Offset(int dx, int dy);
    bool IsEmpty() const { return text.IsEmpty(); }
    int Width(TCanvas* canvas);
    bool Overlap(const TWtext1& other, int gap) const;
    bool InObject(int x, int y) const;
    void Set(const TWtext1& other);

    // --- commands, flags, export
    bool IsCommand(TString* name = nullptr, TString* args = nullptr) const;
    // The class of the item for a page driver: 'T' text, 'B' box or grid, 'b' box end, 'F'
    // font command (applied to the canvas's font when one is given), 'X' other command.
    char16_t IsCommand(TCanvas* canvas);
    void Create(bool scramble);
    void Destroy();
    void Append(TString& out) const;
    bool Match(TOp op, const char16_t* s) const;
    int GetRow() const;
    void GetRowCol(int& row, int& col, int& len, int& anchor) const;
    bool Save(TTextFile& file) const;

    // --- drawing: mode 'S' screen, 'P' printer, 'D' device canvas
    bool ShowText(long top, long bottom, TCanvas* canvas, char16_t mode, long left, bool frames);

    // A plain record with no invariant of its own: the page drivers place, size, move and flag
    // items directly, and any values make an item the layout can draw or skip.
    char16_t kind = u' '; // ' ' plain, '(' opening marker, ')' closing marker
    bool highlighted = false;
    bool shown = false;
    TString text;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    char16_t align = u'L';
    int max_width = 0;
    int angle = 0; // tenths of a degree
    TString link;

private:
    // The present anchor x of the item for its alignment.
    int anchor_x() const;
    bool show_square(long top, TCanvas* canvas, char16_t mode, long left);
    bool show_image(const TString& args, long top, TCanvas* canvas, char16_t mode, bool frames);
    bool show_postnet(const TString& args, long top, long left, TCanvas* canvas, char16_t mode);
    bool show_text(const TString& shown_text, long top, TCanvas* canvas, char16_t mode, long left, bool frames);
};

extern int y_shift_alL; // vertical offset given to each positioned item as it is made
extern bool previeW;    // preview mode: items not shown are not drawn
// The digit scramble's multipliers; which one a text uses follows from its length.
inline constexpr int PRIME_COUNT = 29;
extern const int primeS[PRIME_COUNT];
inline constexpr int PRIME_PERIOD = 23;
inline constexpr int PRIME_OFFSET = 3;

bool inside_range(long v, long lo, long hi);
bool is_overlap(long a1, long a2, long b1, long b2);
long range_diff(long a1, long a2, long b1, long b2);
bool is_overlap(TControl* a, TControl* b);
const char16_t* copymode_msg(TCanvas* canvas);
