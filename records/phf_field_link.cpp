// TPhfField: binding one program variable, and the copies between variable and field.
//
// Once bound, the variable type letter names the C++ type behind the variable pointer
// (with the field's scalar or array form); every copy below relies on that.

#include <cmath>
#include <cstdint>
#include <limits>

#include "foundation/lists/tlistn.h"
#include "foundation/text/tstring.h"
#include "records/phf_field.h"

namespace {

// Ties a field to one variable of the program and moves values between that variable and the
// field's bytes. Most LinkVar overloads pass a letter test and a new letter through link_scalar or
// link_list to bind_variable, which stores an untyped pointer; the string and bool-list overloads
// make the same kind of checks themselves. CopyFieldToVar, CopyVarToField and VarChanged then pick
// their cast by that letter, with numbers passing as double through GetNum and SetNum. They do
// nothing while no variable is bound. Only the address is kept, so the variable must outlive the
// binding or be released with UnLink first.
bool any_double(char t) { return t == 'D' || t == 'F'; }
bool only_float(char t) { return t == 'F'; }
// The integer tests widen step by step: a field with letter 'i' may go into a short, int, long or
// int64, while one with 'H' passes only the int64 test. Each test also accepts the letter its own
// binding writes, so linking the same variable again still passes.
bool int64_ok(char t) { return t == 'H' || t == 'I' || t == 'L' || t == 'i'; }
bool long_ok(char t) { return t == 'I' || t == 'L' || t == 'i'; }
bool int_ok(char t) { return t == 'I' || t == 'i'; }
bool short_ok(char t) { return t == 'i'; }
bool bool_ok(char t) { return t == 'B'; }
bool char_ok(char t) { return t == 'C'; }
bool string_ok(char t) { return t == 'S'; }

// Cuts toward zero, holding values that a damaged cell may carry within the type.
int64_t cut64(double v) {
    // NaN fails both range comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(v))
        return 0;
    // The limit sits a little under 2^63 (about 9.223e18), so whatever reaches the cast fits; a
    // value between the two also becomes the maximum.
    if (v >= 9.2e18)
        return std::numeric_limits<int64_t>::max();
    if (v <= -9.2e18)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(v);
}

int32_t cut32(double v) {
    // Going through cut64 first makes the 32-bit comparisons exact integer ones. 3e9 becomes
    // 2147483647, and -2.7 becomes -2.
    const int64_t w = cut64(v);
    if (w > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (w < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(w);
}

// Relative comparison, so the tolerance grows with the values: 1000000 and 1000000.0000001 differ
// by about 1e-13 of their size and count as equal. b must not be zero; the callers handle that
// case before calling.
bool near_equal(double a, double b) {
    const double r = a / b - 1.0;
    return r > -1e-12 && r < 1e-12;
}

} // namespace

// Binds a scalar (wants_list false) or a list variable; the checks run in the order
// whose first failure gives the result letter.
char TPhfField::bind_variable(void* v, TControl* control, const char* refusal, const char* word, bool (*accepts)(char),
                              char letter, bool wants_list) {
    const bool shape_ok = wants_list ? elements >= 1 : elements == 0;
    if (!accepts(var_type) || !shape_ok) {
        ErrMsg(refusal);
        return 'V';
    }
    // Binding the same variable again is allowed and may change its control; a different one needs
    // UnLink first.
    if (variable && variable != v) {
        AlreadyLinked(nullptr);
        return 'L';
    }
    if (!control) {
        BadFieldId(word);
        return 'S';
    }
    // Nothing in the field changes before this point, so a refused call leaves an earlier binding
    // as it was.
    variable = v;
    linked_control = screen_field = control;
    // The letter now describes the variable and no longer the field's own layout. A field with 'i'
    // linked to an int becomes 'I', and the copies then write a whole int.
    var_type = letter;
    return ' ';
}

// The type of v is lost here, so the letter must name exactly V; a wrong pair would make the
// copies write through the wrong pointer type.
template <class V>
char TPhfField::link_scalar(V& v, TControl* control, const char* refusal, const char* word, bool (*accepts)(char),
                            char letter) {
    return bind_variable(&v, control, refusal, word, accepts, letter, false);
}

template <class L>
char TPhfField::link_list(L& v, TControl* control, const char* refusal, const char* word, bool (*accepts)(char),
                          char letter) {
    const char r = bind_variable(&v, control, refusal, word, accepts, letter, true);
    // The list is stretched only once it is bound, because the copies index it from 1 to elements;
    // a refused list is left alone.
    if (r == ' ')
        v.Stretch(elements, 1);
    return r;
}

// Accepts a field with the float letter too, and changes the letter to 'D' so that the copies
// treat the variable as a double.
char TPhfField::LinkVar(double& v, TControl* c) {
    return link_scalar(v, c, "!-> double var", "double", any_double, 'D');
}
char TPhfField::LinkVar(float& v, TControl* c) { return link_scalar(v, c, "!-> float var", "float", only_float, 'F'); }
char TPhfField::LinkVar(long long& v, TControl* c) {
    return link_scalar(v, c, "!-> int64 var", "int64", int64_ok, 'H');
}
char TPhfField::LinkVar(TLong& v, TControl* c) { return link_scalar(v, c, "!-> long var", "long", long_ok, 'L'); }
char TPhfField::LinkVar(int& v, TControl* c) { return link_scalar(v, c, "!-> int var", "int", int_ok, 'I'); }
char TPhfField::LinkVar(short& v, TControl* c) { return link_scalar(v, c, "!-> short var", "short", short_ok, 'i'); }
char TPhfField::LinkVar(bool& v, TControl* c) { return link_scalar(v, c, "!-> bool var", "bool", bool_ok, 'B'); }

char TPhfField::LinkVar(char& v, TControl* c, TAttributeList* list) {
    const char r = link_scalar(v, c, "!-> char var", "char", char_ok, 'C');
    if (r != ' ')
        return r;
    attribute_list = list;
    // The control and the list must fit together: a real control needs an attribute list, and
    // either marker needs a null one. This test comes after the binding, so its 'S' leaves the
    // variable bound.
    const bool marker = c == NO_SCREEN_FIELD || c == NOT_DISPLAYED;
    if (marker == (list != nullptr)) {
        ErrMsg(c == NO_SCREEN_FIELD ? " is being linked to an invalid screen field"
                                    : " is being linked to a valid screen field");
        return 'S';
    }
    return ' ';
}

// Follows the order of checks in bind_variable, written out here so that context can reach the
// AlreadyLinked report.
char TPhfField::LinkVar(TString& v, TControl* c, TAttributeList* list, const char* context) {
    if (!string_ok(var_type) || elements != 0) {
        ErrMsg("!-> string var");
        return 'V';
    }
    if (variable && variable != &v) {
        AlreadyLinked(context);
        return 'L';
    }
    if (!c) {
        BadFieldId("TString");
        return 'S';
    }
    variable = &v;
    linked_control = screen_field = c;
    var_type = 'S';
    attribute_list = list;
    // Looser than the char rule: a list is refused only with NO_SCREEN_FIELD, and a control
    // without a list is accepted.
    if (list && c == NO_SCREEN_FIELD) {
        ErrMsg(" is being linked to an invalid screen field");
        return 'S';
    }
    return ' ';
}

char TPhfField::LinkVar(TListN<TString>& v, TControl* c) {
    return link_list(v, c, "!-> alpha array", "TString[]", string_ok, 'S');
}
char TPhfField::LinkVar(TListN<int>& v, TControl* c) { return link_list(v, c, "!-> int array", "int[]", int_ok, 'I'); }
char TPhfField::LinkVar(TListN<TLong>& v, TControl* c) {
    return link_list(v, c, "!-> long array", "int[]", long_ok, 'L');
}
char TPhfField::LinkVar(TListN<float>& v, TControl* c) {
    return link_list(v, c, "!-> float array", "double[]", any_double, 'F');
}
char TPhfField::LinkVar(TListN<double>& v, TControl* c) {
    return link_list(v, c, "!-> double array", "double[]", any_double, 'D');
}

// Takes an array of controls in place of a single one, and the array may be null. The field keeps
// the caller's pointer, so the array must live as long as the binding.
char TPhfField::LinkVar(TListN<bool>& v, TControl** controls) {
    if (!bool_ok(var_type) || elements < 1) {
        ErrMsg("!-> bool array");
        return 'V';
    }
    if (variable && variable != &v) {
        AlreadyLinked(nullptr);
        return 'L';
    }
    variable = &v;
    control_array = controls;
    linked_control = controls ? controls[0] : nullptr;
    screen_field = NO_SCREEN_FIELD;
    var_type = 'B';
    v.Stretch(elements, 1);
    return ' ';
}

// Leaves var_type at the letter of the last binding, and the next LinkVar tests that letter. The
// attribute list pointer stays as well.
void TPhfField::UnLink() {
    variable = nullptr;
    linked_control = nullptr;
    screen_field = NO_SCREEN_FIELD;
    control_array = nullptr;
}

void TPhfField::CopyFieldToVar() {
    if (!variable)
        return;
    if (no_data("is not setup in CopyFieldToVar()"))
        return;
    if (elements > 0) {
        for (int i = 1; i <= elements; ++i) {
            // List elements and field elements are both numbered from 1, so i serves for both.
            switch (var_type) {
            case 'S': decode_text((*static_cast<TListN<TString>*>(variable))[i], i); break;
            case 'B': (*static_cast<TListN<bool>*>(variable))[i] = GetNum(i) != 0.0; break;
            case 'D': (*static_cast<TListN<double>*>(variable))[i] = GetNum(i); break;
            case 'F': (*static_cast<TListN<float>*>(variable))[i] = static_cast<float>(GetNum(i)); break;
            case 'I': (*static_cast<TListN<int>*>(variable))[i] = cut32(GetNum(i)); break;
            case 'L': (*static_cast<TListN<TLong>*>(variable))[i] = cut32(GetNum(i)); break;
            case 'H': (*static_cast<TListN<long long>*>(variable))[i] = cut64(GetNum(i)); break;
            default: return;
            }
        }
        return;
    }
    switch (var_type) {
    case 'S': decode_text(*static_cast<TString*>(variable), 1); break;
    // A char takes the first byte of the cell as it is, with no number or text conversion.
    case 'C': *static_cast<char*>(variable) = static_cast<char>(data[0]); break;
    case 'B': *static_cast<bool*>(variable) = GetNum(1) != 0.0; break;
    case 'D': *static_cast<double*>(variable) = GetNum(1); break;
    case 'F': *static_cast<float*>(variable) = static_cast<float>(GetNum(1)); break;
    case 'H': *static_cast<long long*>(variable) = cut64(GetNum(1)); break;
    case 'I': *static_cast<int*>(variable) = cut32(GetNum(1)); break;
    case 'L': *static_cast<TLong*>(variable) = cut32(GetNum(1)); break;
    // Held to 32 bits first, then reduced to the low 16: 70000 arrives as 4464.
    case 'i': *static_cast<short*>(variable) = static_cast<short>(cut32(GetNum(1))); break;
    default: break;
    }
}

// The reverse of CopyFieldToVar, with the same letters and casts; a case changed in one needs the
// matching change in the other.
void TPhfField::CopyVarToField() {
    if (!variable)
        return;
    if (no_data("is not setup in CopyVarToField()"))
        return;
    if (elements > 0) {
        for (int i = 1; i <= elements; ++i) {
            switch (var_type) {
            case 'S': encode_text((*static_cast<TListN<TString>*>(variable))[i], i); break;
            case 'B': SetNum((*static_cast<TListN<bool>*>(variable))[i] ? 1.0 : 0.0, i); break;
            case 'D': SetNum((*static_cast<TListN<double>*>(variable))[i], i); break;
            case 'F': SetNum((*static_cast<TListN<float>*>(variable))[i], i); break;
            case 'I': SetNum((*static_cast<TListN<int>*>(variable))[i], i); break;
            case 'L': SetNum(static_cast<int32_t>((*static_cast<TListN<TLong>*>(variable))[i]), i); break;
            case 'H': SetNum(static_cast<double>((*static_cast<TListN<long long>*>(variable))[i]), i); break;
            default: return;
            }
        }
        return;
    }
    switch (var_type) {
    case 'S': encode_text(*static_cast<TString*>(variable), 1); break;
    case 'C': data[0] = static_cast<uint8_t>(*static_cast<char*>(variable)); break;
    case 'B': SetNum(*static_cast<bool*>(variable) ? 1.0 : 0.0, 1); break;
    case 'D': SetNum(*static_cast<double*>(variable), 1); break;
    case 'F': SetNum(*static_cast<float*>(variable), 1); break;
    // SetNum takes a double, which holds integers exactly up to 2^53.
    case 'H': SetNum(static_cast<double>(*static_cast<long long*>(variable)), 1); break;
    case 'I': SetNum(*static_cast<int*>(variable), 1); break;
    case 'L': SetNum(static_cast<int32_t>(*static_cast<TLong*>(variable)), 1); break;
    case 'i': SetNum(*static_cast<short*>(variable), 1); break;
    default: break;
    }
}

// Whether element i differs from the bound list's element; known is false for a list the
// field does not compare.
bool TPhfField::element_differs(int i, bool& known) {
    known = true;
    const double f = GetNum(i);
    switch (var_type) {
    case 'S': {
        TString t;
        decode_text(t, i);
        return t != (*static_cast<TListN<TString>*>(variable))[i];
    }
    case 'B': return (*static_cast<TListN<bool>*>(variable))[i] != (f != 0.0);
    case 'I': return static_cast<double>((*static_cast<TListN<int>*>(variable))[i]) != f;
    case 'L': return static_cast<double>(static_cast<int32_t>((*static_cast<TListN<TLong>*>(variable))[i])) != f;
    case 'D':
    case 'F': {
        const double v = var_type == 'D' ? (*static_cast<TListN<double>*>(variable))[i]
                                         : (*static_cast<TListN<float>*>(variable))[i];
        // A zero cell is compared directly, since near_equal would divide by it.
        return f == 0.0 ? v != 0.0 : !near_equal(v, f);
    }
    default: known = false; return false;
    }
}

// Whether the single value differs from the bound variable.
bool TPhfField::scalar_differs() {
    switch (var_type) {
    case 'S': {
        TString t;
        decode_text(t, 1);
        return t != *static_cast<TString*>(variable);
    }
    case 'C': return *static_cast<char*>(variable) != static_cast<char>(data[0]);
    case 'B': return *static_cast<bool*>(variable) != (GetNum(1) != 0.0);
    case 'i': return *static_cast<short*>(variable) != static_cast<short>(cut32(GetNum(1)));
    // The cell is cut as CopyFieldToVar cuts it, so a cell of 2.5 does not differ from the 2 that
    // was copied out of it.
    case 'I': return *static_cast<int*>(variable) != cut32(GetNum(1));
    case 'L': return static_cast<int32_t>(*static_cast<TLong*>(variable)) != cut32(GetNum(1));
    case 'H': return *static_cast<long long*>(variable) != cut64(GetNum(1));
    // The cell is narrowed to float before comparing; 0.1 as a double never equals 0.1 as a float,
    // so an untouched variable would otherwise look changed.
    case 'F': return *static_cast<float*>(variable) != static_cast<float>(GetNum(1));
    case 'D': {
        const double v = *static_cast<double*>(variable);
        const double f = GetNum(1);
        // Here the variable is the divisor, so it is the one tested for zero.
        return v == 0.0 ? f != 0.0 : !near_equal(f, v);
    }
    default: return false;
    }
}

// Compares without copying in either direction, and stops at the first element that differs.
bool TPhfField::VarChanged() {
    if (!variable)
        return false;
    if (no_data("is not setup in VarChanged()"))
        return false;
    if (elements <= 0)
        return scalar_differs();
    for (int i = 1; i <= elements; ++i) {
        bool known = true;
        if (element_differs(i, known))
            return true;
        // The letter is the same for the whole list, so one element that cannot be compared
        // settles the answer as unchanged.
        if (!known)
            return false;
    }
    return false;
}
