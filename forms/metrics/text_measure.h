#pragma once

// Measuring texts for layout: the size of a multi-line text, the dialog font's character
// size, where to wrap a line to a given width, and the height of a wrapped text.
// The shared measures (CHAR_W, LINE_HEIGHT ...) live with the layout measures.

#include "forms/text/layout_measures.h"

extern int XUNITS; // pixels per inch of the measured font
extern int YUNITS;
extern int screen_xunitS; // screen and printer units per inch
extern int screen_yunitS;
extern int prt_xunitS;
extern int prt_yunitS;

// The widest LF-separated piece by the last piece's height times the number of pieces; an
// empty text is one blank; n > 0 measures the first n characters only.
TSize text_size(const char16_t* text, TCanvas* canvas, int n);
int text_width(const char16_t* text, TCanvas* canvas);
// "WgyZ" in the plain style: a quarter of its width, and its height.
void get_char_size(int& width, int& height, TCanvas* canvas);
// Sets the shared measures from the canvas's font.
void init_sizes(TCanvas* canvas);
void printer_coord(int& out_x, int& out_y, int x, int y, int left_margin);
// How many characters of the text make its first line within the width, and that line's
// size. A negative width is unlimited; 0 takes the whole text. In mail mode lines are cut
// at 80 characters and also break at '<' and '>'. The caller's text is never written.
int fit_text(int& width_out, int& height_out, const char16_t* text, int width, TCanvas* canvas, bool warn, bool mail);
// The height of the text wrapped to the width (1 for an empty text).
int text_height(const char16_t* text, int width, TCanvas* canvas, bool warn, TFormBorderStyle border);
