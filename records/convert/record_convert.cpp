// Copying one record's values from a record of another file: fields of the same name
// first, then the compiled conversion items (TPhysicalFile::ChangeConv gives their form).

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
    const int source_fields = source.NumFields();
    if (FNumber.Num_ele() != source_fields) {
        FNumber.Stretch(source_fields);
        for (int i = 1; i <= source_fields; ++i)
            FNumber[i] = named(source.field(i).name) ? FieldNum(source.field(i).name) : 0;
    }
    const auto* items = reinterpret_cast<const unsigned char*>(compiled ? compiled : "");

    // Destinations that keep their own value ("!").
    std::vector<bool> kept(static_cast<size_t>(NumFields()) + 1, false);
    for (const unsigned char* p = items; *p;) {
        const int d = *p++;
        TPart part;
        while (next_part(p, part))
            if (part.kind == '!' && d <= NumFields())
                kept[static_cast<size_t>(d)] = true;
        if (*p == ';')
            ++p;
    }

    bool dates_kept = true;
    for (int i = source_fields; i >= 1; --i) {
        const int d = FNumber[i];
        if (d < 1 || d > NumFields() || kept[static_cast<size_t>(d)])
            continue;
        TPhfField& from = source.field(i);
        TPhfField& to = field(d);
        if (from.type == 'D' && std::strcmp(from.name, "DATE") == 0 && to.type == 'D' &&
            from.GetNum(1) < EARLIEST_DATE) {
            to.SetNum(EARLIEST_DATE, 1);
            dates_kept = false;
        } else {
            to = from;
        }
    }

    for (const unsigned char* p = items; *p;) {
        const int d = *p++;
        if (d > NumFields()) {
            skip_item(p);
            continue;
        }
        TPhfField& to = field(d);
        TString text;
        bool set = true;
        TPart part;
        while (set && next_part(p, part)) {
            const bool from_field = part.kind == 'F' || part.kind == 'L' || part.kind == 'R';
            if (from_field && (part.field < 1 || part.field > source_fields))
                continue;
            switch (part.kind) {
            case 'F': {
                TPhfField& from = source.field(part.field);
                if (std::strcmp(to.name, "FONT_NAME") == 0 && std::strcmp(from.name, "FONT_NUM") == 0) {
                    const double number = from.GetNum(1);
                    TString font;
                    if (number >= 1 && number <= ui().screen_font_count() &&
                        ui().screen_font_name(static_cast<int>(number), font))
                        text = font;
                    break;
                }
                from.AppendTo(text);
                if (std::strstr(to.name, "REC#") && from.type == 'A') {
                    if (text.IsEmpty())
                        text = u"0";
                    else
                        text = ++conv_counT;
                }
                break;
            }
            case 'L':
            case 'R': {
                TString value;
                source.field(part.field).AppendTo(value);
                GetPart(value, part.kind, to.name);
                text << value;
                break;
            }
            case '\'':
                append_bytes(text, part.literal);
                break;
            case '!':
                set = false;
                break;
            case '*':
                set = false;
                if (to.type == 'A') {
                    if (to == OLD_NO_VALUE_MARK)
                        to = NO_VALUE_MARK;
                    else if (to != NO_VALUE_MARK)
                        to = u"";
                } else {
                    to.Init(1);
                }
                break;
            default:
                break;
            }
        }
        skip_item(p);
        if (set)
            to = text.Str_ptr() ? text.Str_ptr() : u"";
    }
    return dates_kept;
}
