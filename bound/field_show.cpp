// A field: showing the bound variable in the control that shows the field.
//
// The variable type letter names the C++ type behind the variable pointer, as everywhere
// in the record code; a 64-bit list ('H' array) is bound only for the moment that a field
// without a variable of its own is shown or read.

#include <cstring>

#include "bound/screen_copies.h"
#include "bound/screen_fields.h"
#include "forms/attributes/attribute_list.h"
#include "forms/base/base_form.h"
#include "forms/controls/control_values.h"
#include "forms/controls/list_items.h"
#include "foundation/dates/date_text.h"
#include "foundation/dates/date_time.h"
#include "foundation/lists/tlistn.h"
#include "foundation/text/number_text.h"
#include "foundation/text/tstring.h"
#include "records/phf_field.h"

// Writes the value of a field's bound variable into a control, in the opposite direction to
// CopyScreenToVar. CopyVarToScreen picks the given control or the field's own, sets DECIMALS, then
// hands lists to show_array and single values to a branch chosen by type letter, with integer-held
// dates going on to show_date. Text and character fields with an attribute list are displayed by
// that list on the screen field. Blank characters and missing dates are written in forms the
// reading side takes back: an empty text and INV_DATE.
const char* const NOT_LINKED = "is not linked to a screen field\n   (in ";

namespace {

// A date cell holds yyyymmdd; a bare year has month and day 0.
void show_date(TControl* target, const char* name, int64_t value) {
    const bool since = std::strcmp(name, "SINCE") == 0;
    // Held to the 32-bit range rather than wrapped, so a 64-bit value too large for a date cannot
    // turn into a plausible one.
    int32_t date = clamp_cut<int32_t>(static_cast<double>(value));
    // 19990000 has remainder 0 and is shown as 1999; 19990315 leaves 315 and goes on as a full
    // date.
    if (date > 0 && since && date % 10000 == 0) {
        set_item(target, static_cast<int>(date / 10000));
        return;
    }
    // For SINCE even zero or a negative value goes to set_date_item. For other fields such a value
    // is shown as INV_DATE, which read_date stores as 0, so a negative value does not survive the
    // round trip.
    if (date > 0 || since)
        set_date_item(target, date, true);
    else
        set_item(target, INV_DATE);
}

// The integer a scalar variable of an integer kind holds.
int64_t integer_of(void* variable, char var_type) {
    // Widens each integer kind to 64 bits so the caller needs one path for all four; any other
    // letter gives 0.
    switch (var_type) {
    case 'H': return *static_cast<long long*>(variable);
    case 'I': return *static_cast<int*>(variable);
    case 'L': return static_cast<int32_t>(*static_cast<TLong*>(variable));
    case 'i': return *static_cast<short*>(variable);
    default: return 0;
    }
}

// Element i of a number or bool list as the text of one memo line.
TString element_text(void* variable, char var_type, int i) {
    // Flags become 1 or 0, which store_element turns back into bools. A letter without a case
    // leaves the text empty.
    TString t;
    switch (var_type) {
    case 'B': t = list_of<bool>(variable)[i] ? 1 : 0; break;
    case 'D': t = list_of<double>(variable)[i]; break;
    case 'F': t = static_cast<double>(list_of<float>(variable)[i]); break;
    case 'H': t = list_of<long long>(variable)[i]; break;
    case 'I': t = list_of<int>(variable)[i]; break;
    case 'L': t = static_cast<int>(static_cast<int32_t>(list_of<TLong>(variable)[i])); break;
    default: break;
    }
    return t;
}

// given has the same meaning as in read_array. The variable must already be a list of the type its
// letter names, with elements 1 to f.elements present.
void show_array(TPhfField& f, TControl* target, bool given) {
    void* const variable = f.variable;
    const char var_type = f.var_type;
    const int elements = f.elements;
    switch (var_type) {
    case 'S': {
        auto& texts = list_of<TString>(variable);
        // An edit box takes the texts directly. Any other control is treated as a list box if it
        // is the field's own, but is reported if the caller passed it in.
        if (is_edit_box(target))
            set_item(target, texts, 0, 1);
        else if (!given)
            add_list_box(target, texts, nullptr);
        else
            f.ErrMsg("!-> TEdit in CopyVarToScreen()");
        return;
    }
    case 'B':
        // The field's own bool list goes to its control array, and without one nothing is shown.
        // With a given control the list falls through to the text lines below, one flag per line.
        if (!given) {
            if (!f.control_array)
                return;
            auto& flags = list_of<bool>(variable);
            if (is_button_control(f.control_array[0])) {
                for (int i = 1; i <= elements; ++i)
                    set_button_state(f.control_array[i - 1], flags[i] ? 1 : 0);
            } else {
                // One control for the whole list shows the first flag, as reading it
                // takes the first flag from it.
                set_item(f.control_array[0], flags[1] ? 1 : 0);
            }
            return;
        }
        break;
    case 'D':
    case 'F':
    case 'H':
    case 'I':
    case 'L': break;
    default: return;
    }
    // Built in a separate text list because the control takes lines of text, whatever the element
    // type.
    TListN<TString> nums("nums", elements);
    for (int i = 1; i <= elements; ++i)
        nums[i] = element_text(variable, var_type, i);
    set_item(target, nums, 0, 1);
}

} // namespace

void CopyVarToScreen(TPhfField& f, TControl* control) {
    if (!is_real_control(control))
        control = nullptr;
    // A field without a variable is passed over silently here; CopyFieldToScreen binds a temporary
    // one before calling.
    if (!f.variable)
        return;
    if (!control && f.screen_field == NOT_DISPLAYED)
        return;
    if (!control && !is_real_control(f.screen_field) && !f.control_array) {
        TString report(NOT_LINKED);
        report << "CopyVarToScreen)";
        f.ErrMsg(report.Chr_ptr('8'));
        return;
    }
    TControl* const target = control ? control : f.screen_field;
    // A shared setting, written before any value of this field is shown and not put back, so it
    // still holds this field's decimals after the call.
    DECIMALS = static_cast<short>(f.decimals);

    if (f.elements > 0) {
        show_array(f, target, control != nullptr);
        return;
    }
    // The list displays on f.screen_field, so it cannot serve another control; the request is
    // reported and nothing is shown.
    if (f.attribute_list && control) {
        f.ErrMsg("!-> TEdit in CopyVarToScreen()");
        return;
    }
    switch (f.var_type) {
    case 'S':
        if (f.attribute_list)
            f.attribute_list->Display(f.screen_field, *static_cast<TString*>(f.variable), nullptr, f.width);
        else
            set_item(target, static_cast<TString*>(f.variable)->Str_ptr());
        break;
    case 'C': {
        const char c = *static_cast<char*>(f.variable);
        if (f.attribute_list) {
            f.attribute_list->Display(f.screen_field, c, false);
        } else {
            TString one;
            // Blank and zero both show as an empty text. Reading that back gives a blank, so a
            // zero character returns as ' '.
            if (c != ' ' && c != '\0')
                one << static_cast<char16_t>(static_cast<unsigned char>(c));
            set_item(target, one.Str_ptr());
        }
        break;
    }
    case 'B': {
        const int on = *static_cast<bool*>(f.variable) ? 1 : 0;
        // Mirrors the reading side: the check mark is used for the field's own button, the number
        // 1 or 0 for anything else.
        if (!control && is_button_control(target))
            set_button_state(target, on);
        else
            set_item(target, on);
        break;
    }
    case 'D': set_item(target, *static_cast<double*>(f.variable)); break;
    case 'F': set_item(target, static_cast<double>(*static_cast<float*>(f.variable))); break;
    case 'H':
    case 'I':
    case 'L':
    case 'i': {
        const int64_t v = integer_of(f.variable, f.var_type);
        // Short variables are shown as plain numbers even in a date field, matching how they are
        // read.
        if (f.GetFieldType() == 'D' && f.var_type != 'i')
            show_date(target, f.name, v);
        else if (f.var_type == 'I' && v == 0 && std::strstr(f.name, "ENV#"))
            set_item(target, u"");
        else
            set_item(target, static_cast<long long>(v));
        break;
    }
    default: break;
    }
}

bool is_button_control(const TControl* control) {
    return is_class(control, u"TCheckBox") || is_class(control, u"TRadioButton");
}

bool ToggleItem(TPhfField& f) { return f.attribute_list ? f.attribute_list->ToggleItem(0) : false; }

void SetMaxChars(TPhfField& f) {
    // Fields without a real control are skipped, so the record-wide SetMaxChars can call this for
    // each field unchecked.
    if (is_real_control(f.screen_field))
        set_max_size(f.screen_field, f.text_length);
}
