// TRecord: binding variables by field name and the operations over all bound fields.

#include <cstring>

#include "foundation/diag/debug_msg.h"
#include "foundation/diag/messages.h"
#include "foundation/text/tstring.h"
#include "records/record.h"

// Ties caller variables to record fields by name and moves values between those variables and the
// record buffer. Fields are numbered from 1, and a field counts as bound while its variable
// pointer is not null; the counting, copying and listing loops all rest on that. Binding comes
// first, then CopyRecToVars for each record read, which also resets the change state. SaveCopy
// must run before edits reach the buffer, because Changed without a list compares the buffer with
// that saved image.
bool trace_PHF = false;

// Looks the field up once and lets the field judge the variable's type: a blank letter means
// bound, 'L' leads to one retry, and any other letter is a refusal. After an 'L' the earlier
// bindings are gone even if the retry fails, so a caller has to bind its other variables again.
template <class V, class... A> bool TRecord::link_by_name(V& v, const char* field_name, A... args) {
    const int k = FieldNum(field_name);
    if (k == 0)
        return false;
    char letter = Field[k].LinkVar(v, args...);
    if (letter == 'L') {
        // A field bound elsewhere means the record is being bound afresh: drop every old
        // binding and bind this one again.
        UnLinkAll();
        letter = Field[k].LinkVar(v, args...);
    }
    return letter == ' ';
}

// The overloads exist so that the variable's static type reaches the field's own LinkVar
// unchanged; the control pointer is handed on without being examined.
bool TRecord::LinkVar(double& v, const char* n, TControl* c) { return link_by_name(v, n, c); }
bool TRecord::LinkVar(float& v, const char* n, TControl* c) { return link_by_name(v, n, c); }
bool TRecord::LinkVar(long long& v, const char* n, TControl* c) { return link_by_name(v, n, c); }
bool TRecord::LinkVar(TLong& v, const char* n, TControl* c) { return link_by_name(v, n, c); }
bool TRecord::LinkVar(int& v, const char* n, TControl* c) { return link_by_name(v, n, c); }
bool TRecord::LinkVar(short& v, const char* n, TControl* c) { return link_by_name(v, n, c); }
bool TRecord::LinkVar(bool& v, const char* n, TControl* c) { return link_by_name(v, n, c); }
bool TRecord::LinkVar(char& v, const char* n, TControl* c, TAttributeList* list) { return link_by_name(v, n, c, list); }
bool TRecord::LinkVar(TListN<TString>& v, const char* n, TControl* c) { return link_by_name(v, n, c); }
bool TRecord::LinkVar(TListN<int>& v, const char* n, TControl* c) { return link_by_name(v, n, c); }
bool TRecord::LinkVar(TListN<float>& v, const char* n, TControl* c) { return link_by_name(v, n, c); }
bool TRecord::LinkVar(TListN<double>& v, const char* n, TControl* c) { return link_by_name(v, n, c); }
bool TRecord::LinkVar(TListN<bool>& v, const char* n, TControl** controls) { return link_by_name(v, n, controls); }

bool TRecord::LinkVar(TString& v, const char* n, TControl* c, TAttributeList* list, const char* context) {
    const int k = FieldNum(n);
    if (k == 0)
        return false;
    char letter = Field[k].LinkVar(v, c, list, context);
    if (letter == 'L') {
        UnLinkAll();
        letter = Field[k].LinkVar(v, c, list, nullptr);
    }
    return letter == ' ';
}

bool TRecord::LinkVar(TListN<TLong>& v, const char* n, TControl* c) {
    // Only a record that has fields but lacks this one takes the special path; a record with no
    // fields at all goes through the ordinary binding below.
    if (n && std::strcmp(n, "EVENT_DATE") == 0 && NumFields() > 0 && !named(n)) {
        // Files from before the event dates were kept: the list stands empty.
        v.Stretch(0, 1);
        v.Stretch(10, 1);
        if (!v.IsSparse())
            for (int i = 1; i <= 10; ++i)
                v[i] = 0;
        // False because no field holds the list: the copy loops will not touch it, and the zeros
        // stay until the caller changes them.
        return false;
    }
    return link_by_name(v, n, c);
}

// Releases at most one field per call, searching from the last field down. A null variable matches
// whatever is bound: with fields 1 and 3 bound, the first such call releases 3 and the next
// releases 1.
void TRecord::UnLinkVar(const void* variable) {
    for (int i = NumFields(); i >= 1; --i) {
        TPhfField& f = Field[i];
        if (variable ? f.variable == variable : f.variable != nullptr) {
            f.UnLink();
            return;
        }
    }
}

// With a null variable the question becomes whether the field is bound to anything. An unknown
// name is reported and answered with false.
bool TRecord::IsLinked(const char* field_name, const void* variable) {
    TPhfField* f = named(field_name);
    if (!f) {
        TString msg("Invalid field name: ");
        msg << (field_name ? field_name : "") << " in IsLinked()";
        debug_msg(msg.Str_ptr(), 1);
        return false;
    }
    return variable ? f->variable == variable : f->variable != nullptr;
}

// Null stands for an unbound field as well as for an unknown name; only the unknown name is
// reported. The pointer carries no type, so the caller must know what it bound.
void* TRecord::LinkedTo(const char* field_name) {
    TPhfField* f = named(field_name);
    if (!f) {
        TString msg("Invalid field name: ");
        msg << (field_name ? field_name : "") << " in IsLinked()";
        debug_msg(msg.Str_ptr(), 1);
        return nullptr;
    }
    return f->variable;
}

// Also true for a record without fields, where both counts are 0.
bool TRecord::AllLinked() { return NumLinked() == NumFields(); }

bool TRecord::AnyLinked() { return NumLinked() > 0; }

int TRecord::NumLinked() {
    int n = 0;
    for (int i = 1; i <= NumFields(); ++i)
        if (Field[i].variable)
            ++n;
    return n;
}

// Leaves the change flags alone, so a later Changed can still find the difference between buffer
// and saved copy.
void TRecord::CopyVarsToRec() {
    for (int i = NumFields(); i >= 1; --i)
        Field[i].CopyVarToField();
}

void TRecord::CopyRecToVars() {
    for (int i = NumFields(); i >= 1; --i)
        Field[i].CopyFieldToVar();
    // A newly loaded record starts unchanged, and clearing copy_saved makes the next SaveCopy take
    // a new image instead of keeping the previous record's.
    copy_saved = changed = false;
}

void TRecord::SaveCopy() {
    if (!buffer) {
        debug_msg(u"TRecord not setup in SaveCopy()", 1);
        return;
    }
    if (!old_copy)
        old_copy = std::make_unique<uint8_t[]>(record_size);
    // Only the first call after CopyRecToVars copies; later calls keep that image, so edits made
    // in between cannot become the baseline.
    if (!copy_saved) {
        std::memcpy(old_copy.get(), buffer.get(), record_size);
        copy_saved = true;
    }
}

// Without a list it compares bytes and sees only edits that CopyVarsToRec has already moved to the
// buffer; with a list it asks each field about its variable and collects the names of those that
// differ.
bool TRecord::Changed(TString* list) {
    // A true result sticks until the flag is cleared, as CopyRecToVars does, and returns before
    // the list is looked at; names are gathered only by a call that starts with the flag false.
    if (changed)
        return true;
    if (!list) {
        if (!buffer || !old_copy) {
            debug_msg(u"TRecord not setup in Changed()", 1);
            // Without the record as read nothing can be shown to be unchanged.
            return true;
        }
        if (std::memcmp(buffer.get(), old_copy.get(), record_size) != 0)
            changed = true;
        return changed;
    }
    for (int i = 1; i <= NumFields(); ++i) {
        TPhfField& f = Field[i];
        if (f.VarChanged()) {
            // Text already in the list is kept: the break goes in front of every name except one
            // that starts an empty list.
            if (!list->IsEmpty())
                *list << u'\n';
            *list << "    " << f.name;
            changed = true;
        }
    }
    return changed;
}

void TRecord::ShowLinked() {
    if (!trace_PHF)
        return;
    TString text("Fields linked to a variable:\n");
    for (int i = 1; i <= NumFields(); ++i)
        if (Field[i].variable)
            text << Field[i].name << u'\n';
    info_box(text.Str_ptr(), nullptr);
}
