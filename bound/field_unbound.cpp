// Showing a field, and storing a control's value into it, with or without a
// bound variable. Without one, a variable of the field's kind is bound for the moment.

#include "bound/screen_copies.h"
#include "bound/screen_fields.h"
#include "foundation/lists/tlistn.h"
#include "foundation/text/tstring.h"
#include "records/phf_field.h"
#include "records/sys_long.h"

namespace {

// The stand-in variable: one of each kind, the lists sized to the field. Integer lists are
// 64-bit whatever the field's width, and float lists are double, so every cell fits; the
// field's variable type follows the stand-in while it is bound.
class TStandIn {
public:
    explicit TStandIn(TPhfField& f) : field(f), saved_type(f.var_type) {
        void* v = nullptr;
        char kind = f.var_type;
        if (f.elements > 0) {
            switch (f.var_type) {
            case 'S':
                texts.Stretch(f.elements, 1);
                v = &texts;
                break;
            case 'H':
            case 'I':
            case 'L':
            case 'i':
                integers.Stretch(f.elements, 1);
                v = &integers;
                kind = 'H';
                break;
            case 'D':
            case 'F':
                doubles.Stretch(f.elements, 1);
                v = &doubles;
                kind = 'D';
                break;
            case 'B':
                flags.Stretch(f.elements, 1);
                v = &flags;
                break;
            default: break;
            }
        } else {
            switch (f.var_type) {
            case 'S': v = &text; break;
            case 'C': v = &c; break;
            case 'B': v = &b; break;
            case 'D': v = &d; break;
            case 'F': v = &fl; break;
            case 'H': v = &h; break;
            case 'I': v = &i; break;
            case 'L': v = &l; break;
            case 'i': v = &s; break;
            default: break;
            }
        }
        bound = v != nullptr;
        field.variable = v;
        field.var_type = kind;
    }
    ~TStandIn() {
        field.variable = nullptr;
        field.var_type = saved_type;
    }
    TStandIn(const TStandIn&) = delete;
    TStandIn& operator=(const TStandIn&) = delete;

    bool bound = false;

private:
    TPhfField& field;
    char saved_type;
    TListN<TString> texts{"text"};
    TListN<long long> integers{"integer"};
    TListN<double> doubles{"double"};
    TListN<bool> flags{"bool"};
    TString text;
    char c = ' ';
    bool b = false;
    double d = 0;
    float fl = 0;
    long long h = 0;
    int i = 0;
    TLong l;
    short s = 0;
};

} // namespace

void CopyFieldToScreen(TPhfField& f, TControl* control) {
    if (!is_real_control(control))
        control = nullptr;
    if (f.variable) {
        f.CopyFieldToVar();
        CopyVarToScreen(f, control);
        return;
    }
    if (!control && (f.screen_field == NOT_DISPLAYED || f.screen_field == NO_SCREEN_FIELD))
        return;
    TStandIn stand_in(f);
    if (!stand_in.bound)
        return;
    f.CopyFieldToVar();
    CopyVarToScreen(f, control);
}

void CopyScreenToField(TPhfField& f, TControl* control) {
    if (!is_real_control(control))
        control = nullptr;
    if (!control && f.screen_field == NOT_DISPLAYED)
        return;
    if (!control && !is_real_control(f.screen_field) && !f.control_array) {
        TString report(NOT_LINKED);
        report << "CopyScreenToField)";
        f.ErrMsg(report.Chr_ptr('8'));
        return;
    }
    // The message for the user is the reading caller's to show; storing passes none on.
    if (f.variable) {
        CopyScreenToVar(f, control);
        f.CopyVarToField();
        return;
    }
    TStandIn stand_in(f);
    if (!stand_in.bound)
        return;
    // The cells first go into the stand-in, so that what the control does not give (no
    // codes, a refused date) keeps the field's value.
    f.CopyFieldToVar();
    CopyScreenToVar(f, control);
    f.CopyVarToField();
}
