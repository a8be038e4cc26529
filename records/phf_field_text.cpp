// TPhfField: the text form of a field, changes by action letter, and the field report.

#include <cmath>
#include <cstring>

#include "foundation/build_variant.h"
#include "foundation/dates/date_text.h"
#include "foundation/dates/tymd.h"
#include "foundation/diag/debug_msg.h"
#include "foundation/text/number_text.h"
#include "foundation/text/text_compare.h"
#include "foundation/text/tstring.h"
#include "records/phf_field.h"

const char16_t* const true_synonymS[] = {u"true", u"yes", u"checked", u"on", nullptr};

namespace {

bool holds_any(const TString& t) { return t.IsAny(); }

// The date that a typed value sets: today, or the value read as a date.
int32_t date_from_text(const TString& value) {
    TYmd date(0);
    if (value.Eq(u"today", match_flag::no_case))
        return date.date;
    TString typed(value);
    return date.Get_date(typed, false, false);
}

int32_t moved_date(int32_t stored, double n) {
    TYmd date(stored > 0 ? stored : 0);
    date += static_cast<int>(n);
    return date.date;
}

void append_date_text(TString& out, int32_t d, const char16_t* format) {
    if (format && format[0]) {
        append_date(out, d, format);
    } else {
        int32_t shown = d;
        append_date(out, shown, true, false, false, false);
    }
}

// Where, in text, the entry that starts at the key at p ends (one past its last
// character); -1 when the entry is empty. The entry runs to the next word that carries a
// colon, without the blanks before that word.
int entry_end(const TString& text, int p, int key_length) {
    const char16_t* t = text.Str_ptr();
    const int n = text.Length();
    const int key_last = p + key_length - 1;
    int q = key_last + 1;
    while (q < n && t[q] != u':')
        ++q;
    if (q >= n)
        return n;
    int b = q;
    while (b > key_last && t[b] != u' ')
        --b;
    if (b == key_last)
        return -1;
    int e = b;
    while (e > key_last && t[e] == u' ')
        --e;
    if (e == key_last)
        return -1;
    return e + 1;
}

// Adds value to a text of entries. A value "key:..." takes the place of the entry of that
// key when the text has one (an empty entry stays as it is); anything else goes at the
// end, after a blank.
void add_entry(TString& t, const TString& value) {
    const char16_t* v = value.Str_ptr() ? value.Str_ptr() : u"";
    int colon = -1;
    for (int k = 1; k < value.Length(); ++k)
        if (v[k] == u':') {
            colon = k;
            break;
        }
    int p = -1;
    if (colon > 0) {
        TString key;
        key.Copy(v, colon + 1);
        p = t.FindStr(key.Str_ptr());
        if (p >= 0) {
            const int end = entry_end(t, p, colon + 1);
            if (end > p) {
                t.Takeout(p, end - p);
                t.Insert(v, p);
            }
        }
    }
    if (p < 0) {
        if (t.IsAny())
            t << u' ';
        t << value;
    }
}

// A yes/no cell: '=' sets it from whether the value is one of the yes words, '+' and '-'
// turn it over. True when the cell changed.
bool change_yes_no(TPhfField& field, int i, const TString& value, char action) {
    const double before = field.GetNum(i);
    if (action == '=')
        field.SetNum(in_string_list(value.Str_ptr() ? value.Str_ptr() : u"", true_synonymS) ? 1.0 : 0.0, i);
    else
        field.SetNum(before == 0.0 ? 1.0 : 0.0, i);
    return field.GetNum(i) != before;
}

} // namespace

void change_alpha(TString& text, const TString& value, char action, bool* changed) {
    const char16_t* v = value.Str_ptr() ? value.Str_ptr() : u"";
    bool did = false;
    if (action == '=') {
        if (text != value) {
            text = value;
            did = true;
        }
    } else if (action == '+') {
        if (!text.Contains(v)) {
            text << value;
            did = true;
        }
    } else if (action == '-') {
        if (!value.IsEmpty() && text.Contains(v)) {
            text.Takeout(v);
            did = true;
        }
    }
    if (did && changed)
        *changed = true;
}

// Appends element i of an array: dates one a line, "???" for a missing one; texts and
// numbers one a line too, but blank texts and zeros are left out.
void TPhfField::append_element(TString& result, const char16_t* date_format, int i) {
    if (var_type == 'L' && GetFieldType() == 'D') {
        if (!result.IsEmpty())
            result << u'\n';
        const auto d = static_cast<int32_t>(GetNum(i));
        if (d <= 0)
            result << INV_DATE;
        else
            append_date_text(result, d, date_format);
    } else if (var_type == 'S') {
        TString t;
        decode_text(t, i);
        if (t.IsEmpty() || t.IsBlank())
            return;
        if (holds_any(result))
            result << u'\n';
        result << t;
    } else if (var_type == 'H' || var_type == 'I' || var_type == 'i' || var_type == 'L') {
        const auto v = static_cast<long long>(GetNum(i));
        if (v == 0)
            return;
        if (!result.IsEmpty())
            result << u'\n';
        result << v;
    } else if (var_type == 'D' || var_type == 'F') {
        const double v = GetNum(i);
        if (v == 0.0)
            return;
        if (!result.IsEmpty())
            result << u'\n';
        result << v;
    }
}

// The text of a single value, by the type of the variable it is read into.
void TPhfField::scalar_text(TString& result, const char16_t* date_format) {
    switch (var_type) {
    case 'B':
        if (GetNum(1) != 0.0)
            result = u"Yes";
        break;
    case 'C':
        if (data[0] != ' ')
            result = static_cast<char16_t>(data[0]);
        break;
    case 'D':
        DECIMALS = static_cast<short>(decimals);
        result << GetNum(1);
        break;
    case 'F':
        DECIMALS = static_cast<short>(decimals);
        result << static_cast<double>(static_cast<float>(GetNum(1)));
        break;
    case 'I': result << static_cast<int>(GetNum(1)); break;
    case 'i': result << static_cast<int>(static_cast<short>(static_cast<int>(GetNum(1)))); break;
    case 'H': result << static_cast<long long>(GetNum(1)); break;
    case 'S': decode_text(result, 1); break;
    case 'L':
        if (type == 'D') {
            const auto d = static_cast<int32_t>(GetNum(1));
            if (d > 0)
                append_date_text(result, d, date_format);
            else
                result = INV_DATE;
        } else {
            result << static_cast<int>(static_cast<int32_t>(GetNum(1)));
        }
        break;
    default: break;
    }
}

void TPhfField::GetField(TString& result, const char16_t* date_format, int index) {
    if (no_data("is not setup in GetField()"))
        return;
    result = u"";
    if (elements <= 0) {
        scalar_text(result, date_format);
        return;
    }
    const int first = index != 0 ? index : 1;
    const int last = index != 0 ? index : elements;
    if (!element_ok(first) || !element_ok(last))
        return;
    for (int i = first; i <= last; ++i)
        append_element(result, date_format, i);
}

bool TPhfField::change_element(int i, const TString& value, char action, double n) {
    const bool is_date = var_type == 'L' && GetFieldType() == 'D';
    if (type == 'A' && width == 1) {
        data[SubStart(i)] = static_cast<uint8_t>(data[SubStart(i)] + static_cast<int>(n));
        return false;
    }
    if (type == 'A') {
        TString t;
        decode_text(t, i);
        bool changed = false;
        change_alpha(t, value, action, &changed);
        encode_text(t, i);
        return changed;
    }
    if (type == 'B')
        return change_yes_no(*this, i, value, action);
    if (is_date) {
        const int32_t d = action == '=' ? date_from_text(value) : moved_date(static_cast<int32_t>(GetNum(i)), n);
        SetNum(d, i);
        return false;
    }
    SetNum((action == '=' ? 0.0 : GetNum(i)) + n, i);
    return false;
}

// Changes the text of a scalar text field: '+' adds an entry by the key rule of add_entry
// unless the text already holds the value; '=' and '-' as change_alpha.
bool TPhfField::change_text_cell(const TString& value, char action) {
    TString t;
    decode_text(t, 1);
    bool changed = false;
    if (action != '+')
        change_alpha(t, value, action, &changed);
    else if (!t.Contains(value.Str_ptr() ? value.Str_ptr() : u"")) {
        add_entry(t, value);
        changed = true;
    }
    encode_text(t, 1);
    return changed;
}

bool TPhfField::ChangeField(int index, const char16_t* value_text, char action) {
    if (no_data("is not setup in ChangeField()"))
        return false;
    if (action != '=' && action != '+' && action != '-') {
        TString msg("Action: ");
        msg << action << " is invalid in ChangeField()";
        ErrMsg(msg.Chr_ptr('8'));
        return false;
    }
    const TString value(value_text ? value_text : u"");
    const bool one_char = type == 'A' && width == 1;
    double n = 0.0;
    bool changed = false;
    if (type == 'N' || type == 'D' || one_char) {
        n = str_float(value.Str_ptr() ? value.Str_ptr() : u"");
        if (action == '-')
            n = -n;
        changed = action == '=' || n != 0.0;
    }
    if (elements > 0) {
        const int first = index != 0 ? index : 1;
        const int last = index != 0 ? index : elements;
        if (!element_ok(first) || !element_ok(last))
            return false;
        for (int i = first; i <= last; ++i)
            changed = change_element(i, value, action, n) || changed;
        return changed;
    }
    if (type == 'A' && !one_char) {
        changed = change_text_cell(value, action);
    } else if (one_char) {
        if (action == '=')
            data[0] = static_cast<uint8_t>(value.IsEmpty() ? 0 : value.Str_ptr()[0] & 0xFF);
        else
            data[0] = static_cast<uint8_t>(data[0] + static_cast<int>(n));
    } else if (type == 'B') {
        changed = change_yes_no(*this, 1, value, action);
    } else if (type == 'D') {
        const int32_t d = action == '=' ? date_from_text(value) : moved_date(static_cast<int32_t>(GetNum(1)), n);
        SetNum(d, 1);
    } else {
        SetNum((action == '=' ? 0.0 : GetNum(1)) + n, 1);
    }
    if (changed && variable)
        CopyFieldToVar();
    return changed;
}

// --- reports

void TPhfField::ErrMsg(const char* text) {
    TString msg("Field: ");
    msg << name << " " << (text ? text : "");
    if (!is_installer_build()) {
        msg << "\n   pAttribute:";
        if (!attribute_list) {
            msg << " null";
        } else {
            msg << "\n  ";
            record_hooks().append_attribute_names(attribute_list, msg);
        }
        msg << "  FieldId: " << ScreenName(screen_field) << " linked: " << ScreenName(linked_control)
            << "\n   VarPtr=" << (variable ? "valid" : "null");
    }
    debug_msg(msg.Str_ptr(), 1);
}

void TPhfField::AlreadyLinked(const char* context) {
    TString msg(" (and others) are already linked to a var");
    if (context && context[0])
        msg << " @" << context;
    ErrMsg(msg.Chr_ptr('8'));
}

void TPhfField::BadFieldId(const char* kind) {
    TString msg("is being linked to a ");
    msg << kind << " variable\n   and an invalid screen object";
    ErrMsg(msg.Chr_ptr('8'));
}

void TPhfField::CopyName(char16_t* message) const {
    if (!message)
        return;
    int k = 0;
    for (; name[k] && k < 12; ++k)
        message[k] = static_cast<char16_t>(static_cast<unsigned char>(name[k]));
    message[k] = u'|';
    for (++k; k < 13; ++k)
        message[k] = u' ';
}
