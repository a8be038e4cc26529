// TRecord and TPhysicalFile: every field of a record with its control, and the record
// hooks that let the record code show fields.

#include <memory>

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
    if (!controls || i < controls->Lower() || i > controls->Upper())
        return nullptr;
    return (*controls)[i];
}

class TScreenRecordHooks final : public TRecordHooks {
public:
    void append_attribute_names(TAttributeList* list, TString& text) override {
        for (int i = 1; i <= list->Count(); ++i) {
            if (i > 1)
                text << u"\n  ";
            text << list->names[i];
        }
    }
    void copy_field_to_screen(TPhfField& field, TControl* control) override { field.CopyFieldToScreen(control); }
};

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

void install_screen_fields() { set_record_hooks(std::make_unique<TScreenRecordHooks>()); }

// The fields are walked from the last to the first, so the lowest-numbered field's message
// is the one answered.
const char16_t* TRecord::CopyScreenToVars(TListN<TControl*>* controls) {
    const char16_t* answer = nullptr;
    for (int i = NumFields(); i >= 1; --i)
        if (const char16_t* m = Field[i].CopyScreenToVar(control_at(controls, i)))
            answer = m;
    return answer;
}

void TRecord::CopyVarsToScreen(TListN<TControl*>* controls) {
    for (int i = NumFields(); i >= 1; --i)
        Field[i].CopyVarToScreen(control_at(controls, i));
}

void TRecord::CopyRecToScreen(TListN<TControl*>* controls) {
    for (int i = NumFields(); i >= 1; --i)
        Field[i].CopyFieldToScreen(control_at(controls, i));
    changed = false;
}

void TRecord::CopyScreenToRec(TListN<TControl*>* controls) {
    for (int i = NumFields(); i >= 1; --i) {
        TPhfField& f = Field[i];
        if (!controls && (f.screen_field == NO_SCREEN_FIELD || !f.screen_field) && !f.control_array)
            continue;
        f.CopyScreenToField(control_at(controls, i));
    }
    changed = true;
}

int TRecord::ToggleItem(TControl* control) {
    for (int i = NumFields(); i >= 1; --i) {
        TPhfField& f = Field[i];
        if (f.screen_field == control && f.GetFieldType() == 'A' && f.width >= 2 && f.elements <= 1)
            return f.ToggleItem() ? 1 : 0;
    }
    return 255;
}

void TRecord::SetMaxChars() {
    for (int i = 1; i <= NumFields(); ++i)
        Field[i].SetMaxChars();
}

const char16_t* TPhysicalFile::CopyScreenToVars(TListN<TControl*>* controls) {
    if (report_unbound(*this, "CopyScreenToVars"))
        return u"*SHOWN";
    return record.CopyScreenToVars(controls);
}

bool TPhysicalFile::CopyVarsToScreen(TListN<TControl*>* controls) {
    if (report_unbound(*this, "CopyVarsToScreen"))
        return false;
    record.CopyVarsToScreen(controls);
    return true;
}
