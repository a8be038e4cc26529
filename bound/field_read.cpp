// A field: reading the bound variable back from the control that shows the field.
//
// A number typed into a control may lie outside what the variable holds; it is brought
// within the variable's range before it is converted (see clamp_cut).

#include <cstring>

#include "bound/screen_copies.h"
#include "bound/screen_fields.h"
#include "forms/attributes/attribute_list.h"
#include "forms/base/base_form.h"
#include "forms/controls/control_values.h"
#include "foundation/dates/date_parse.h"
#include "foundation/dates/date_text.h"
#include "foundation/lists/tlistn.h"
#include "foundation/text/tstring.h"
#include "platform/vcl/tcontrol.h"
#include "records/phf_field.h"

// Moves what the user typed or ticked in a control into the C++ variable bound to a field.
// CopyScreenToVar settles which control to read, sends list variables to read_array and
// integer-held dates to read_date, and handles the other scalars itself by type letter. Numbers
// arrive as double and go through store_number or, for lists, store_element, which fit them to the
// variable. The answer is null or a message pointer; the two named messages are shared writable
// buffers, so a later refusal of the same kind overwrites the field name in the earlier one.
char16_t phf_too_many_msG[] = u"NNNNNNNNNNNN|Too many items in list";
char16_t phf_date_msG[] = u"NNNNNNNNNNNN|Give date as: mmm dd, yyyy (eg: Jan 15, 2008)";

namespace {

// The record file functions answer with a literal of their own that has the same text, so a caller
// must compare the characters, not the address.
const char16_t* const SHOWN = u"*SHOWN";

const char16_t* named_message(const TPhfField& f, char16_t* message) {
    f.CopyName(message);
    return message;
}

// Stores a number into scalar variable of the given kind.
void store_number(void* variable, char var_type, double v) {
    // The letter must match the real type behind the pointer, since the cast is unchecked. Narrow
    // kinds stop at their ends: 40000 typed for 'i' is stored as 32767, and -2.7 becomes -2.
    switch (var_type) {
    case 'D': *static_cast<double*>(variable) = v; break;
    case 'F': *static_cast<float*>(variable) = clamp_float(v); break;
    case 'H': *static_cast<long long*>(variable) = clamp_cut<long long>(v); break;
    case 'I': *static_cast<int*>(variable) = clamp_cut<int32_t>(v); break;
    case 'L': *static_cast<TLong*>(variable) = clamp_cut<int32_t>(v); break;
    case 'i': *static_cast<short*>(variable) = clamp_cut<short>(v); break;
    default: break;
    }
}

// Element i of a number or bool list.
void store_element(void* variable, char var_type, int i, double v) {
    // i counts from 1, as the lists do. For a bool list any number other than 0 means true, which
    // accepts the 1 and 0 that showing the list writes.
    switch (var_type) {
    case 'B': list_of<bool>(variable)[i] = v != 0.0; break;
    case 'D': list_of<double>(variable)[i] = v; break;
    case 'F': list_of<float>(variable)[i] = clamp_float(v); break;
    case 'H': list_of<long long>(variable)[i] = clamp_cut<long long>(v); break;
    case 'I': list_of<int>(variable)[i] = clamp_cut<int32_t>(v); break;
    case 'L': list_of<TLong>(variable)[i] = clamp_cut<int32_t>(v); break;
    default: break;
    }
}

// A date typed into the control: "???" (and "??") is no date, a bare year above 1231 counts
// for the field "SINCE", anything else is read as a typed date.
const char16_t* read_date(TPhfField& f, TControl* source) {
    TString text;
    get_string_item(text, source, false);
    int32_t date = 0;
    if (text != INV_DATE && text != INV_DATE + 1 && !text.IsEmpty()) {
        const int32_t n = clamp_cut<int32_t>(text.Get_num());
        // A typed 1999 becomes 19990000, a year with month and day 0, which show_date turns back
        // into 1999. The name must be exactly SINCE here, while BIRTH below may stand anywhere in
        // the name.
        if (n < 10000 && n > 1231 && std::strcmp(f.name, "SINCE") == 0) {
            date = n * 10000;
        } else {
            date = get_date(text, std::strstr(f.name, "BIRTH") != nullptr, 'G');
            if (date == 0)
                return named_message(f, phf_date_msG);
        }
    }
    store_number(f.variable, f.var_type, date);
    return nullptr;
}

// given tells whether the caller supplied the control. It matters for bool lists: without it they
// are read from the field's control array, with it they are read as numbers from a memo, like the
// number lists.
const char16_t* read_array(TPhfField& f, TControl* source, bool given) {
    switch (f.var_type) {
    case 'S': {
        if (!is_edit_box(source))
            return nullptr;
        // Every line of the box must find an element.
        if (!copy_to_array(list_of<TString>(f.variable), source->Caption().c_str()))
            return named_message(f, phf_too_many_msG);
        return nullptr;
    }
    case 'B':
        if (!given) {
            if (!f.control_array)
                return nullptr;
            auto& flags = list_of<bool>(f.variable);
            // The first control decides for the whole array. Controls are counted from 0 and flags
            // from 1, so control_array[0] fills flags[1]; with buttons the array must hold at
            // least f.elements controls.
            if (is_button_control(f.control_array[0])) {
                for (int i = 1; i <= f.elements; ++i)
                    flags[i] = is_checked(f.control_array[i - 1]);
            } else {
                // A single control that is no button gives the first flag; the other flags keep
                // their values.
                flags[1] = get_item(f.control_array[0]) != 0.0;
            }
            return nullptr;
        }
        break;
    case 'D':
    case 'F':
    case 'H':
    case 'I':
    case 'L': break;
    default: return nullptr;
    }
    if (!is_class(source, u"TMemo")) {
        // The control access reports a control of another kind.
        TListN<TString> unused("nums", f.elements);
        get_string_item(unused, source);
        return SHOWN;
    }
    // The lines are gathered as text first, so a memo that is refused changes no element of the
    // variable.
    TListN<TString> nums("nums", f.elements);
    if (!get_string_item(nums, source))
        return named_message(f, phf_too_many_msG);
    for (int i = 1; i <= f.elements; ++i)
        store_element(f.variable, f.var_type, i, nums[i].Get_num());
    return nullptr;
}

} // namespace

const char16_t* CopyScreenToVar(TPhfField& f, TControl* control) {
    if (!is_real_control(control))
        control = nullptr;
    if (!f.variable || (!control && f.screen_field == NOT_DISPLAYED))
        return nullptr;
    // A control array alone is enough to go on, because bool lists are read from it without a
    // screen field.
    if (!control && !is_real_control(f.screen_field) && !f.control_array) {
        TString report(NOT_LINKED);
        report << "CopyScreenToVar)";
        f.ErrMsg(report.Chr_ptr('8'));
        return SHOWN;
    }
    TControl* const source = control ? control : f.screen_field;
    if (f.elements > 0)
        return read_array(f, source, control != nullptr);
    if (f.attribute_list && control) {
        f.ErrMsg("!<- from TEdit in CopyVarToScreen()");
        return nullptr;
    }
    switch (f.var_type) {
    case 'S': {
        auto& text = *static_cast<TString*>(f.variable);
        // An attribute list supplies the value itself; when it has no entries the variable is left
        // as it was.
        if (!f.attribute_list)
            get_string_item(text, source, false);
        else if (f.attribute_list->Count() > 0)
            f.attribute_list->GetValue(text);
        break;
    }
    case 'C': {
        char& c = *static_cast<char*>(f.variable);
        if (f.attribute_list) {
            c = f.attribute_list->GetValue();
        } else {
            // Zero-filled, so an empty control leaves first[0] at 0 and the variable gets a blank.
            char first[2] = {};
            get_char_item(first, 1, source);
            c = first[0] ? first[0] : ' ';
        }
        break;
    }
    case 'B':
        // The check mark is read only from the field's own button; a control passed in is read as
        // a number, nonzero meaning true.
        if (!control && is_button_control(source))
            *static_cast<bool*>(f.variable) = is_checked(source);
        else
            *static_cast<bool*>(f.variable) = get_item(source) != 0.0;
        break;
    case 'D':
    case 'F':
    case 'H':
    case 'I':
    case 'L':
    case 'i':
        // A yyyymmdd date such as 20080115 does not fit a short, so 'i' is kept out of date
        // reading and, like 'D' and 'F', takes the plain number.
        if (f.GetFieldType() == 'D' && f.var_type != 'D' && f.var_type != 'F' && f.var_type != 'i')
            return read_date(f, source);
        store_number(f.variable, f.var_type, get_item(source));
        break;
    default: break;
    }
    return nullptr;
}
