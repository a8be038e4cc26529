// Every field of a record or record file with its control, and the record hooks that let
// the record code show fields.

#include <memory>

#include "bound/screen_copies.h"
#include "bound/screen_fields.h"
#include "forms/attributes/attribute_list.h"
#include "foundation/diag/debug_msg.h"
#include "foundation/lists/tlistn.h"
#include "foundation/text/tstring.h"
#include "records/physical_file.h"
#include "records/record.h"

namespace {

// Control i of the list; null without a list or past its end.
TControl* control_at(TListN<TControl*>* controls, int i) {
    // The null answer makes the single-field copies fall back to the field's own screen field.
    // With a list covering 1 to 3, field 5 therefore uses its screen field while fields 1 to 3 use
    // the listed controls.
    if (!controls || i < controls->Lower() || i > controls->Upper())
        return nullptr;
    return (*controls)[i];
}

class TScreenRecordHooks final : public TRecordHooks {
public:
    void append_attribute_names(TAttributeList* list, TString& text) override {
        for (int i = 1; i <= list->Count(); ++i) {
            // The separator is written before the name is looked up, so an item without a name
            // still takes a line of its own.
            if (i > 1)
                text << u"\n  ";
            if (const char16_t* name = list->NameInt(i))
                text << name;
        }
    }
    void copy_field_to_screen(TPhfField& field, TControl* control) override { CopyFieldToScreen(field, control); }
};

// True means the problem was reported and the caller must stop; false means at least one variable
// is linked and copying can go on.
bool report_unbound(TPhysicalFile& file, const char* operation) {
    if (file.record.AnyLinked())
        return false;
    TString text(u"No variables linked to screen fields\n   for ");
    text << (file.FileMode() != ' ' ? "open" : "closed") << " file: " << file.shown_name() << " (in " << operation
         << ")";
    debug_msg(text.Str_ptr(), 1);
    return true;
}

} // namespace

// Ownership of the hooks object passes to set_record_hooks.
void install_screen_fields() { set_record_hooks(std::make_unique<TScreenRecordHooks>()); }

// The fields are walked from the last to the first, so the lowest-numbered field's message
// is the one answered.
const char16_t* CopyScreenToVars(TRecord& record, TListN<TControl*>* controls) {
    const char16_t* answer = nullptr;
    // A refusal does not end the walk: the remaining fields are still read into their variables.
    // If fields 7 and 2 both refuse a date, the shared message buffer is filled for 7 and then for
    // 2, so the text agrees with the answer.
    for (int i = record.NumFields(); i >= 1; --i)
        if (const char16_t* m = CopyScreenToVar(record.field(i), control_at(controls, i)))
            answer = m;
    return answer;
}

void CopyVarsToScreen(TRecord& record, TListN<TControl*>* controls) {
    for (int i = record.NumFields(); i >= 1; --i)
        CopyVarToScreen(record.field(i), control_at(controls, i));
}

void CopyRecToScreen(TRecord& record, TListN<TControl*>* controls) {
    for (int i = record.NumFields(); i >= 1; --i)
        CopyFieldToScreen(record.field(i), control_at(controls, i));
    // Cleared after the loop, so the record counts as unchanged once the screen shows it.
    record.SetChanged(false);
}

void CopyScreenToRec(TRecord& record, TListN<TControl*>* controls) {
    for (int i = record.NumFields(); i >= 1; --i) {
        TPhfField& f = record.field(i);
        // Without a control list, fields that have no control at all are passed over here;
        // CopyScreenToField would put up a not-linked report for each. With a list they are not
        // filtered, and an entry missing from it can lead to that report.
        if (!controls && (f.screen_field == NO_SCREEN_FIELD || !f.screen_field) && !f.control_array)
            continue;
        CopyScreenToField(f, control_at(controls, i));
    }
    // Set whether or not any value differs from before.
    record.SetChanged(true);
}

int ToggleItem(TRecord& record, TControl* control) {
    for (int i = record.NumFields(); i >= 1; --i) {
        TPhfField& f = record.field(i);
        // Only single fields of type 'A' at least two wide qualify. If several show the same
        // control, the highest-numbered one is toggled, as the walk runs downward.
        if (f.screen_field == control && f.GetFieldType() == 'A' && f.width >= 2 && f.elements <= 1)
            return ToggleItem(f) ? 1 : 0;
    }
    return 255;
}

void SetMaxChars(TRecord& record) {
    for (int i = 1; i <= record.NumFields(); ++i)
        SetMaxChars(record.field(i));
}

const char16_t* CopyScreenToVars(TPhysicalFile& file, TListN<TControl*>* controls) {
    // Checked once for the whole file, before any field is touched, so the user gets one report
    // and no variable changes.
    if (report_unbound(file, "CopyScreenToVars"))
        return u"*SHOWN";
    return CopyScreenToVars(file.record, controls);
}

bool CopyVarsToScreen(TPhysicalFile& file, TListN<TControl*>* controls) {
    if (report_unbound(file, "CopyVarsToScreen"))
        return false;
    CopyVarsToScreen(file.record, controls);
    return true;
}
