/*
 * Finds a dialog's child window by walking its controls and comparing 16-bit ids; showing an item
 * and asking for its kind both start from that search.
 */
#include "forms/controls/dialog_items.h"

#include <cstdint>

#include "forms/controls/control_kinds.h"
#include "foundation/diag/debug_msg.h"
#include "platform/vcl/tcontrol.h"

HWND dialog_item(HWND dialog, short id) {
    TWinControl* parent = find_handle(dialog);
    if (!parent)
        return nullptr;
    for (int i = 0; i < parent->ControlCount(); ++i) {
        HWND h = parent->Controls(i)->Handle();
        // Without the null test a child with no handle would answer to id 0.
        if (h && dialog_item_id(h) == id)
            return h;
    }
    return nullptr;
}

short dialog_item_id(HWND item) {
    // Handle 0x12345 has the id 0x2345.
    return static_cast<short>(static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(item)));
}

void show_item(HWND dialog, short id) {
    TWinControl* item = find_handle(dialog_item(dialog, id));
    if (!item) {
        debug_msg(u"Invalid item # in show_item()", 1);
        return;
    }
    item->SetVisible(true);
    if (!focus_handle())
        focus_window(dialog);
}

bool is_edit_box(HWND dialog, short id) { return is_edit_box(dialog_item(dialog, id)); }
