#pragma once

// TWtextM: wraps a text to a width and makes each resulting line a layout item; and
// the operations on a page's list of items (preparing, removing empty bracket pairs, sorting
// into reading order or onto rows, overlap of two items).

#include "forms/layout/wtext1.h"
#include "foundation/lists/tlistr.h"
#include "platform/vcl/vcl_types.h"

class TWtextM {
public:
    TWtextM() = default;
    TWtextM(const char16_t* text, int width, char16_t align);
    TWtextM(const TWtextM&) = delete;
    TWtextM& operator=(const TWtextM&) = delete;

    void Initialize(const char16_t* text, int width, char16_t align);
    void Offset(int dx, int dy);
    bool Create();
    void Destroy();
    // Draws the lines in the text pass when the block reaches into [top, bottom).
    void ShowText(long top, long bottom, TCanvas* canvas, char16_t mode);
    bool TextClicked(const TPoint& p) const;
    TString FirstChar();
    // The top of the first line that reaches top + page_height, where the page breaks.
    bool PageBottom(long& bottom, long top, long page_height);

    // Where the block stands and the room its lines take; a move moves its lines with it.
    int X() const { return x; }
    int Y() const { return y; }
    int Width() const { return width; }
    int Height() const { return height; }
    // The lines, top to bottom (1-based).
    int LineCount() const { return lines.Num_ele(); }
    const TWtext1& Line(int i) const { return const_cast<TListR<TWtext1>&>(lines)[i]; }

private:
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    TListR<TWtext1> lines{"TWtextM::Line"};
};

// The copy of the text being broken into lines.
extern TString w_texT;

// Appends the item to the list, which owns it from then on.
void add_item(TListR<TWtext1>& list, TWtext1* item);
int get_last_text(TListR<TWtext1>& list);
void create(TListR<TWtext1>& list, bool scramble);
// Removes each opening marker directly followed by a closing one; a and b are indexes the
// caller keeps: each positive one moves back by 2 for every pair removed before it.
void remove_null_commands(TListR<TWtext1>& list, int& a, int& b);
void sort_text(TListR<TWtext1>& list, int& a, int& b);
// Snaps every top to the nearest multiple of the smallest item height (plus OBJ_GAP), then
// sorts.
void sort_row(TListR<TWtext1>& list, int& a, int& b);
bool is_overlap(TListR<TWtext1>& list, int i, int j);
