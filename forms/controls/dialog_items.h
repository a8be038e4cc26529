#pragma once

// The items of a dialog by id. An item's id is the low 16 bits of its window handle (the
// layer's registry id), and a dialog's items are its windowed child controls.

#include "platform/os/window_handle.h"

// The child window of the dialog with that id; null when the dialog is gone or has none.
HWND dialog_item(HWND dialog, short id);
// The id by which a dialog names the item window.
short dialog_item_id(HWND item);

// Shows the dialog's item; when no window of ours has the keyboard focus, the dialog takes
// it. An unknown item is reported.
void show_item(HWND dialog, short id);
// Whether the dialog's item is an edit box (decided by its class name as for a window).
bool is_edit_box(HWND dialog, short id);
