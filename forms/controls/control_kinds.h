#pragma once

// Telling a control's kind by its own class name, and the helpers that work on window
// handles of the layer's registry.

#include "platform/os/window_handle.h"

class TObject;

// The kind lists: an entry's position (from 1) is the kind number. A plain entry equals the
// class name with letter case ignored; an entry "*X" matches every class whose name holds X,
// letter case regarded.
inline constexpr const char16_t* GET_STRING_KINDS =
    u"TEdit,TMemo,TButton,TLabel,TCheckBox,TRadioButton,TComboBox,TGroupBox,*Dialog";
inline constexpr const char16_t* SET_ITEM_KINDS =
    u"TEdit,TMemo,TCheckBox,TRadioButton,TButton,TBitBtn,TGroupBox,TComboBox,TLabel,*Dialog";

// The kind number of the object in the list; 0 for a live object and no list; -1 (after a
// diagnostic) for a null or dead pointer or a class outside the list. A dead pointer is never
// dereferenced: the registry of live objects decides.
int which_ptr(const TObject* object, const char16_t* where, const char16_t* list);

// Whether the class name matches one entry of a kind list.
bool kind_entry_matches(const char16_t* entry, int entry_length, const char16_t* class_name);

// The messages that fill and read a list-like window, by its kind.
struct TListMessages {
    unsigned add_string, set_item_data, get_count, set_cur_sel, get_cur_sel, get_item_data, delete_string,
        insert_string, reset_content;
};
extern const TListMessages LB_MSG;
extern const TListMessages CB_MSG;

// LB_MSG for list and check-list boxes, CB_MSG for combo boxes, null for an edit box; an
// unknown or dead window is reported and taken as a combo box.
const TListMessages* list_type(HWND window);
bool is_edit_box(HWND window);
// True for a handle whose low 32 bits, read unsigned, exceed 16000.
bool BadHandle(HWND window);
// The window's title: title, or "title: subtitle".
void set_heading(HWND window, const char16_t* title, const char16_t* subtitle);
