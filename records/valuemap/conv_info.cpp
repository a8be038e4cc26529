// TConvInfo: binding one field's value and converting it through its maps.

#include "records/valuemap/conv_info.h"

#include <climits>

#include "foundation/diag/messages.h"
#include "records/physical_file.h"
#include "records/record_types.h"

namespace {

// The pairs of two lists that are meant to run in parallel: only as many as the shorter
// list has, so a map whose lists differ in length never reads past either.
template <class T> int pairs(TListN<T>& from, TListN<T>& to) {
    const int n = from.Num_ele() < to.Num_ele() ? from.Num_ele() : to.Num_ele();
    return n > 0 ? n : 0;
}

// Element k (counted from 1) of a list, whatever its lower bound.
template <class T> T& kth(TListN<T>& list, int k) { return list[list.Lower() + k - 1]; }

// Characters of a map are single bytes, read as Latin-1.
char16_t as_text(char c) { return static_cast<char16_t>(static_cast<unsigned char>(c)); }

template <class T> void map_value(T& value, TListN<T>& from, TListN<T>& to) {
    const int n = pairs(from, to);
    for (int k = 1; k <= n; ++k) {
        if (value == kth(from, k)) {
            value = kth(to, k);
            return;
        }
    }
}

} // namespace

TConvInfo::TConvInfo(const char* name, TListN<char>& from, TListN<char>& to) : field_name(name) {
    FromChar = from;
    ToChar = to;
}

TConvInfo::TConvInfo(const char* name, TListN<int>& from, TListN<int>& to) : field_name(name) {
    FromInt = from;
    ToInt = to;
}

TConvInfo::TConvInfo(const char* name, TListN<long long>& from, TListN<long long>& to) : field_name(name) {
    FromInt64 = from;
    ToInt64 = to;
}

TConvInfo::TConvInfo(const char* name, int offset) : field_name(name) { FromInt.Add(offset); }

TConvInfo::TConvInfo(const char* name, TString& suffix_text) : field_name(name), suffix(suffix_text) {}

void TConvInfo::Append(TString& suffix_text) {
    suffix = suffix_text;
    as_char = false;
    linked = false;
}

bool TConvInfo::InFile(TPhysicalFile& file) { return file.record.HasField(field_name); }

bool TConvInfo::LinkVar(TPhysicalFile& file) {
    linked = false;
    as_char = false;
    if (!InFile(file))
        return false;
    bool bound = false;
    if (FromInt.Num_ele() > 0) {
        bound = file.LinkVar(int_value, field_name, NO_SCREEN_FIELD);
    } else if (FromInt64.Num_ele() > 0) {
        bound = file.LinkVar(int64_value, field_name, NO_SCREEN_FIELD);
    } else {
        const TPhfField& f = file.record.field(file.record.FieldNum(field_name));
        if (FromChar.Num_ele() > 0 && f.width == 1 && !f.IsArray()) {
            as_char = true;
            bound = file.LinkVar(char_value, field_name, NO_SCREEN_FIELD, nullptr);
        } else {
            bound = file.LinkVar(text_value, field_name, NO_SCREEN_FIELD, nullptr, nullptr);
        }
    }
    // A refused binding was reported; converting a value no field receives would only
    // pretend to have converted the field.
    linked = bound;
    return bound;
}

char16_t TConvInfo::mapped(char16_t c) {
    const int n = pairs(FromChar, ToChar);
    for (int k = 1; k <= n; ++k)
        if (c == as_text(kth(FromChar, k)))
            return as_text(kth(ToChar, k));
    return c;
}

void TConvInfo::Convert() {
    if (!linked)
        return;
    if (FromChar.Num_ele() > 0) {
        if (as_char) {
            char16_t c = as_text(char_value);
            if (c < u' ')
                c = u' ';
            char_value = static_cast<char>(mapped(c));
            return;
        }
        char16_t* p = text_value.Str_ptr();
        for (int i = text_value.Length() - 1; p && i >= 0; --i)
            p[i] = mapped(p[i]);
        text_value << suffix;
        return;
    }
    if (is_offset()) {
        if (int_value > 0) {
            // Saturating: a reference past the largest number must not wrap to a negative one.
            const long long sum = static_cast<long long>(int_value) + kth(FromInt, 1);
            int_value = sum > INT_MAX ? INT_MAX : static_cast<int>(sum);
        }
    } else if (FromInt.Num_ele() > 0) {
        map_value(int_value, FromInt, ToInt);
    } else if (FromInt64.Num_ele() > 0) {
        map_value(int64_value, FromInt64, ToInt64);
    } else {
        // An entry made with a text alone appends it to the field's text.
        text_value << suffix;
    }
}

void TConvInfo::Show() {
    TString text(field_name ? field_name : "");
    text << u":";
    bool named = false;
    if (as_char)
        text << u" (char)";
    const int chars = pairs(FromChar, ToChar);
    for (int k = 1; k <= chars; ++k) {
        if (kth(FromChar, k) == kth(ToChar, k))
            continue;
        text << u" " << as_text(kth(FromChar, k)) << u"=>" << as_text(kth(ToChar, k));
        named = true;
    }
    if (FromChar.Num_ele() > 0 && !suffix.IsEmpty()) {
        text << u" +append: " << suffix;
        named = true;
    }
    if (ToInt.Num_ele() <= 0) {
        if (FromInt.Num_ele() > 0) {
            text << u" add " << kth(FromInt, 1);
            named = true;
        } else if (!suffix.IsEmpty()) {
            text << u" append " << suffix;
            named = true;
        }
    } else {
        const int numbers = pairs(FromInt, ToInt);
        for (int k = 1; k <= numbers; ++k) {
            if (kth(FromInt, k) == kth(ToInt, k))
                continue;
            text << u" " << kth(FromInt, k) << u"->" << kth(ToInt, k);
            named = true;
        }
    }
    if (named)
        info_box(text.Str_ptr(), nullptr);
}
