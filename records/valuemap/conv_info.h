#pragma once

// TConvInfo: how the values of one field change when a record file of one set is carried
// over to the other set after a merge: a character map (with a text to append after it), a
// number map, a 64-bit number map or an offset added to positive numbers. Each entry binds
// its own value variable to the field of the file being converted and converts it in place
// for every record read. The entries of one conversion live in a TListR<TConvInfo>.

#include <memory>

#include "foundation/lists/tlistn.h"
#include "foundation/lists/tlistr.h"
#include "foundation/text/tstring.h"

class TPhysicalFile;

class TConvInfo {
public:
    // The k-th character of from becomes the k-th of to.
    TConvInfo(const char* name, TListN<char>& from, TListN<char>& to);
    TConvInfo(const char* name, TListN<int>& from, TListN<int>& to);
    TConvInfo(const char* name, TListN<long long>& from, TListN<long long>& to);
    // Added to every value above 0.
    TConvInfo(const char* name, int offset);
    // Appended to the field's text.
    TConvInfo(const char* name, TString& suffix_text);

    // The text appended after the characters of a text value were mapped.
    void Append(TString& suffix_text);
    bool InFile(TPhysicalFile& file);
    // Binds the value this entry converts to its field; false when the file lacks the field
    // or the field cannot hold that kind of value.
    bool LinkVar(TPhysicalFile& file);
    // Converts the bound value of the file's current record.
    void Convert();
    void Show();

    const char* field_name;
    bool as_char = false;
    bool linked = false;
    char char_value = ' ';
    TString text_value;
    TString suffix;
    TListN<char> FromChar{"FromChar"};
    TListN<char> ToChar{"ToChar"};
    int int_value = 0;
    // An offset entry holds the offset as its only FromInt entry and no ToInt entries.
    TListN<int> FromInt{"FromInt"};
    TListN<int> ToInt{"ToInt"};
    long long int64_value = 0;
    TListN<long long> FromInt64{"FromInt64"};
    TListN<long long> ToInt64{"ToInt64"};

private:
    // The mapped character, or c itself when no pair names it.
    char16_t mapped(char16_t c);
    bool is_offset() const { return ToInt.Num_ele() <= 0 && ToInt64.Num_ele() <= 0 && FromInt.Num_ele() > 0; }
};

// A list's scratch entry (what it lends out for an index it does not have) is an entry for
// no field that converts nothing.
template <> struct TListScratch<TConvInfo> {
    static std::unique_ptr<TConvInfo> make() {
        TString none;
        return std::make_unique<TConvInfo>("", none);
    }
    static void assign(TConvInfo&, const TConvInfo*) {}
};
