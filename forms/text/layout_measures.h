#pragma once

// Layout measures of the dialog font, shared by every form that places controls itself.
// The text metrics fill them from the main window's canvas; these are their start values.

#include "platform/vcl/tcanvas.h"

extern int CHAR_W;          // average character width
extern int LINE_HEIGHT;     // height of one text line
extern int FONT_HEIGHT;     // character height
extern int OBJ_GAP;         // gap between neighbouring controls
extern int SCROLL_WIDTH;    // room kept for a vertical scroll bar
extern TSize BUTTON_BORDER; // room added around a button caption
inline constexpr int TASK_BAR_HEIGHT = 40;
// The widest caption a button is sized for.
inline constexpr int BUTTON_WIDTH_CAP = 285;

// The canvas on which texts are measured for layout: the main window's, once it is shown.
extern TCanvas* global_DCP;

// The size of a button for the caption on the canvas: the caption's width (at least its
// height, at most BUTTON_WIDTH_CAP) and height, each plus the border. A null canvas gives
// the border alone.
TSize button_size(const String& caption, TCanvas* canvas);
