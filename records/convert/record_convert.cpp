// Copying one record's values from a record of another file: fields of the same name
// first, then the compiled conversion items (TPhysicalFile::ChangeConv gives their form).

#include <algorithm>
#include <cstring>
#include <vector>

#include "foundation/text/tstring.h"
#include "foundation/ui/ui_service.h"
#include "records/convert/conversion.h"
#include "records/record.h"

namespace {

constexpr int32_t EARLIEST_DATE = 15000101;

// One part of a compiled item, read from `p` and moved past.
struct TPart {
    char kind = 0; // 'F', 'L', 'R', '\'', '!', '*'
    int field = 0;
    std::vector<char> literal;
};

bool next_part(const unsigned char*& p, TPart& part) {
    if (!*p || *p == ';')
        return false;
    part.kind = static_cast<char>(*p++);
    part.field = 0;
    part.literal.clear();
    if (part.kind == 'F' || part.kind == 'L' || part.kind == 'R') {
        if (*p)
            part.field = *p++;
    } else if (part.kind == '\'') {
        while (*p) {
            if (*p == '\'') {
                if (p[1] != '\'') {
                    ++p;
                    break;
                }
                ++p;
            }
            part.literal.push_back(static_cast<char>(*p++));
        }
    }
    return true;
}

void skip_item(const unsigned char*& p) {
    TPart part;
    while (next_part(p, part)) {
    }
    if (*p == ';')
        ++p;
}

void append_bytes(TString& text, const std::vector<char>& bytes) {
    for (char c : bytes)
        text << static_cast<char16_t>(static_cast<unsigned char>(c));
}

// The destinations of items that keep their own value ("!"), by field number.
std::vector<bool> kept_fields(const unsigned char* items, int fields) {
    std::vector<bool> kept(static_cast<size_t>(fields) + 1, false);
    for (const unsigned char* p = items; *p;) {
        const int d = *p++;
        TPart part;
        while (next_part(p, part))
            if (part.kind == '!' && d <= fields)
                kept[static_cast<size_t>(d)] = true;
        if (*p == ';')
            ++p;
    }
    return kept;
}

// Every source field into the destination field of its name (FNumber), from the last to
// the first. A date below the earliest one in a field "DATE" arrives as the earliest date;
// false when that happened. A record without a date (0) keeps having none: nothing is
// wrong with it, and the conversion must not invent a day for it.
bool copy_same_named(TRecord& into, TRecord& source, const std::vector<bool>& kept) {
    bool dates_kept = true;
    const int mapped = std::min(source.NumFields(), into.FNumber.Num_ele());
    for (int i = mapped; i >= 1; --i) {
        const int d = into.FNumber[i];
        if (d < 1 || d > into.NumFields() || kept[static_cast<size_t>(d)])
            continue;
        TPhfField& from = source.field(i);
        TPhfField& to = into.field(d);
        if (from.type == 'D' && std::strcmp(from.name, "DATE") == 0 && to.type == 'D' && from.GetNum(1) != 0 &&
            from.GetNum(1) < EARLIEST_DATE) {
            to.SetNum(EARLIEST_DATE, 1);
            dates_kept = false;
        } else {
            to = from;
        }
    }
    return dates_kept;
}

// An 'F' part: the source field's value, or what the two special destinations make of it.
void append_field(TString& text, TPhfField& to, TPhfField& from) {
    if (std::strcmp(to.name, "FONT_NAME") == 0 && std::strcmp(from.name, "FONT_NUM") == 0) {
        const double number = from.GetNum(1);
        TString font;
        if (number >= 1 && number <= ui().screen_font_count() && ui().screen_font_name(static_cast<int>(number), font))
            text = font;
        return;
    }
    from.AppendTo(text);
    if (std::strstr(to.name, "REC#") && from.type == 'A') {
        // A record-number field fed from a text gets a number of its own for every record
        // that has a value, counted across the whole copy; one without a value gets 0.
        if (text.IsEmpty())
            text = u"0";
        else
            text = ++conv_counT;
    }
}

// A "*" item: a text field keeps only the no-value marker, older files' marker included.
void keep_marker_only(TPhfField& to) {
    if (to.type != 'A') {
        to.Init(1);
    } else if (to == OLD_NO_VALUE_MARK) {
        to = NO_VALUE_MARK;
    } else if (to != NO_VALUE_MARK) {
        to = u"";
    }
}

// Runs the compiled item at `p` and moves `p` behind it.
void run_item(TRecord& into, TRecord& source, const unsigned char*& p) {
    const int d = *p++;
    if (d > into.NumFields()) {
        skip_item(p);
        return;
    }
    TPhfField& to = into.field(d);
    TString text;
    TPart part;
    while (next_part(p, part)) {
        const bool from_field = part.kind == 'F' || part.kind == 'L' || part.kind == 'R';
        if (from_field && (part.field < 1 || part.field > source.NumFields()))
            continue;
        switch (part.kind) {
        case 'F': append_field(text, to, source.field(part.field)); break;
        case 'L':
        case 'R': {
            TString value;
            source.field(part.field).AppendTo(value);
            TRecord::GetPart(value, part.kind, to.name);
            text << value;
            break;
        }
        case '\'': append_bytes(text, part.literal); break;
        case '!':
            // The field kept its own value when the same-named fields were copied.
            skip_item(p);
            return;
        case '*':
            keep_marker_only(to);
            skip_item(p);
            return;
        default: break;
        }
    }
    skip_item(p);
    to = text.Str_ptr() ? text.Str_ptr() : u"";
}

} // namespace

void TRecord::GetPart(TString& value, char side, const char* destination_name) {
    const int slash = value.FindStr(u"/");
    if (side == 'L') {
        if (slash >= 0)
            value.Truncate(slash);
    } else if (slash >= 0) {
        value.Takeout(0, slash + 1);
    } else {
        value = u"";
    }
    if (destination_name && std::strcmp(destination_name, "SALUTATION") == 0)
        value.TakeoutAll(u" ");
}

bool TRecord::CopyFrom(TRecord& source, const char* compiled) {
    const auto* items = reinterpret_cast<const unsigned char*>(compiled ? compiled : "");
    const bool dates_kept = copy_same_named(*this, source, kept_fields(items, NumFields()));
    for (const unsigned char* p = items; *p;)
        run_item(*this, source, p);
    return dates_kept;
}
