#pragma once

// What the conversion and copy tests share: record files made from a table of fields and
// rows, and read back as text rows.

#include <cmath>
#include <string>
#include <vector>

#include "records/physical_file.h"
#include "tests/records/records_fixture.h"

struct TColumn {
    const char* name;
    char type; // 'A' text, 'N' number, 'D' date
    uint8_t size;
};

using TRow = std::vector<std::string>;

class CopyTest : public RecordTest {
protected:
    // A record file with those fields and one record per row (values in field order; text
    // as written, numbers and dates as decimal digits).
    void make_file(const std::string& file, const std::vector<TColumn>& columns, const std::vector<TRow>& rows,
                   int slots = 2) {
        TRecord layout;
        layout.Setup(static_cast<int>(columns.size()), 0, 3);
        for (const TColumn& c : columns)
            ASSERT_TRUE(layout.AddField(c.name, c.type, 0, c.size));
        TPhysicalFile out;
        TString name(wpath(file).c_str());
        ASSERT_TRUE(out.Create(layout, slots, name, nullptr));
        for (const TRow& row : rows) {
            out.record.Init();
            for (size_t i = 0; i < row.size() && i < columns.size(); ++i) {
                TPhfField& f = out.record.field(static_cast<int>(i) + 1);
                if (f.type == 'A')
                    f = TString(row[i].c_str()).Str_ptr() ? TString(row[i].c_str()).Str_ptr() : u"";
                else
                    f.SetNum(std::stod(row[i]), 1);
            }
            ASSERT_TRUE(out.Write());
        }
        out.Close();
        ASSERT_TRUE(quiet());
    }

    // The live records of a file, each as the text of the named fields.
    std::vector<TRow> rows_of(const std::string& file, const std::vector<const char*>& names) {
        std::vector<TRow> rows;
        TPhysicalFile in;
        if (!in.Open(wpath(file).c_str(), 'I'))
            return rows;
        in.SetBefore(1);
        while (in.Read(NEXT_REC)) {
            TRow row;
            for (const char* n : names) {
                const int k = in.record.FieldNum(n);
                if (k == 0) {
                    row.push_back("<none>");
                    continue;
                }
                TPhfField& f = in.record.field(k);
                if (f.type == 'A') {
                    TString text;
                    f.AppendTo(text);
                    row.push_back(to_utf8(str(text)));
                } else {
                    row.push_back(std::to_string(std::llround(f.GetNum(1))));
                }
            }
            rows.push_back(row);
        }
        in.Close();
        return rows;
    }

    // The names of the fields of a file, in order.
    std::vector<std::string> fields_of(const std::string& file) {
        std::vector<std::string> names;
        TPhysicalFile in;
        if (!in.Open(wpath(file).c_str(), 'I'))
            return names;
        for (int i = 1; i <= in.record.NumFields(); ++i)
            names.emplace_back(in.record.field(i).name);
        in.Close();
        return names;
    }
};
