#pragma once

// Showing and hiding the main menu's top-level items by position, and polygon drawing.

#include <vector>

#include "platform/vcl/tcanvas.h"

class TForm;
class TMenuItem;

int num_submenus(TMenuItem* item);
// Shows exactly the items at these 1-based positions and hides the rest; pass 0 for an
// argument not needed.
void set_menu(TForm* form, short m1, short m2, short m3, short m4, short m5, short m6, short m7, short m8);
// Shows the items at the given positions and leaves the rest as they were.
void add_menu(TForm* form, short m1, short m2, short m3, short m4, short m5, short m6);
// The closed polygon through the first n points, each moved by the offset.
void draw_poly(TCanvas* canvas, const TPoint* points, int n, TPoint offset);
