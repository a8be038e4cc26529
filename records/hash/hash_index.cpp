// The record key hash index.

#include "records/hash/hash_index.h"

#include "foundation/diag/debug_msg.h"
#include "foundation/diag/messages.h"
#include "records/physical_file.h"

// Finds a record by the text of its key fields without reading the file again. ReadHash sizes and
// empties two parallel lists, then files each key through InsertHash; FindHash and HasRecord walk
// the same slots, so they need ReadHash to have run first. The lists are shared by the whole
// program, and slot i of one belongs with slot i of the other.
TListN<TString> field_hasH("field_hasH");
TListN<TLong> record_numbeR("record_numbeR");

namespace {

int table_slots() { return field_hasH.Num_ele() > 0 ? field_hasH.Num_ele() : 0; }

int next_slot(int i) { return i >= table_slots() ? 1 : i + 1; }

} // namespace

int hash(const TString& key) {
    const int n = table_slots();
    if (n < 1)
        return 1;
    uint32_t h = 0;
    const char16_t* p = key.Str_ptr();
    for (int k = 0; p && k < key.Length(); ++k) {
        char16_t c = p[k];
        if (c < 33 || c == u'-')
            continue;
        if (c >= u'a' && c <= u'z')
            c = static_cast<char16_t>(c - 32);
        // The remainder is taken before the addition, so doubling h cannot overflow. For "A-1" h
        // is 33, then 2 * 33 + 17 = 83; with 7 slots the home slot is 83 % 7 + 1 = 7.
        h = ((2u * h) % (1u << 30)) + (static_cast<uint32_t>(c) - 32u);
    }
    return static_cast<int>(h % static_cast<uint32_t>(n)) + 1;
}

void TPhysicalFile::InsertHash(TString& key, int32_t record_number) {
    const int n = table_slots();
    if (n < 1)
        return;
    int i = hash(key);
    // At least half the slots stay empty, so the walk always ends.
    for (int tried = 0; record_numbeR[i] != 0; ++tried) {
        if (tried >= n)
            return;
        i = next_slot(i);
    }
    // Equal keys are not looked for: each takes its own slot, and FindHash returns the one
    // inserted first.
    field_hasH[i] = key;
    record_numbeR[i] = record_number;
}

int32_t TPhysicalFile::FindHash(TString& key) {
    const int n = table_slots();
    if (n < 1)
        return 0;
    int i = hash(key);
    // An empty slot ends the search, because InsertHash would have put the key there.
    for (int tried = 0; tried < n && record_numbeR[i] != 0; ++tried) {
        if (field_hasH[i] == key)
            return record_numbeR[i];
        i = next_slot(i);
    }
    return 0;
}

bool TPhysicalFile::ReadHash(int m, const char* key_fields) {
    // Three records get 7 slots; the extra one keeps the table from having no slots when m is 0.
    const int n = 2 * (m > 0 ? m : 0) + 1;
    field_hasH.Stretch(n, 1);
    record_numbeR.Stretch(n, 1);
    if (field_hasH.Num_ele() != record_numbeR.Num_ele()) {
        debug_msg(u"Hash and record# arrays are different sizes", 1);
        return false;
    }
    for (int i = 1; i <= n; ++i) {
        field_hasH[i] = u"";
        record_numbeR[i] = 0;
    }
    SetBefore(1);
    TString key;
    for (;;) {
        if (record.Current() >= m)
            return true;
        if (!Read(NEXT_REC))
            return true;
        if (!GetAllFields(key, key_fields))
            continue;
        InsertHash(key, record.Current());
    }
}

char TPhysicalFile::HasRecord(TPhysicalFile& other, const char* key_fields) {
    TString key;
    if (!other.GetAllFields(key, key_fields))
        return 'F';
    const int32_t found = FindHash(key);
    if (found == 0)
        return 'N';
    // Reading makes the match this file's current record, which map_key relies on for the record
    // number.
    return Read(found) ? 'Y' : 'E';
}

void TPhysicalFile::HashDistr() {
    int runs[11] = {};
    int run = 0;
    for (int i = table_slots(); i >= 1; --i) {
        if (record_numbeR[i] != 0) {
            ++run;
            continue;
        }
        // Runs of ten or more share the last counter: a run of 12 adds to runs[10].
        if (run > 0)
            ++runs[run >= 10 ? 10 : run];
        run = 0;
    }
    TString text(u"Hash Distribution for\n  ");
    text << Name() << u":";
    for (int k = 1; k <= 10; ++k) {
        text << u"\n  ";
        if (k < 10)
            text << k << u"   ";
        else
            text << k << u"+  ";
        text << runs[k];
    }
    test_box(text.Str_ptr());
}
