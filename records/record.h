#pragma once

// TRecord: in memory, how a record file is laid out and the record now read. It owns the
// field list, the record buffer (whose first bytes are the record-number header) and the
// old copy of the record as it was read; the fields point into the buffer.

#include <cstdint>
#include <memory>

#include "foundation/lists/tlistn.h"
#include "records/phf_field.h"

class TRecord {
public:
    TRecord();
    TRecord(const TRecord& other);
    ~TRecord();
    TRecord& operator=(const TRecord& other);

    // --- layout
    void Setup(int field_count, unsigned size, int header);
    void Setup(const TRecord& other);
    bool AddField(const char* field_name, char type_letter, int element_count, uint8_t size);
    void Close();
    void UnLinkAll();
    void InitVars();
    void Init();

    // --- lookup
    int FieldNum(const char* field_name);
    // Whether the record has a field of that name (no report when it has none).
    bool HasField(const char* field_name) { return named(field_name) != nullptr; }
    TControl* FieldId(const char16_t*& text, int* element);

    // --- record-number header
    bool IsDeleted();
    void Delete();
    bool SetRecNum(int32_t n);
    int32_t RecNumBuffer() const;
    void NewRecNum(int32_t n);
    int32_t SaveTo(int32_t n);
    void SimulateError() {}

    // --- values by field name
    bool GetField(TString& text, const char* field_name, const char16_t* format, int element);
    bool GetNumericField(double& value, const char* field_name, int element);
    bool GetDate(TLong& date, const char* field_name, int element);
    bool ChangeField(const char* field_name, int element, const char16_t* text, char how);
    bool operator==(TRecord& other);

    // --- copy from a record of another file (records/convert)
    // Copies same-named fields and then runs the compiled conversion (ChangeConv); the
    // field-number map FNumber must be filled for the source. False when an invalid date
    // was replaced.
    bool CopyFrom(TRecord& source, const char* compiled);
    // Cuts a value at its first '/': 'L' keeps what stands before it, 'R' what follows.
    static void GetPart(TString& value, char side, const char* destination_name);

    // --- binding (one overload per kind of variable)
    bool LinkVar(double& v, const char* field_name, TControl* control);
    bool LinkVar(float& v, const char* field_name, TControl* control);
    bool LinkVar(long long& v, const char* field_name, TControl* control);
    bool LinkVar(TLong& v, const char* field_name, TControl* control);
    bool LinkVar(int& v, const char* field_name, TControl* control);
    bool LinkVar(short& v, const char* field_name, TControl* control);
    bool LinkVar(bool& v, const char* field_name, TControl* control);
    bool LinkVar(char& v, const char* field_name, TControl* control, TAttributeList* list);
    bool LinkVar(TString& v, const char* field_name, TControl* control, TAttributeList* list, const char* context);
    bool LinkVar(TListN<TString>& v, const char* field_name, TControl* control);
    bool LinkVar(TListN<int>& v, const char* field_name, TControl* control);
    bool LinkVar(TListN<TLong>& v, const char* field_name, TControl* control);
    bool LinkVar(TListN<float>& v, const char* field_name, TControl* control);
    bool LinkVar(TListN<double>& v, const char* field_name, TControl* control);
    bool LinkVar(TListN<bool>& v, const char* field_name, TControl** controls);
    void UnLinkVar(const void* variable);
    bool IsLinked(const char* field_name, const void* variable);
    void* LinkedTo(const char* field_name);
    bool AllLinked();
    bool AnyLinked();
    int NumLinked();
    void CopyVarsToRec();
    void CopyRecToVars();
    void SaveCopy();
    bool Changed(TString* list);
    void ShowLinked();

    // The screen copies of a record's fields are free functions of the form side
    // (bound/screen_copies.h).

    // --- access for the record file and its neighbours
    int NumFields() const { return Field.Num_ele(); }
    int FieldsSetUp() const { return fields_set_up; }
    // Field i (1-based); callers keep i within 1..NumFields().
    TPhfField& field(int i) { return Field[i]; }
    uint8_t* Buffer() { return buffer.get(); }
    const uint8_t* Buffer() const { return buffer.get(); }
    uint8_t* OldCopy() { return old_copy.get(); }
    unsigned RecordSize() const { return record_size; }
    int HeaderWidth() const { return header_width; }
    int Current() const { return current; }
    void SetCurrent(int32_t n) { current = n; }
    bool CopySaved() const { return copy_saved; }
    bool IsChanged() const { return changed; }
    void SetChanged(bool on) { changed = on; }
    void ClearFlags() { copy_saved = changed = false; }

    // Used when copying from another record file: entry i is the field here named like the
    // other file's field i, or 0 when this layout has none of that name.
    TListN<int> FNumber;

private:
    // The named field, or null (with no report) when there is none.
    TPhfField* named(const char* field_name);
    template <class V, class... A> bool link_by_name(V& v, const char* field_name, A... args);

    int fields_set_up = 0;
    TListN<TPhfField> Field;
    int header_width = 0;
    int32_t current = 0;
    unsigned record_size = 0;
    // Where the next added field's cells start, counted from the buffer's start.
    unsigned setup_offset = 0;
    std::unique_ptr<uint8_t[]> buffer;
    std::unique_ptr<uint8_t[]> old_copy;
    bool copy_saved = false;
    bool changed = false;
};
