// Copying records between record files under a conversion text: the checks, the emptying
// of the destination, the copy loop and its reports, and the compilation of the text.

#include <cstring>
#include <string>

#include "foundation/build_variant.h"
#include "foundation/dates/date_text.h"
#include "foundation/diag/debug_msg.h"
#include "foundation/diag/messages.h"
#include "foundation/lists/tlistn.h"
#include "foundation/text/tstring.h"
#include "records/convert/conversion.h"
#include "records/convert/next_token.h"
#include "records/physical_file.h"

int conv_counT = 0;
// Six characters each; only their equality matters, and files written with them keep them.
const char16_t* const NO_VALUE_MARK = u"~~NV~~";
const char16_t* const OLD_NO_VALUE_MARK = u"**NV**";

namespace {

// The compiled form carries a field number in one signed byte: fields above this cannot
// take part in a conversion.
constexpr int LAST_CONVERTIBLE_FIELD = 127;

// The field of that exact name, 0 when the record has none (no report: unknown names in a
// conversion drop their item silently).
int field_number(TRecord& record, const char* wanted) {
    if (!wanted || !wanted[0])
        return 0;
    for (int i = record.NumFields(); i >= 1; --i)
        if (std::strcmp(record.field(i).name, wanted) == 0)
            return i;
    return 0;
}

// The field a conversion item may name: 0 when there is none of that name, or when its
// number does not fit the compiled form (the item is dropped, as for an unknown name).
int convertible_field(TRecord& record, const TString& name) {
    TString copy(name);
    const int f = field_number(record, copy.Chr_ptr('8'));
    return f <= LAST_CONVERTIBLE_FIELD ? f : 0;
}

// Puts out one part of an item in its compiled form; false when it names a source field
// that cannot take part (the item is then dropped).
bool compile_part(std::string& item, const TString& token, TRecord& source) {
    TString copy(token);
    const char* part = copy.Chr_ptr('8');
    const std::string text(part ? part : "");
    switch (text[0]) {
    case '!':
    case '*': item += text[0]; return true;
    case '\'': {
        // Stored between quotes with a quote inside doubled, so the compiled form always
        // says where the literal ends.
        std::string literal = text.substr(1);
        if (!literal.empty() && literal.back() == '\'')
            literal.pop_back();
        item += '\'';
        for (char c : literal) {
            item += c;
            if (c == '\'')
                item += '\'';
        }
        item += '\'';
        return true;
    }
    case '<':
    case '>': {
        const int f = convertible_field(source, TString(text.c_str() + 1));
        item += text[0] == '<' ? 'L' : 'R';
        item += static_cast<char>(f);
        return f > 0;
    }
    default: {
        const int f = convertible_field(source, token);
        item += 'F';
        item += static_cast<char>(f);
        return f > 0;
    }
    }
}

void report_bad_dates(TListN<int>& bad, const TString& source_name) {
    const int n = bad.Num_ele();
    const bool one = n == 1;
    TString msg(one ? u"An invalid date was" : u"Invalid dates were");
    msg << u" found in file:\n    " << source_name << u"\nAt record #";
    for (int i = 1; i <= n && i <= 5; ++i) {
        if (i > 1)
            msg << u", ";
        msg << bad[i];
    }
    if (n >= 6)
        msg << u",...";
    msg << (one ? u"\nIt has" : u"\nThey have") << u" been set to ";
    int32_t date = 15000101;
    append_date(msg, date, true, false, false, false);
    if (!is_installer_build())
        msg << u" in the destination file.\nTo fix the source file, re-install the software.";
    info_box(msg.Str_ptr(), nullptr);
}

// Why a copy between files in these modes may not start (nothing is changed), or null.
const char* copy_refusal(char source_mode, char dest_mode, int how) {
    if (source_mode == ' ')
        return "Source file is closed in TPhysicalFile::=";
    if (dest_mode == ' ')
        return "Destination file is closed in TPhysicalFile::=";
    if (how == 2 && source_mode != 'I' && source_mode != 'U')
        return "Source file must be input only or update";
    if (how != 2 && source_mode != 'I')
        return "Source file must be input only";
    if (dest_mode != 'O' && dest_mode != 'U')
        return "Destination file must be update or output";
    return nullptr;
}

// The file loses its records. Record 1 of an existing destination stays in the buffer as
// the defaults of the fields that the source lacks; otherwise they start blank.
bool empty_keeping_defaults(TPhysicalFile& file) {
    const bool defaults = file.FileMode() == 'U' && file.NumRecs("CopyFrom") > 0 && file.Read(1, nullptr, "CopyFrom");
    if (!file.InitHist())
        return false;
    if (!defaults)
        file.record.Init();
    return true;
}

void report_damaged(const TString& source_name) {
    TString msg(u"The file:\n   ");
    msg << source_name << u"\nhad some damaged records.\n\nPlease check your data.";
    info_box(msg.Str_ptr(), nullptr);
}

// What the record loop of a copy met.
struct TCopyTally {
    bool read_to_end = false;
    bool append_failed = false;
    int left_out = 0; // records a conversion report left out
};

// Copies records through the compiled conversion and past the filter: every record to the
// end of the source (how 0), the next one (how 1) or the current one (how 2). Records whose
// dates could not be kept go into bad.
void copy_records(TPhysicalFile& dest, TPhysicalFile& source, const std::string& compiled, int how,
                  bool (*filter)(TPhysicalFile&), TListN<int>& bad, TCopyTally& tally) {
    for (;;) {
        if (how != 2) {
            bool at_end = false;
            if (!source.Read(NEXT_REC, &at_end, "CopyFrom")) {
                tally.read_to_end = at_end;
                break;
            }
            if (filter && !filter(source))
                continue;
        } else if (filter && !filter(source)) {
            // The current record is all there is to copy; a refused one copies nothing.
            break;
        }
        probleM = false;
        const bool dates_kept = dest.record.CopyFrom(source.record, compiled.c_str());
        if (probleM) {
            ++tally.left_out;
            if (how == 2)
                break;
            continue;
        }
        if (!dates_kept)
            bad.Add(source.record.Current());
        if (!dest.Write()) {
            tally.append_failed = true;
            break;
        }
        if (how != 0)
            break;
    }
}

} // namespace

bool TPhysicalFile::CopyFrom(TPhysicalFile& source, const char* conversion, int how, bool (*filter)(TPhysicalFile&)) {
    if (const char* refusal = copy_refusal(source.mode, mode, how)) {
        debug_msg(TString(refusal).Str_ptr(), 1);
        return false;
    }

    const int source_fields = source.record.NumFields();
    record.FNumber.Stretch(source_fields);
    for (int i = 1; i <= source_fields; ++i)
        record.FNumber[i] = field_number(record, source.record.field(i).name);

    conv_counT = 0;
    const std::string compiled = ChangeConv(source, conversion);

    if (how != 2) {
        if (!empty_keeping_defaults(*this))
            return false;
        if (how == 0)
            source.SetBefore(1);
    }

    TListN<int> bad("bad_recnum");
    TCopyTally tally;
    copy_records(*this, source, compiled, how, filter, bad, tally);

    if (bad.Num_ele() > 0)
        report_bad_dates(bad, source.Name());
    if (tally.left_out > 0 || (how == 0 && !tally.read_to_end))
        report_damaged(source.Name());
    // A record left out for a report is a record the destination lacks: a caller that
    // replaces the source with the copy must not do so.
    if (how == 0)
        return tally.read_to_end && !tally.append_failed && tally.left_out == 0;
    if (how == 2)
        return !tally.append_failed && tally.left_out == 0;
    return !tally.append_failed;
}

// The compiled form, per item: the destination field number (one byte, 1..127), then per
// part 'F', 'L' or 'R' with the source field number, a literal between quotes (a quote
// inside doubled), or '!' or '*' alone; then ';'. Field numbers are never 0, so the form
// is an ordinary NUL-ended string and the std::string always holds all of it.
std::string TPhysicalFile::ChangeConv(TPhysicalFile& source, const char* conversion) {
    std::string out;
    if (!conversion || !conversion[0])
        return out;
    const int n = static_cast<int>(std::strlen(conversion));
    int position = -1;
    TString token;
    while (position < n) {
        // A destination name ends at "="; one that meets ";" first has no parts and drops.
        if (!next_token(token, conversion, position, "=;")) {
            if (position >= n)
                break;
            if (conversion[position] == ';')
                continue;
        }
        const int destination = conversion[position] == '=' ? convertible_field(record, token) : 0;
        bool keep = destination > 0;
        std::string item(1, static_cast<char>(destination));
        while (position < n && conversion[position] != ';') {
            if (!next_token(token, conversion, position, "+;"))
                continue;
            keep = compile_part(item, token, source.record) && keep;
        }
        if (keep)
            out += item + ';';
    }
    return out;
}
