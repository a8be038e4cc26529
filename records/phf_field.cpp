// TPhfField: layout, the number, date and text cell codecs, and element copies.

#include "records/phf_field.h"

#include <cmath>
#include <cstring>

#include "foundation/build_variant.h"
#include "foundation/dates/tymd.h"
#include "foundation/diag/debug_msg.h"
#include "foundation/text/format_text.h"
#include "foundation/text/number_text.h"
#include "foundation/text/text_compare.h"
#include "foundation/text/tstring.h"

// Translates between values in memory and the fixed-width cells of a record. Setup measures a
// field and places it at a cursor that it moves on, so fields set up in turn lie one behind the
// other; the methods that touch cells need that address first. Numbers are kept as whole numbers
// multiplied by the field's scale and pass through raw and store_raw, while text is padded with
// blanks. Copies between fields go by value for numbers and by bytes for text and dates, so two
// layouts can differ in width or decimals.
int MAX_FLOAT = 9999999;
bool PHF_BIG_ENDIAN = false;

namespace {

// The cell width of a number of that many digits. Computed in double precision, as the
// files on disk were laid out by it.
int number_width(int digits) { return static_cast<int>((digits * 3.322 + 1.0) * 0.125 + 1.0); }

int64_t ten_to(int n) {
    int64_t p = 1;
    for (int k = 0; k < n; ++k)
        p *= 10;
    return p;
}

bool is_number_type(char t) { return t == 'N' || t == 'B' || t == 'D'; }

} // namespace

void TPhfField::Clear() {
    // Member by member: assignment between fields copies cells, not layouts.
    std::memset(name, 0, sizeof name);
    linked_control = nullptr;
    screen_field = NO_SCREEN_FIELD;
    control_array = nullptr;
    type = var_type = ' ';
    elements = width = 0;
    max_value = 0;
    // A scale of 1 rather than 0 keeps the divisions by scale valid on a cleared field.
    scale = 1;
    digits = decimals = 0;
    display_width = text_length = 0;
    // Without a cell address, no_data makes the cell methods report and return early until Setup
    // has run.
    data = nullptr;
    variable = nullptr;
    attribute_list = nullptr;
}

// Gives the bytes a field will take without setting one up, and has to agree with the widths in
// set_measures. For 'n', 3 elements and size 0x52 the width is that of 5 digits, 3 bytes, so the
// result is 9. An unknown type letter gives 0.
int TPhfField::entry_length(char type_letter, int element_count, uint8_t size) {
    const bool array = type_letter >= 'a' && type_letter <= 'z';
    const char t = array ? static_cast<char>(type_letter - 'a' + 'A') : type_letter;
    int w = 0;
    if (t == 'A')
        w = size;
    else if (t == 'N' || t == 'B')
        w = number_width(size >> 4);
    else if (t == 'D')
        w = 4;
    return w * (array && element_count > 0 ? element_count : 1);
}

namespace {

// The measures of a field of that type and size byte: a text's width; a number's digits
// and decimals (the high and low half of the byte); a date's fixed four bytes. False, with
// the report, for a number too wide for its cell or a type letter that is none.
bool set_measures(TPhfField& f, char type_letter, uint8_t size) {
    switch (f.type) {
    case 'A':
        f.width = size;
        f.digits = f.decimals = 0;
        f.max_value = 0;
        f.scale = 1;
        f.display_width = f.width;
        return true;
    case 'N':
    case 'B':
        // The digits include the decimals: size 0x52 means 5 digits with 2 decimals, so the scale
        // is 100, max_value is 99999 and the largest value is 999.99.
        f.digits = static_cast<uint16_t>(size >> 4);
        f.decimals = static_cast<uint16_t>(size & 0x0F);
        f.width = number_width(f.digits);
        if (f.width > 8) {
            f.ErrMsg("-too many digits");
            return false;
        }
        f.scale = ten_to(f.decimals);
        f.max_value = f.type == 'N' ? ten_to(f.digits) - 1 : 1;
        // One place is for the sign and one more for the decimal point, if there is one: 5 digits
        // with 2 decimals need 7.
        f.display_width = f.digits + 1 + (f.decimals > 0 ? 1 : 0);
        return true;
    case 'D':
        // A wrong size is only reported; the field still gets the four-byte date layout and setup
        // goes on.
        if (size != 4) {
            TString msg("-bad date size (is ");
            msg << static_cast<int>(size) << " but should be " << 4 << ")";
            f.ErrMsg(msg.Chr_ptr('8'));
        }
        f.width = 4;
        f.digits = 8;
        f.decimals = 0;
        f.max_value = 99991231;
        f.scale = 1;
        f.display_width = 13;
        return true;
    default: {
        char msg[64];
        std::snprintf(msg, sizeof msg, "-bad field type=%c num value=%d", type_letter,
                      static_cast<int>(static_cast<unsigned char>(type_letter)));
        f.ErrMsg(msg);
        return false;
    }
    }
}

} // namespace

// The cursor moves only on success. After a failure the name and type may already have changed,
// but data still has its earlier value.
bool TPhfField::Setup(const char* field_name, char type_letter, int element_count, uint8_t size, uint8_t*& cursor) {
    // The name ends at the first blank, and at twelve characters.
    int n = 0;
    while (field_name && n < 12 && field_name[n] != '\0' && field_name[n] != ' ') {
        name[n] = field_name[n];
        ++n;
    }
    name[n] = '\0';
    if (n == 0) {
        debug_msg(u"No field name in TPF::Setup()", 1);
        return false;
    }
    // A lower-case type letter marks an array of the upper-case type; for a single field elements
    // is 0 and element_count is ignored.
    const bool array = type_letter >= 'a' && type_letter <= 'z';
    type = array ? static_cast<char>(type_letter - 'a' + 'A') : type_letter;
    elements = array ? element_count : 0;
    if (!set_measures(*this, type_letter, size))
        return false;
    text_length = elements > 0 ? (display_width + 2) * elements : display_width;
    // TypeOfVar reads the type, width, decimals and max_value, so it must come after set_measures.
    var_type = TypeOfVar();
    data = cursor;
    cursor += TotalLen();
    return true;
}

// Takes over the other field's layout and its links to variable and screen, but points at its own
// place in the new record. No cell contents are copied, and linked_control is left as it was.
bool TPhfField::Setup(const TPhfField& other, uint8_t*& cursor) {
    std::memcpy(name, other.name, sizeof name);
    type = other.type;
    var_type = other.var_type;
    elements = other.elements;
    width = other.width;
    max_value = other.max_value;
    scale = other.scale;
    digits = other.digits;
    decimals = other.decimals;
    display_width = other.display_width;
    text_length = other.text_length;
    screen_field = other.screen_field;
    control_array = other.control_array;
    variable = other.variable;
    attribute_list = other.attribute_list;
    data = cursor;
    cursor += TotalLen();
    return true;
}

// Picks the variable kind from the measures. With decimals, 5 digits give 'F' because 99999 is
// within MAX_FLOAT, while 8 digits give 'D', which here is not the date type. Without decimals the
// cell width decides: 4 digits take 2 bytes and give 'i', 9 digits take 4 and give 'I', 10 digits
// take 5 and give 'H'.
char TPhfField::TypeOfVar() const {
    switch (type) {
    case 'A': return width == 1 ? 'C' : 'S';
    case 'B': return 'B';
    case 'D': return 'L';
    case 'N':
        if (decimals > 0)
            return max_value <= MAX_FLOAT ? 'F' : 'D';
        if (width <= 2)
            return 'i';
        if (width <= 4)
            return 'I';
        return 'H';
    default: return '?';
    }
}

// Counts the bytes up to the last one that is not a blank, so inner blanks count: "AB C" padded to
// 6 bytes gives 4.
int TPhfField::NonBlanks(int i) {
    if (no_data("is not setup in NonBlanks()") || !element_ok(i))
        return 0;
    const uint8_t* p = cell(i);
    int n = width;
    while (n > 0 && p[n - 1] == ' ')
        --n;
    return n;
}

const char* TPhfField::ScreenName(const TControl* control) {
    if (control == nullptr)
        return "null";
    if (control == NO_SCREEN_FIELD)
        return "NO_SCREEN_FIELD";
    if (control == NOT_DISPLAYED)
        return "NOT_DISPLAYED";
    return "OK";
}

char TPhfField::GetFieldType() const {
    if (type == 'N') {
        const char* at = std::strstr(name, "_DATE");
        // The match must be the end of the name: a numeric BIRTH_DATE counts as a date,
        // BIRTH_DATE2 does not.
        if (at && std::strlen(at) == 5)
            return 'D';
    }
    return type;
}

bool TPhfField::no_data(const char* op) {
    if (data)
        return false;
    ErrMsg(op);
    return true;
}

// --- number cells

int64_t TPhfField::raw(int i) const {
    if (width > 8 || width < 1)
        return 0;
    const uint8_t* p = cell(i);
    uint64_t u = 0;
    // The lowest byte comes first in the cell, so the bytes are gathered from the last one down.
    for (int k = width - 1; k >= 0; --k)
        u = (u << 8) | p[k];
    // Copies the sign bit into the unused high bytes: the 2-byte cell FE FF becomes -2. Eight-byte
    // cells are left out because they have no unused bytes and a shift by 64 bits is undefined.
    if (width < 8 && (p[width - 1] & 0x80))
        u |= ~uint64_t{0} << (8 * width);
    return static_cast<int64_t>(u);
}

// Keeps just the low width bytes, so the number has to fit already; SetNum sees to that by
// limiting it to max_value.
void TPhfField::store_raw(int64_t s, int i) {
    uint8_t* p = cell(i);
    auto u = static_cast<uint64_t>(s);
    for (int k = 0; k < width && k < 8; ++k) {
        p[k] = static_cast<uint8_t>(u & 0xFF);
        u >>= 8;
    }
}

void TPhfField::SetNum(double value, int i) {
    if (no_data("is not setup in SetNum()"))
        return;
    if (!element_ok(i)) {
        debug_msg(u"Bad index in TPF::SetNum(%d)", i, 0, 1);
        return;
    }
    double scaled = value * static_cast<double>(scale);
    // A NaN has no sensible cell; it is stored as 0 rather than as whatever a cast gives.
    if (std::isnan(scaled))
        scaled = 0.0;
    // Halves are rounded away from zero: with scale 100, 3.125 becomes 313 and -3.125 becomes
    // -313.
    const double rounded = std::trunc(scaled >= 0.0 ? scaled + 0.5 : scaled - 0.5);
    const auto limit = static_cast<double>(max_value);
    int64_t s = 0;
    // Compared before the cast: an infinity or a value beyond 64 bits has no integer form.
    if (rounded > limit || rounded < -limit) {
        TString msg("has overflowed (index=");
        msg << i << " value=" << rounded << (rounded > limit ? " max=" : " max is -")
            << static_cast<long long>(max_value) << ")";
        ErrMsg(msg.Chr_ptr('8'));
        // An overflow is reported and the nearest limit is stored: with max_value 99999 and scale
        // 100, 1000 is kept as 999.99.
        s = rounded > limit ? max_value : -max_value;
    } else {
        s = static_cast<int64_t>(rounded);
    }
    store_raw(s, i);
}

double TPhfField::GetNum(int i) {
    if (!is_number_type(type))
        return 0.0;
    if (no_data("is not setup in GetNum()"))
        return 0.0;
    if (!element_ok(i)) {
        debug_msg(u"Bad index in TPF::GetNum(%d)", i, 0, 1);
        return 0.0;
    }
    if (width > 8) {
        ErrMsg("is too long in GetNum()");
        return 0.0;
    }
    return static_cast<double>(raw(i)) / static_cast<double>(scale);
}

// Uses the same rounding as SetNum, so both agree on what fits. A value that does not fit is
// replaced by the nearest limit: with max_value 99999 and scale 100, -2000 becomes -999.99.
bool TPhfField::WillFit(double& value) const {
    const double scaled = value * static_cast<double>(scale);
    const double rounded = std::trunc(scaled >= 0.0 ? scaled + 0.5 : scaled - 0.5);
    const auto limit = static_cast<double>(max_value);
    if (rounded >= -limit && rounded <= limit)
        return true;
    const double edge = limit / static_cast<double>(scale);
    value = scaled < 0.0 ? -edge : edge;
    return false;
}

int TPhfField::GetDate(int i) {
    if (no_data("is not setup in GetDate()"))
        return 0;
    if (GetFieldType() != 'D')
        return 0;
    const auto d = static_cast<int>(GetNum(i));
    // An empty or negative date reads as 15000101, so callers get a positive date from any date
    // field that is set up.
    return d > 0 ? d : 15000101;
}

// --- whole elements

void TPhfField::Init(int i) {
    if (no_data("is not setup in Init()"))
        return;
    // This field starts from TYmd(0).date instead of zero, and the value goes into element 1
    // whatever i is.
    if (type == 'D' && std::strcmp(name, "SINCE") == 0) {
        SetNum(TYmd(0).date, 1);
        return;
    }
    if (!element_ok(i))
        return;
    const int from = SubStart(i);
    // Clears from element i to the end of the field, not just that element: text to blanks, other
    // types to zero bytes.
    std::memset(data + from, type == 'A' ? ' ' : 0, static_cast<size_t>(TotalLen() - from));
}

void TPhfField::CopyElement(const TPhfField& source, int i) {
    if (no_data("is not setup in CopyElement()") || !source.data || !element_ok(i) || !source.element_ok(i))
        return;
    // Going through the value adapts the decimals: 12.5 is stored as 125 with one decimal and as
    // 1250 with two. A source that is not a number gives 0, and a 'B' target turns any nonzero
    // value into 1.
    if (type == 'N' || type == 'B') {
        // The source's number: a const read of the same cell codec.
        const double v = is_number_type(source.type) && source.width <= 8
                             ? static_cast<double>(source.raw(i)) / static_cast<double>(source.scale)
                             : 0.0;
        SetNum(type == 'B' ? (v != 0.0 ? 1.0 : 0.0) : v, i);
        return;
    }
    uint8_t* to = cell(i);
    const uint8_t* from = source.cell(i);
    // Text and dates are copied as bytes: a narrower target cuts the end off, a wider one is
    // filled with blanks.
    if (width <= source.width) {
        std::memmove(to, from, static_cast<size_t>(width));
    } else {
        std::memmove(to, from, static_cast<size_t>(source.width));
        std::memset(to + source.width, ' ', static_cast<size_t>(width - source.width));
    }
}

TPhfField& TPhfField::operator=(const TPhfField& source) {
    if (&source == this)
        return *this;
    const bool numbers = (type == 'N' || type == 'B') && (source.type == 'N' || source.type == 'B');
    if (type != source.type && !numbers) {
        ErrMsg("-type mismatch in =");
        return *this;
    }
    // Only the elements both fields have are copied; further elements of the target keep their
    // contents.
    const int k = NumSubFields() < source.NumSubFields() ? NumSubFields() : source.NumSubFields();
    for (int i = k; i >= 1; --i)
        CopyElement(source, i);
    return *this;
}

TPhfField& TPhfField::operator=(const char16_t* text) {
    if (type == 'N' || type == 'D') {
        SetNum(str_float(text ? text : u""), 1);
    } else if (type == 'A') {
        if (no_data("is not setup in SetNum()"))
            return *this;
        // Only the first element is written. Longer text is cut at the width, and a null text
        // leaves the cell blank.
        int k = 0;
        for (; text && text[k] && k < width; ++k)
            data[k] = static_cast<uint8_t>(text[k] & 0xFF);
        for (; k < width; ++k)
            data[k] = ' ';
    } else {
        ErrMsg("has a type mismatch in =string");
    }
    return *this;
}

bool TPhfField::operator==(const char16_t* text) {
    // The doubles are compared exactly, without rounding the text to the field's decimals: a cell
    // holding 3.13 does not equal "3.125".
    if (type == 'N' || type == 'D')
        return GetNum(1) == str_float(text ? text : u"");
    if (type == 'A') {
        TString mine;
        // AppendTo drops the padding, so a cell matches the text without its trailing blanks.
        AppendTo(mine);
        return mine == (text ? text : u"");
    }
    ErrMsg("has a type mismatch in =string");
    return false;
}

// This is not simply the negation of ==: for a 'B' field both report a mismatch and return false.
bool TPhfField::operator!=(const char16_t* text) {
    if (type == 'N' || type == 'D')
        return GetNum(1) != str_float(text ? text : u"");
    if (type == 'A') {
        TString mine;
        AppendTo(mine);
        return mine != (text ? text : u"");
    }
    ErrMsg("has a type mismatch in !=string");
    return false;
}

void TPhfField::AppendTo(TString& text) {
    if (no_data("is not setup in AppendTo()"))
        return;
    switch (type) {
    case 'A': {
        // Trims the whole field, so the elements of a text array are appended in one piece with
        // the blanks between them.
        int n = TotalLen();
        while (n > 0 && data[n - 1] == ' ')
            --n;
        for (int k = 0; k < n; ++k)
            text << static_cast<char16_t>(data[k]);
        break;
    }
    case 'N':
        // DECIMALS is set before the number is appended and keeps that value after the return.
        DECIMALS = 3;
        text << GetNum(1);
        break;
    case 'D':
        DECIMALS = 0;
        text << GetNum(1);
        break;
    default: ErrMsg("has a type mismatch in AppendTo()");
    }
}

// Compares layouts, not contents. For numbers the size byte is rebuilt, since width alone is not
// enough: 5 digits take 3 bytes with or without decimals, but 5 * 16 + 2 differs from 5 * 16 + 0.
bool TPhfField::operator==(const TPhfField& other) const {
    auto size_of = [](const TPhfField& f) {
        return f.type == 'N' || f.type == 'B' ? f.digits * 16 + f.decimals : f.width;
    };
    return std::strcmp(name, other.name) == 0 && GetFieldType() == other.GetFieldType() &&
           NumSubFields() == other.NumSubFields() && size_of(*this) == size_of(other);
}

// --- text cells

void TPhfField::decode_text(TString& out, int i) const {
    const auto* p = reinterpret_cast<const char*>(cell(i));
    int n = width;
    // Padding is removed before the conversion, so a cell of blanks gives an empty text.
    while (n > 0 && p[n - 1] == ' ')
        --n;
    if (n < 1) {
        out = u"";
        return;
    }
    out.CopyFromUtf8(p, n);
}

void TPhfField::encode_text(const TString& text, int i) const {
    char* p = reinterpret_cast<char*>(cell(i));
    // When the text cannot be saved the cell is blanked, so neither the old contents nor part of
    // the new text stay in it.
    if (!text.SaveToUtf8(p, width, name))
        std::memset(p, ' ', static_cast<size_t>(width));
}
