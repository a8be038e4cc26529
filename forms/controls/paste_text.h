#pragma once

// Pasting clipboard text into edit fields: an edit takes it in place of its selection, a
// memo as its whole text.

#include "platform/vcl/vcl_types.h"

class TControl;

void paste_text(TControl* control);
// A key handler: Shift+Insert and Ctrl+V paste; the key is left as it is.
void paste_text(TControl* control, WORD& key, TShiftState shift);
