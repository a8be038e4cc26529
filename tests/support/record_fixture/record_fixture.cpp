// What end-to-end runs of an update need of the record files, on the command line:
//   record_fixture previous FOLDER    writes the record files of an installation of the
//                                     previous release (version 1.04, its own layouts)
//                                     holding one user's values
//   record_fixture field FILE NAME    prints a field of the file's first record: a number
//                                     with up to 3 decimals, a text as it stands
// Exit code 0 on success, 1 on failure (with the reason on standard error).
//
// The previous release's settings lacked FILE_IDLE and EXTRA_FOLDER; its profile had a
// FAX# and none of the SMTP fields; its history is laid out as today's.

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/text/tstring.h"
#include "records/physical_file.h"
#include "records/record.h"

namespace {

struct TColumn {
    const char* name;
    char type; // lower case: an array
    int elements;
    uint8_t size;
};

struct TValue {
    const char* field;
    int element; // 0 for a field that is no array
    const char* text;
};

constexpr uint8_t YES_NO = 0x10;
constexpr uint8_t PATH = 255;

const std::vector<TColumn> PREVIOUS_SETTINGS = {
    {"VERSION_NUM", 'N', 0, 0x32},    {"VERSE_ORDER", 'n', 51, 0x30},   {"EN_MASTER_PW", 'A', 0, 32},
    {"ENCRYPT_TYPE", 'A', 0, 1},      {"OVER_WRITE", 'B', 0, YES_NO},   {"O_W_ZVE", 'B', 0, YES_NO},
    {"ENCRYPT_FNAM", 'B', 0, YES_NO}, {"ENCRYPT_DNAM", 'B', 0, YES_NO}, {"IDLE_TIME", 'N', 0, 0x40},
    {"ERASE_PASSES", 'N', 0, 0x10},   {"LAST_BACKUP", 'D', 0, 4},       {"BACKUP_DRIVE", 'A', 0, 2},
    {"BACKUP_FOLDR", 'a', 2, PATH},   {"FOLDER_DATE", 'B', 0, YES_NO},  {"KEYSBACKEDUP", 'B', 0, YES_NO},
    {"OPEN_FILE", 'A', 0, PATH},      {"ORIGINALPATH", 'A', 0, PATH},   {"START_VIEW", 'N', 0, 0xF0},
    {"RE_TYPE", 'A', 0, 1},           {"PW_BKEY", 'A', 0, PATH},        {"TEMP_FILE", 'A', 0, PATH},
};
const std::vector<TValue> SETTINGS_VALUES = {
    {"VERSION_NUM", 0, "1.04"},     {"VERSE_ORDER", 1, "7"},   {"IDLE_TIME", 0, "45"},   {"ERASE_PASSES", 0, "5"},
    {"LAST_BACKUP", 0, "20260101"}, {"BACKUP_DRIVE", 0, "--"}, {"KEYSBACKEDUP", 0, "1"}, {"FOLDER_DATE", 0, "1"},
};

const std::vector<TColumn> PREVIOUS_PROFILE = {
    {"NAME", 'A', 0, 80}, {"EMAIL", 'A', 0, 100}, {"TEL#", 'A', 0, 40}, {"FAX#", 'A', 0, 40}};
const std::vector<TValue> PROFILE_VALUES = {
    {"NAME", 0, "Ann Example"}, {"EMAIL", 0, "ann@example.org"}, {"TEL#", 0, "555 0100"}, {"FAX#", 0, "555 0199"}};

const std::vector<TColumn> HISTORY = {
    {"DATE", 'D', 0, 4}, {"TIME", 'N', 0, 0x40}, {"ACTION", 'A', 0, 2}, {"PATH", 'A', 0, PATH}, {"KEY", 'A', 0, 160}};
const std::vector<std::vector<TValue>> HISTORY_RECORDS = {
    {{"DATE", 0, "20251201"},
     {"TIME", 0, "900"},
     {"ACTION", 0, "KA"},
     {"PATH", 0, "Ann_Example"},
     {"KEY", 0, "Ann_Example"}},
    {{"DATE", 0, "20260102"},
     {"TIME", 0, "930"},
     {"ACTION", 0, "fA"},
     {"PATH", 0, "/home/ann/letter.txt"},
     {"KEY", 0, "Ann_Example"}},
};

TString wide(const std::string& s) {
    TString out;
    for (const unsigned char c : s)
        out << static_cast<char16_t>(c);
    return out;
}

std::string narrow(const TString& s) {
    std::string out;
    for (const char16_t* p = s.Str_ptr(); p && *p; ++p)
        out += static_cast<char>(*p);
    return out;
}

int fail(const std::string& text) {
    std::fprintf(stderr, "record_fixture: %s\n", text.c_str());
    return 1;
}

bool write_file(const std::string& path, const std::vector<TColumn>& columns,
                const std::vector<std::vector<TValue>>& records) {
    TRecord layout;
    layout.Setup(static_cast<int>(columns.size()), 0, 3);
    for (const TColumn& c : columns)
        if (!layout.AddField(c.name, c.type, c.elements, c.size))
            return false;
    TPhysicalFile out;
    TString name = wide(path);
    if (!out.Create(layout, 2, name, nullptr))
        return false;
    bool ok = true;
    for (const std::vector<TValue>& values : records) {
        out.record.Init();
        for (const TValue& v : values) {
            ok = ok && out.record.HasField(v.field);
            if (!ok)
                break;
            // Numbers, yes/no and dates (yyyymmdd) as they are stored; texts as they read.
            TPhfField& f = out.record.field(out.record.FieldNum(v.field));
            if (f.GetFieldType() == 'A')
                (void)f.ChangeField(v.element, wide(v.text).Str_ptr(), '=');
            else
                f.SetNum(std::stod(v.text), v.element != 0 ? v.element : 1);
        }
        ok = ok && out.Write();
    }
    out.Close();
    return ok;
}

int previous(const std::string& folder) {
    struct TFile {
        const char* name;
        const std::vector<TColumn>& columns;
        std::vector<std::vector<TValue>> records;
    };
    const TFile files[] = {
        {"Zelvane.phf", PREVIOUS_SETTINGS, {SETTINGS_VALUES}},
        {"Profile.phf", PREVIOUS_PROFILE, {PROFILE_VALUES}},
        {"History.phf", HISTORY, HISTORY_RECORDS},
    };
    for (const TFile& f : files)
        if (!write_file(folder + "/" + f.name, f.columns, f.records))
            return fail(std::string("cannot write ") + folder + "/" + f.name);
    return 0;
}

int field(const std::string& file, const char* name) {
    TPhysicalFile in;
    const TString path = wide(file);
    if (!in.Open(path.Str_ptr(), 'I'))
        return fail("cannot open " + file);
    const bool read = in.Read(1);
    const int n = read && in.record.HasField(name) ? in.record.FieldNum(name) : 0;
    std::string value;
    if (n > 0) {
        TPhfField& f = in.record.field(n);
        if (f.GetFieldType() == 'A') {
            TString text;
            f.AppendTo(text);
            value = narrow(text);
        } else {
            char number[64];
            std::snprintf(number, sizeof number, "%.3f", f.GetNum(1));
            value = number;
            while (value.back() == '0')
                value.pop_back();
            if (value.back() == '.')
                value.pop_back();
        }
    }
    in.Close();
    if (n <= 0)
        return fail(std::string("no field ") + name + " in the first record of " + file);
    std::printf("%s\n", value.c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "previous" && argc == 3)
        return previous(argv[2]);
    if (command == "field" && argc == 4)
        return field(argv[2], argv[3]);
    std::fprintf(stderr, "usage: record_fixture previous FOLDER | field FILE NAME\n");
    return 2;
}
