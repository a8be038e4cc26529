/*
 * Assigns the starting values one by one, after deleting any open progress window. The main window
 * and main form pointers are only cleared; the objects stay.
 */
#include "forms/state/forms_state.h"

#include "forms/base/base_form.h"
#include "forms/progress/progress_window.h"
#include "forms/text/layout_measures.h"

void reset_forms_state() {
    delete_progress_msg();
    main_winP = nullptr;
    prog_initializeD = false;
    CHAR_W = 12;
    LINE_HEIGHT = 14;
    FONT_HEIGHT = 12;
    OBJ_GAP = 3;
    SCROLL_WIDTH = 24;
    BUTTON_BORDER = TSize{15, 15};
    global_DCP = nullptr;
    win_scalinG = 1.0f;
    back_coloR = clWindow;
    control_coloR = clWindow;
    pMain = nullptr;
}
