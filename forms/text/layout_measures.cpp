/*
 * Holds the start values of the shared layout measures and sizes a button from its measured
 * caption.
 */
#include "forms/text/layout_measures.h"

#include "platform/os/state_resets.h"

#include <algorithm>

int CHAR_W = 12;
int LINE_HEIGHT = 14;
int FONT_HEIGHT = 12;
int OBJ_GAP = 3;
int SCROLL_WIDTH = 24;
TSize BUTTON_BORDER{15, 15};
TCanvas* global_DCP = nullptr;
[[maybe_unused]] const bool state_reset =
    plat::os::keep_initial(CHAR_W, LINE_HEIGHT, FONT_HEIGHT, OBJ_GAP, SCROLL_WIDTH, BUTTON_BORDER, global_DCP);

TSize button_size(const String& caption, TCanvas* canvas) {
    if (!canvas)
        return BUTTON_BORDER;
    const TSize text = canvas->TextExtent(caption);
    // The inner max keeps the bounds in order for very tall text; a caption 8 wide and 14 high
    // counts as 14 wide.
    const int width = std::clamp(text.cx, text.cy, std::max(text.cy, BUTTON_WIDTH_CAP));
    return {width + BUTTON_BORDER.cx, text.cy + BUTTON_BORDER.cy};
}
