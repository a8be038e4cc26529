// The installer's update of an installed record file: the package's template takes its
// place with the installed records carried over under the installer's renames, checked
// against the manifest, and the installed file whole at every failure.

#include <cmath>
#include <functional>

#include "platform/os/file_faults.h"
#include "records/physical_file.h"
#include "setup/copy/checksum_copy.h"
#include "tests/setup/setup_fixture.h"

namespace {

// One column in the form make() hands to AddField. The place in the vector is the field's number,
// counted from 1, so the order of the rows matters.
struct TCol {
    const char* name;
    char type;
    uint8_t size;
};

// The installed file's older layout and the package's template.
// The renames show in COMMENT_REC#, which numbers the records that had a COMMENTS text.
const std::vector<TCol> OLD_LAYOUT = {{"VERSION_NUM", 'N', 0x32}, {"NAME", 'A', 20}, {"COMMENTS", 'A', 10}};
// The third column changes from text to a number under a new name, and the last two columns have
// no counterpart in the old layout. Tests make files of this layout without records.
const std::vector<TCol> NEW_LAYOUT = {{"VERSION_NUM", 'N', 0x32},
                                      {"NAME", 'A', 20},
                                      {"COMMENT_REC#", 'N', 0x50},
                                      {"FONT_NAME", 'A', 10},
                                      {"DEAR", 'A', 10}};

} // namespace

// Each test builds the files it needs below dir_, runs convert() on an installed name and a
// package name, and then judges the result by file bytes, by rows() or by the returned code.
class ConvertData : public SetupTest {
protected:
    // One record per name; the third column holds "c" + the name.
    void make(const std::string& file, const std::vector<TCol>& cols, float version,
              const std::vector<std::string>& names) {
        TRecord layout;
        layout.Setup(static_cast<int>(cols.size()), 0, 3);
        for (const TCol& c : cols)
            ASSERT_TRUE(layout.AddField(c.name, c.type, 0, c.size));
        TPhysicalFile out;
        TString name(widen(path(file)).c_str());
        // A failed ASSERT returns from make() only, which is why make() returns void; the calling
        // test itself goes on.
        ASSERT_TRUE(out.Create(layout, 2, name, nullptr));
        // Fields are filled by position: version, name, then a text. Names may therefore only be
        // given with a layout whose third column is text, as in OLD_LAYOUT; with no names the loop
        // writes nothing and the file holds just its layout.
        for (const std::string& n : names) {
            out.record.Init();
            out.record.field(1).SetNum(version, 1);
            out.record.field(2) = widen(n).c_str();
            out.record.field(3) = widen("c" + n).c_str();
            ASSERT_TRUE(out.Write());
        }
        out.Close();
    }
    // NAME and COMMENT_REC# of every record.
    std::vector<std::string> rows(const std::string& file) {
        std::vector<std::string> out;
        TPhysicalFile in;
        // A file that cannot be opened gives an empty list, which fails the comparison with the
        // expected rows.
        if (!in.Open(widen(path(file)).c_str(), 'I'))
            return out;
        // Placed before the first record, so that the first NEXT_REC reads record 1 and not record
        // 2.
        in.SetBefore(1);
        while (in.Read(NEXT_REC)) {
            std::string row;
            TString name;
            in.record.field(in.record.FieldNum("NAME")).AppendTo(name);
            // Columns are found by name because the conversion may place them elsewhere. Rounding
            // to an integer gives "ann|1"; to_string of a floating value would give
            // "ann|1.000000".
            row = to_utf8(str(name)) + "|" +
                  std::to_string(std::llround(in.record.field(in.record.FieldNum("COMMENT_REC#")).GetNum(1)));
            out.push_back(row);
        }
        in.Close();
        return out;
    }
    // code goes both ways: in, it holds the checksum expected of the template; after a failure it
    // can hold the reason, such as COPY_DAMAGED.
    signed char convert(const std::string& dest, const std::string& src, int& code) {
        return convert_data(wpath(dest).c_str(), wpath(src).c_str(), code);
    }
    int checksum_of(const std::string& file) {
        int sum = -1;
        EXPECT_TRUE(file_checksum(wpath(file).c_str(), sum));
        return sum;
    }
};

TEST_F(ConvertData, AProgramIsNoRecordFile) {
    make_program(path("zelvane"));
    make_program(path("pkg-zelvane"));
    // A recognisable value put in beforehand: the answer -1 must leave code as it was.
    int code = COPY_MEASURE;
    EXPECT_EQ(convert("zelvane", "pkg-zelvane", code), -1);
    EXPECT_EQ(code, COPY_MEASURE);
}

TEST_F(ConvertData, NothingInstalledIsACheckedPlainCopy) {
    std::filesystem::create_directory(dir_ / "pkg");
    make("pkg/Profile.phf", NEW_LAYOUT, 1.42f, {});
    int code = checksum_of("pkg/Profile.phf");
    EXPECT_EQ(convert("Profile.phf", "pkg/Profile.phf", code), 1);
    EXPECT_EQ(read_all(path("Profile.phf")), read_all(path("pkg/Profile.phf")));
    // One flipped bit gives a checksum the template cannot have. The first copy is removed next,
    // so that the second run again finds nothing installed.
    code ^= 1;
    std::filesystem::remove(path("Profile.phf"));
    EXPECT_EQ(convert("Profile.phf", "pkg/Profile.phf", code), 0);
    EXPECT_EQ(code, COPY_DAMAGED);
    EXPECT_FALSE(std::filesystem::exists(path("Profile.phf")));
    EXPECT_TRUE(reported(u"has been damaged"));
}

TEST_F(ConvertData, AnOlderLayoutGetsTheTemplateWithEveryRecord) {
    std::filesystem::create_directory(dir_ / "pkg");
    make("Zelvane.phf", OLD_LAYOUT, 1.03f, {"ann", "bob", "cyd"});
    make("pkg/Zelvane.phf", NEW_LAYOUT, 1.04f, {});
    int code = checksum_of("pkg/Zelvane.phf");
    // Kept apart because convert() can write to code.
    const int expected = code;
    ASSERT_EQ(convert("Zelvane.phf", "pkg/Zelvane.phf", code), 1);
    EXPECT_EQ(code, expected);
    // All three old records had a COMMENTS text ("cann", "cbob", "ccyd"), so the numbers run 1 to
    // 3 in file order.
    EXPECT_EQ(rows("Zelvane.phf"), (std::vector<std::string>{"ann|1", "bob|2", "cyd|3"}));
    EXPECT_FALSE(std::filesystem::exists(path("NEWFILE.PHF")));
    EXPECT_TRUE(quiet());
}

TEST_F(ConvertData, TheInstalledFileSurvivesEveryFailure) {
    std::filesystem::create_directory(dir_ / "pkg");
    make("Zelvane.phf", OLD_LAYOUT, 1.03f, {"ann", "bob"});
    make("pkg/Zelvane.phf", NEW_LAYOUT, 1.04f, {});
    // Taken once for all cases: each failure has to leave these same bytes, so the next case
    // starts from the same installed file.
    const std::string before = read_all(path("Zelvane.phf"));
    const int good = checksum_of("pkg/Zelvane.phf");
    struct TCase {
        const char* what;
        int code;
        // Sets up the fault just before the conversion; the damaged template needs none, as its
        // wrong checksum is the failure.
        std::function<void(plat::os::TFailingFiles&)> arm;
    };
    const std::vector<TCase> cases = {
        {"damaged template", good ^ 0x0101, [](plat::os::TFailingFiles&) {}},
        {"full disk", good, [](plat::os::TFailingFiles& f) { f.disk_full_after(100); }},
        {"refused replace", good, [&](plat::os::TFailingFiles& f) { f.fail_next_rename(5, path(".Zelvane")); }},
        {"installed file held", good,
         [&](plat::os::TFailingFiles& f) { f.fail_next_open(32, 1, path("Zelvane.phf")); }},
    };
    for (const TCase& c : cases) {
        int code = c.code;
        {
            // The faults live only in this block, so they are gone before the file is read back
            // below.
            plat::os::TFailingFiles faults;
            c.arm(faults);
            EXPECT_EQ(convert("Zelvane.phf", "pkg/Zelvane.phf", code), 0) << c.what;
        }
        EXPECT_EQ(read_all(path("Zelvane.phf")), before) << c.what;
        EXPECT_FALSE(std::filesystem::exists(path("NEWFILE.PHF"))) << c.what;
        EXPECT_GE(texts().size(), 1u) << c.what;
    }
}
