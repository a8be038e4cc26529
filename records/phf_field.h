#pragma once

// TPhfField: one named, typed field of a record. It knows where its cells lie inside the
// record buffer its TRecord owns, converts between those bytes and numbers, dates and
// text, and carries the binding of one program variable (and the control that shows it).
// The field owns none of the things it points at.

#include <cstdint>

#include "records/record_types.h"
#include "records/sys_long.h"

class TString;
template <class T> class TListN;

class TPhfField {
public:
    TPhfField() = default;
    // A layout copy, as a list of fields needs to move its slots; it is not the cell copy
    // that operator= is.
    TPhfField(const TPhfField&) = default;

    // --- layout
    // Sets the field from one header entry and advances the cursor by its bytes.
    bool Setup(const char* field_name, char type_letter, int element_count, uint8_t size, uint8_t*& cursor);
    // Takes another field's name, layout and binding (not its linked control) at the cursor.
    bool Setup(const TPhfField& other, uint8_t*& cursor);
    // Back to the empty field of a new object.
    void Clear();
    // The bytes a header entry's field takes in a record (0 for an unknown type letter).
    static int entry_length(char type_letter, int element_count, uint8_t size);
    char TypeOfVar() const;
    int TotalLen() const { return NumSubFields() * width; }
    int NumSubFields() const { return elements > 0 ? elements : 1; }
    int SubStart(int i) const { return elements > 0 ? (i - 1) * width : 0; }
    int NonBlanks(int i);
    static const char* ScreenName(const TControl* control);
    char GetFieldType() const;
    bool IsArray() const { return elements > 0; }

    // --- values
    void Init(int i);
    void SetNum(double value, int i);
    double GetNum(int i);
    bool WillFit(double& value) const;
    int GetDate(int i);
    void CopyElement(const TPhfField& source, int i);
    TPhfField& operator=(const TPhfField& source);
    TPhfField& operator=(const char16_t* text);
    bool operator==(const char16_t* text);
    bool operator!=(const char16_t* text);
    void AppendTo(TString& text);
    // Whether two field layouts agree (names, type, element count and size).
    bool operator==(const TPhfField& other) const;

    // --- text form and changes
    void GetField(TString& result, const char16_t* date_format, int index);
    bool ChangeField(int index, const char16_t* value, char action);

    // --- binding
    char LinkVar(double& v, TControl* control);
    char LinkVar(float& v, TControl* control);
    char LinkVar(long long& v, TControl* control);
    char LinkVar(TLong& v, TControl* control);
    char LinkVar(int& v, TControl* control);
    char LinkVar(short& v, TControl* control);
    char LinkVar(bool& v, TControl* control);
    char LinkVar(char& v, TControl* control, TAttributeList* list);
    char LinkVar(TString& v, TControl* control, TAttributeList* list, const char* context);
    char LinkVar(TListN<TString>& v, TControl* control);
    char LinkVar(TListN<int>& v, TControl* control);
    char LinkVar(TListN<TLong>& v, TControl* control);
    char LinkVar(TListN<float>& v, TControl* control);
    char LinkVar(TListN<double>& v, TControl* control);
    char LinkVar(TListN<bool>& v, TControl** controls);
    void UnLink();
    void CopyFieldToVar();
    void CopyVarToField();
    bool VarChanged();

    // The copies between variable, field and the control that shows it are free functions of
    // the form side (bound/screen_copies.h).

    // --- reports
    void ErrMsg(const char* text);
    void AlreadyLinked(const char* context);
    void BadFieldId(const char* kind);
    void CopyName(char16_t* message) const;

    // The field's data: its layout, where its bytes are and what is bound to it.
    char name[13] = {};
    TControl* linked_control = nullptr;
    TControl* screen_field = NO_SCREEN_FIELD;
    TControl** control_array = nullptr;
    char type = ' ';
    char var_type = ' ';
    int elements = 0;
    int width = 0;
    int64_t max_value = 0;
    int64_t scale = 1;
    uint16_t digits = 0;
    uint16_t decimals = 0;
    int display_width = 0;
    int text_length = 0;
    uint8_t* data = nullptr;
    void* variable = nullptr;
    TAttributeList* attribute_list = nullptr;

private:
    // Element i exists (a scalar has one, whatever the index says).
    bool element_ok(int i) const { return elements == 0 || (i >= 1 && i <= elements); }
    uint8_t* cell(int i) const { return data + SubStart(i); }
    // The signed value of a number cell, 0 for a cell wider than 8 bytes.
    int64_t raw(int i) const;
    void store_raw(int64_t s, int i);
    // The text of element i: UTF-8 without the blanks that pad it.
    void decode_text(TString& out, int i) const;
    // Writes text as UTF-8 into element i, cut to the width and padded with blanks.
    void encode_text(const TString& text, int i) const;
    bool no_data(const char* op);
    char bind_variable(void* v, TControl* control, const char* refusal, const char* word, bool (*accepts)(char),
                       char letter, bool wants_list);
    template <class L>
    char link_list(L& v, TControl* control, const char* refusal, const char* word, bool (*accepts)(char), char letter);
    template <class V>
    char link_scalar(V& v, TControl* control, const char* refusal, const char* word, bool (*accepts)(char),
                     char letter);
    bool change_element(int i, const TString& value, char action, double n);
    // Steps of GetField, ChangeField and VarChanged.
    void append_element(TString& result, const char16_t* date_format, int i);
    void scalar_text(TString& result, const char16_t* date_format);
    bool change_text_cell(const TString& value, char action);
    bool element_differs(int i, bool& known);
    bool scalar_differs();
};

// The text rule of ChangeField on a string in memory.
void change_alpha(TString& text, const TString& value, char action, bool* changed);

// Words that set a bool field (ignoring case).
extern const char16_t* const true_synonymS[];
