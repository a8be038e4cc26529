#pragma once

// What a control shows on the screen, read back pixel by pixel, so that a test can check
// what a paint handler drew where.

#include <vector>

#include "platform/vcl/tcontrol.h"

struct TShownPixels {
    int width = 0;
    int height = 0;
    std::vector<TColor> colors; // row by row, as 0x00BBGGRR

    // The colour at a point; clNone outside the picture.
    TColor At(int x, int y) const;
};

// Renders the control's client area (for a form: the area its children and its paint
// handler use, in client coordinates) with everything on it; false when it has none.
bool grab_shown_pixels(TControl* control, TShownPixels& out);
// The colour a palette entry (0xFF0000nn) stands for on this desktop, as 0x00BBGGRR;
// a plain colour comes back as it is.
TColor shown_color(TColor color);
