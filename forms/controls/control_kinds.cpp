/*
 * Decides what a control is by comparing its class name with a comma-separated list and turning
 * the matching position into a number. which_ptr tests in a fixed order, null, then alive, then
 * class, and the object is touched only after the second test; each failure goes to debug_msg and
 * yields -1. list_type and set_heading first turn a window handle into a control through
 * find_handle, and list_type then picks a message table from letters of the class name.
 */
#include "forms/controls/control_kinds.h"

#include <cstdint>

#include "foundation/diag/debug_msg.h"
#include "foundation/text/tstring.h"
#include "platform/vcl/tcontrol.h"

namespace {

// Only A to Z are folded, so an accented letter has to match exactly.
char16_t ascii_lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

bool contains_exact(const char16_t* hay, const char16_t* needle, int needle_length) {
    const int hay_length = text_length(hay);
    // A needle longer than the text gives no pass and so false; an empty needle, from an entry of
    // just "*", matches every name.
    for (int start = 0; start + needle_length <= hay_length; ++start) {
        int k = 0;
        while (k < needle_length && hay[start + k] == needle[k])
            ++k;
        if (k == needle_length)
            return true;
    }
    return false;
}

void report_null(const char16_t* where) {
    TString m(u"Invalid control at: ");
    m << where << u" ptr=null";
    debug_msg(m.Str_ptr(), 1);
}

} // namespace

const TListMessages LB_MSG = {0x0180, 0x019A, 0x018B, 0x0186, 0x0188, 0x0199, 0x0182, 0x0181, 0x0184};
const TListMessages CB_MSG = {0x0143, 0x0151, 0x0146, 0x014E, 0x0147, 0x0150, 0x0144, 0x014A, 0x014B};

bool kind_entry_matches(const char16_t* entry, int entry_length, const char16_t* class_name) {
    if (entry_length > 0 && entry[0] == u'*')
        return contains_exact(class_name, entry + 1, entry_length - 1);
    if (text_length(class_name) != entry_length)
        return false;
    for (int i = 0; i < entry_length; ++i)
        if (ascii_lower(entry[i]) != ascii_lower(class_name[i]))
            return false;
    return true;
}

int which_ptr(const TObject* object, const char16_t* where, const char16_t* list) {
    if (!where)
        where = u"";
    if (!object) {
        report_null(where);
        return -1;
    }
    // A pointer that outlived its object is reported with its value and never followed.
    if (!object_alive(object)) {
        const auto low = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(object));
        TString m(u"Invalid control at: ");
        m << where << u" ptr=" << static_cast<int>(static_cast<std::int32_t>(low));
        debug_msg(m.Str_ptr(), 1);
        return -1;
    }
    if (!list || !list[0])
        return 0;
    const String class_name = object->ClassName();
    int kind = 1;
    const char16_t* entry = list;
    // Walks the list entry by entry: for TMemo in "TEdit,TMemo" the first length is 5, entry moves
    // on by 6 past the comma, and kind 2 is returned.
    for (;;) {
        int length = 0;
        while (entry[length] && entry[length] != u',')
            ++length;
        if (kind_entry_matches(entry, length, class_name.c_str()))
            return kind;
        if (!entry[length])
            break;
        entry += length + 1;
        ++kind;
    }
    // An object that is no component has no name to show, so the message leaves it out.
    const auto* component = dynamic_cast<const TComponent*>(object);
    TString m(u"Control ");
    if (component)
        m << component->Name().c_str();
    m << u" is a: " << class_name.c_str() << u"\n   instead of " << list << u" at: " << where;
    debug_msg(m.Str_ptr(), 1);
    return -1;
}

const TListMessages* list_type(HWND window) {
    TWinControl* control = find_handle(window);
    if (!control) {
        debug_msg(u"Invalid list handle in list_type()", 1);
        return &CB_MSG;
    }
    const String name = control->ClassName().substr(0, 8);
    const char16_t second = name.size() > 1 ? name[1] : u'\0';
    const char16_t third = name.size() > 2 ? name[2] : u'\0';
    // TListBox is told by its L, TEdit by its E; TComboBox and TCheckListBox share the C, so their
    // third letters, o and h, part them.
    if (second == u'L')
        return &LB_MSG;
    if (second == u'E')
        return nullptr;
    if (second == u'C')
        return third == u'O' || third == u'o' ? &CB_MSG : &LB_MSG;
    TString m(u"Unknown list box type: ");
    m << name.c_str();
    debug_msg(m.Str_ptr(), 1);
    return &CB_MSG;
}

bool is_edit_box(HWND window) { return list_type(window) == nullptr; }

bool BadHandle(HWND window) { return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(window)) > 16000u; }

void set_heading(HWND window, const char16_t* title, const char16_t* subtitle) {
    TWinControl* control = find_handle(window);
    if (!control)
        return;
    String caption = title ? title : u"";
    if (subtitle && subtitle[0])
        caption += String(u": ") + subtitle;
    control->SetCaption(caption);
}
