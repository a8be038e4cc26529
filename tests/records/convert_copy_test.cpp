// Copying records between record files under a conversion text: the compiled form of the
// text, the copy of one record, and whole-file copies with their reports.

#include <memory>
#include <string>

#include "foundation/build_variant.h"
#include "foundation/dates/date_text.h"
#include "foundation/ui/ui_service.h"
#include "records/convert/conversion.h"
#include "tests/records/copy_fixture.h"

namespace {

// A field's number in a compiled conversion is its place in this list, counted from 1; moving a
// column changes the expected bytes in the tests below.
const std::vector<TColumn> SOURCE = {
    {"NAME", 'A', 12}, {"FIRST", 'A', 10}, {"LAST", 'A', 10}, {"SALUTE", 'A', 20}, {"COMENT", 'A', 20},
};
const std::vector<TColumn> DEST = {
    {"NAME", 'A', 12}, {"FULL", 'A', 24},          {"SALUTATION", 'A', 12},
    {"DEAR", 'A', 12}, {"VERSION_NUM", 'N', 0x32}, {"X", 'A', 12},
};

// Takes field numbers and characters side by side. A string literal would be a trap here: in
// "\x2F" the F is read as part of the hex escape, not as the letter that follows field number 2.
std::string bytes(std::initializer_list<int> list) {
    std::string s;
    for (int b : list)
        s += static_cast<char>(b);
    return s;
}

} // namespace

// Opens one source for input and one destination for update before each test, for tests of the
// compiled text and of copying a single record.
class ConvertCopy : public CopyTest {
protected:
    void SetUp() override {
        CopyTest::SetUp();
        make_file("src.phf", SOURCE, {{"n1", "Ann", "Lee", "Mrs / Ann", "note/memo"}});
        // The destination's own first record holds version 5, which is the value a part written as
        // ! is expected to keep.
        make_file("dst.phf", DEST, {{"", "", "", "", "5", ""}});
        ASSERT_TRUE(src_.Open(wpath("src.phf").c_str(), 'I'));
        ASSERT_TRUE(dst_.Open(wpath("dst.phf").c_str(), 'U'));
    }
    // copy() has already closed both files in the tests that call it, so Close may run here a
    // second time.
    void TearDown() override {
        src_.Close();
        dst_.Close();
        CopyTest::TearDown();
    }
    // Closes both files whatever the result, so that rows_of afterwards reads the finished
    // destination. A test can therefore call it only once unless it opens the files again.
    bool copy(const char* conversion, int how = 0, bool (*filter)(TPhysicalFile&) = nullptr) {
        const bool ok = dst_.CopyFrom(src_, conversion, how, filter);
        dst_.Close();
        src_.Close();
        return ok;
    }
    TPhysicalFile src_;
    TPhysicalFile dst_;
};

// Destination fields: NAME 1, FULL 2, SALUTATION 3, DEAR 4, VERSION_NUM 5, X 6.
// Source fields: NAME 1, FIRST 2, LAST 3, SALUTE 4, COMENT 5.
TEST_F(ConvertCopy, TheCompiledFormOfEveryPartKind) {
    // A compiled item is the destination's field number as one byte, its parts, then ';'.
    // FULL=FIRST+' '+LAST gives 2, then F 2, the quoted blank and F 3: the plus signs vanish and
    // the missing last ';' is added. '<' becomes L and '>' becomes R, each before the source
    // field's number. A quote inside a quoted text is doubled, and an item without '=', such as
    // NAME alone, is dropped.
    struct TCase {
        const char* text;
        std::string compiled;
    } cases[] = {
        {"FULL=FIRST+' '+LAST", bytes({2, 'F', 2, '\'', ' ', '\'', 'F', 3, ';'})},
        {"SALUTATION=<SALUTE;DEAR=>SALUTE;", bytes({3, 'L', 4, ';', 4, 'R', 4, ';'})},
        {"VERSION_NUM=!;X=*;", bytes({5, '!', ';', 6, '*', ';'})},
        {"X='O'Brien'", bytes({6, '\'', 'O', '\'', '\'', 'B', 'r', 'i', 'e', 'n', '\'', ';'})},
        // Unknown names drop their item, and only it; names are exact, case included.
        {"NOPE=NAME;FULL=NOPE;DEAR=>NOPE;X=name;NAME=NAME", bytes({1, 'F', 1, ';'})},
        {"NAME;X=LAST;", bytes({6, 'F', 3, ';'})},
        {"", ""},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(dst_.ChangeConv(src_, c.text), c.compiled) << c.text;
    // A null text compiles to the same empty result as an empty one.
    EXPECT_EQ(dst_.ChangeConv(src_, nullptr), "");
    EXPECT_TRUE(quiet());
}

// Field numbers are one signed byte in the compiled text, so 127 is the highest that can be named.
// An item with a higher number on either side is dropped: F1=F128, F128=F1 and F2=<F130 go, and
// only F127=F127 is left.
TEST_F(ConvertCopy, FieldsBeyondOneSignedByteTakeNoPart) {
    src_.Close();
    dst_.Close();
    std::vector<TColumn> wide;
    // The names are all in place before the next loop takes their c_str() pointers; a later
    // push_back could move the strings and leave those pointers dangling.
    std::vector<std::string> names;
    for (int i = 1; i <= 130; ++i)
        names.push_back("F" + std::to_string(i));
    for (const std::string& n : names)
        wide.push_back({n.c_str(), 'A', 4});
    make_file("wide.phf", wide, {});
    // Only the field definitions matter to ChangeConv here, so the same empty file can serve as
    // both sides, open for input.
    TPhysicalFile in(wpath("wide.phf").c_str(), 'I');
    TPhysicalFile out(wpath("wide.phf").c_str(), 'I');
    EXPECT_EQ(out.ChangeConv(in, "F1=F128;F128=F1;F2=<F130;F127=F127;"), bytes({127, 'F', 127, ';'}));
    EXPECT_TRUE(quiet());
}

// SALUTE holds "Mrs / Ann": the left part loses its blank and gives "Mrs", the right part keeps
// its leading blank and gives " Ann". NAME is not mentioned in the text and still comes over, from
// the source field of the same name. VERSION_NUM keeps the destination's 5.
TEST_F(ConvertCopy, PartsJoinCutAndKeepValues) {
    ASSERT_TRUE(copy("FULL=FIRST+' '+LAST;SALUTATION=<SALUTE;DEAR=>SALUTE;X='O'Brien';VERSION_NUM=!"));
    EXPECT_EQ(rows_of("dst.phf", {"NAME", "FULL", "SALUTATION", "DEAR", "X", "VERSION_NUM"}),
              (std::vector<TRow>{{"n1", "Ann Lee", "Mrs", " Ann", "O'Brien", "5"}}));
    EXPECT_TRUE(quiet());
}

// Only the first slash divides, so the right part of a/b/c is b/c. Without a slash the whole value
// is the left part and the right part is empty. The SALUTATION case shows that blanks inside the
// left part go too: "Dr. J Doe" becomes "Dr.JDoe".
TEST_F(ConvertCopy, GetPartCutsAtTheFirstSlash) {
    struct TCase {
        const char16_t* value;
        char side;
        const char* dest;
        const char16_t* result;
    } cases[] = {
        {u"a/b/c", 'L', "DEAR", u"a"},
        {u"a/b/c", 'R', "DEAR", u"b/c"},
        {u"abc", 'L', "DEAR", u"abc"},
        {u"abc", 'R', "DEAR", u""},
        {u"Dr. J Doe/x", 'L', "SALUTATION", u"Dr.JDoe"},
        {u"/x", 'L', "DEAR", u""},
    };
    for (const TCase& c : cases) {
        TString v(c.value);
        // GetPart replaces the value in place, so each case starts from a fresh string.
        TRecord::GetPart(v, c.side, c.dest);
        EXPECT_EQ(str(v), c.result) << to_utf8(c.value) << " " << c.side;
    }
}

// These texts stand in stored records, so a changed constant would no longer match files already
// written. A '*' part passes only the marker on: the old marker becomes the new one, the new one
// stays, and a real value such as "secret" comes out empty, as an empty one does.
TEST_F(ConvertCopy, TheNoValueMarkersAreFrozen) {
    EXPECT_EQ(std::u16string(NO_VALUE_MARK), u"~~NV~~");
    EXPECT_EQ(std::u16string(OLD_NO_VALUE_MARK), u"**NV**");
    src_.Close();
    dst_.Close();
    const std::vector<TColumn> pw = {{"ENV_PW", 'A', 10}};
    make_file("pw.phf", pw, {{"secret"}, {"**NV**"}, {"~~NV~~"}, {""}});
    make_file("out.phf", pw, {});
    TPhysicalFile in(wpath("pw.phf").c_str(), 'I');
    TPhysicalFile out(wpath("out.phf").c_str(), 'U');
    ASSERT_TRUE(out.CopyFrom(in, "ENV_PW=*;", 0));
    // The output file is still open in this test, so it is closed before its rows are read back.
    out.Close();
    EXPECT_EQ(rows_of("out.phf", {"ENV_PW"}), (std::vector<TRow>{{""}, {"~~NV~~"}, {"~~NV~~"}, {""}}));
}

// For whole-file copies: each test makes its own pair of files and reads the destination back by
// name.
class CopyFromFiles : public CopyTest {
protected:
    bool copy(const std::string& to, const std::string& from, const char* conversion, int how = 0,
              bool (*filter)(TPhysicalFile&) = nullptr, char to_mode = 'U') {
        // Both file objects end with the call, so the next copy or rows_of opens the files afresh.
        TPhysicalFile in(wpath(from).c_str(), 'I');
        TPhysicalFile out(wpath(to).c_str(), to_mode);
        return out.CopyFrom(in, conversion, how, filter);
    }
};

TEST_F(CopyFromFiles, RenamedAddedAndRemovedFieldsWithDefaultsFromRecordOne) {
    make_file("old.phf", {{"NAME", 'A', 10}, {"OLDNAME", 'A', 10}, {"GONE", 'A', 5}, {"VERSION_NUM", 'N', 0x32}},
              {{"a", "x1", "g", "1"}, {"b", "x2", "g", "1"}, {"c", "x3", "g", "1"}});
    make_file("new.phf", {{"NAME", 'A', 10}, {"NEWNAME", 'A', 10}, {"ADDED", 'A', 8}, {"VERSION_NUM", 'N', 0x32}},
              {{"tmpl", "", "dflt", "2"}, {"second", "", "", "2"}});
    ASSERT_TRUE(copy("new.phf", "old.phf", "VERSION_NUM=!;NEWNAME=OLDNAME;"));
    EXPECT_TRUE(quiet());
    EXPECT_EQ(rows_of("new.phf", {"NAME", "NEWNAME", "ADDED", "VERSION_NUM", "GONE"}),
              (std::vector<TRow>{{"a", "x1", "dflt", "2", "<none>"},
                                 {"b", "x2", "dflt", "2", "<none>"},
                                 {"c", "x3", "dflt", "2", "<none>"}}));
}

// Text is not converted to a number even where it holds digits. The copy goes on after the first
// refused record, so two records give two field messages and then one summary for the file, three
// in all; the result is false and no record is written.
TEST_F(CopyFromFiles, ARetypedFieldLosesNoRecordSilently) {
    make_file("old.phf", {{"NAME", 'A', 10}, {"COUNT", 'A', 4}}, {{"a", "12"}, {"b", "7"}});
    make_file("new.phf", {{"NAME", 'A', 10}, {"COUNT", 'N', 0x40}}, {});
    EXPECT_FALSE(copy("new.phf", "old.phf", ""));
    auto shown = texts();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_NE(shown[0].find(u"Field: COUNT -type mismatch in ="), std::u16string::npos);
    EXPECT_NE(shown[1].find(u"Field: COUNT -type mismatch in ="), std::u16string::npos);
    EXPECT_EQ(shown[2],
              u"The file:\n   " + wpath("old.phf") + u"\nhad some damaged records.\n\nPlease check your data.");
    EXPECT_TRUE(rows_of("new.phf", {"NAME"}).empty());
}

// An empty value gets 0 and uses up no number, so x, empty, y, z become 1, 0, 2, 3.
TEST_F(CopyFromFiles, RecNumbersCountTheNonEmptyValues) {
    make_file("old.phf", {{"COMMENTS", 'A', 10}}, {{"x"}, {""}, {"y"}, {"z"}});
    make_file("new.phf", {{"COMMENT_REC#", 'A', 6}}, {});
    ASSERT_TRUE(copy("new.phf", "old.phf", "COMMENT_REC#=COMMENTS;"));
    EXPECT_EQ(rows_of("new.phf", {"COMMENT_REC#"}), (std::vector<TRow>{{"1"}, {"0"}, {"2"}, {"3"}}));
    // Each copy counts from 1 again.
    ASSERT_TRUE(copy("new.phf", "old.phf", "COMMENT_REC#=COMMENTS;"));
    EXPECT_EQ(rows_of("new.phf", {"COMMENT_REC#"}).front(), TRow{"1"});
    EXPECT_TRUE(quiet());
}

namespace {
// Builds the expected date through append_date itself, so the tests do not depend on how a date is
// laid out. The number is year, month and day as digits: 15000101 is 1 January 1500.
std::u16string earliest_date() {
    TString text;
    int32_t date = 15000101;
    append_date(text, date, true, false, false, false);
    return str(text);
}
} // namespace

// 14991231 is one day before the earliest date allowed. It is raised to that date and its record
// kept, the report counts records from 1, and the copy still succeeds.
TEST_F(CopyFromFiles, OneInvalidDateIsSetAndReported) {
    make_file("old.phf", {{"DATE", 'D', 4}}, {{"20200101"}, {"14991231"}, {"20210101"}});
    make_file("new.phf", {{"DATE", 'D', 4}}, {});
    ASSERT_TRUE(copy("new.phf", "old.phf", nullptr));
    EXPECT_TRUE(reported(u"An invalid date was found in file:\n    " + wpath("old.phf") +
                         u"\nAt record #2\nIt has been set to " + earliest_date() +
                         u" in the destination file.\nTo fix the source file, re-install the software."));
    EXPECT_EQ(rows_of("new.phf", {"DATE"}), (std::vector<TRow>{{"20200101"}, {"15000101"}, {"20210101"}}));
}

// Zero stands for no date at all; it must not be treated as a date before 1500 and raised.
TEST_F(CopyFromFiles, ARecordWithoutADateKeepsNoneAndIsNotReported) {
    make_file("old.phf", {{"DATE", 'D', 4}}, {{"0"}, {"20210101"}});
    make_file("new.phf", {{"DATE", 'D', 4}}, {});
    ASSERT_TRUE(copy("new.phf", "old.phf", nullptr));
    EXPECT_TRUE(quiet());
    EXPECT_EQ(rows_of("new.phf", {"DATE"}), (std::vector<TRow>{{"0"}, {"20210101"}}));
}

// The bad dates are in records 1, 2, 4, 5, 6 and 7. The report names the first five and puts
// ",..." for the sixth, but all seven records are copied.
TEST_F(CopyFromFiles, SixInvalidDatesListFiveNumbers) {
    const TRow bad{"14000101"};
    make_file("old.phf", {{"DATE", 'D', 4}}, {bad, bad, {"20200101"}, bad, bad, bad, bad});
    make_file("new.phf", {{"DATE", 'D', 4}}, {});
    ASSERT_TRUE(copy("new.phf", "old.phf", nullptr));
    const auto shown = texts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find(u"Invalid dates were found in file:"), std::u16string::npos);
    EXPECT_NE(shown[0].find(u"\nAt record #1, 2, 4, 5, 6,...\nThey have been set to "), std::u16string::npos);
    EXPECT_EQ(rows_of("new.phf", {"DATE"}).size(), 7u);

    // The installer's report ends with the date.
    set_build_variant(TBuildVariant::installer);
    make_file("two.phf", {{"DATE", 'D', 4}}, {bad, bad});
    ASSERT_TRUE(copy("new.phf", "two.phf", nullptr));
    const auto installer = texts();
    // One message, not two: texts() gives only what was shown since it was last called.
    ASSERT_EQ(installer.size(), 1u);
    EXPECT_TRUE(installer[0].ends_with(u"At record #1, 2\nThey have been set to " + earliest_date()));
}

// The destination's old record goes even when the filter lets nothing through, and that copy
// counts as a success. The second filter reads the field from the source file it is handed, whose
// current record is the one being decided on.
TEST_F(CopyFromFiles, AFilterThatRefusesEveryRecordLeavesTheDestinationEmpty) {
    make_file("old.phf", {{"NAME", 'A', 10}}, {{"a"}, {"b"}});
    make_file("new.phf", {{"NAME", 'A', 10}}, {{"old"}});
    EXPECT_TRUE(copy("new.phf", "old.phf", nullptr, 0, [](TPhysicalFile&) { return false; }));
    EXPECT_TRUE(rows_of("new.phf", {"NAME"}).empty());
    EXPECT_TRUE(copy("new.phf", "old.phf", nullptr, 0, [](TPhysicalFile& f) {
        TString v;
        return f.record.GetField(v, "NAME", nullptr, 0) && v == u"b";
    }));
    EXPECT_EQ(rows_of("new.phf", {"NAME"}), (std::vector<TRow>{{"b"}}));
    EXPECT_TRUE(quiet());
}

// Both files stay open over the four copies, since what is tested is where each copy leaves the
// source's position.
TEST_F(CopyFromFiles, NextRecordOnlyAndCurrentRecordOnly) {
    make_file("old.phf", {{"NAME", 'A', 10}}, {{"a"}, {"b"}, {"c"}});
    make_file("new.phf", {{"NAME", 'A', 10}}, {{"kept"}});
    TPhysicalFile in(wpath("old.phf").c_str(), 'I');
    TPhysicalFile out(wpath("new.phf").c_str(), 'U');
    auto names = [&] {
        // The destination is still open, so its records are flushed before rows_of reads the file
        // by name.
        EXPECT_TRUE(out.Flush());
        return rows_of("new.phf", {"NAME"});
    };
    // Places the source just before record 2, so the first copy of a next record takes "b" and not
    // "a".
    in.SetBefore(2);
    // how 1 empties the destination and copies the source's next record.
    ASSERT_TRUE(out.CopyFrom(in, nullptr, 1));
    EXPECT_EQ(names(), (std::vector<TRow>{{"b"}}));
    // how 2 appends the source's current record as it stands, emptying nothing.
    ASSERT_TRUE(out.CopyFrom(in, nullptr, 2));
    EXPECT_EQ(names(), (std::vector<TRow>{{"b"}, {"b"}}));
    ASSERT_TRUE(out.CopyFrom(in, nullptr, 1));
    // Gives "c" and not "b" again: copying the current record did not move the source.
    EXPECT_EQ(names(), (std::vector<TRow>{{"c"}}));
    // No next record: nothing copied, and that is no failure.
    ASSERT_TRUE(out.CopyFrom(in, nullptr, 1));
    // The destination is emptied before the source turns out to have no next record, so the "c"
    // copied before is gone.
    EXPECT_TRUE(names().empty());
    EXPECT_TRUE(quiet());
}

// Damage in the middle of the source must not pass for its end: the copy returns false and says
// so, while the record copied before the damage stays in the destination.
TEST_F(CopyFromFiles, ASourceThatCannotBeReadToItsEndIsAFailedCopy) {
    make_file("old.phf", {{"NAME", 'A', 10}}, {{"a"}, {"b"}, {"c"}});
    make_file("new.phf", {{"NAME", 'A', 10}}, {});
    size_t second = 0;
    {
        TPhysicalFile f(wpath("old.phf").c_str(), 'I');
        // Records lie one behind the other, so the second begins one record size after the first.
        // The block closes the file before its bytes are overwritten.
        second = static_cast<size_t>(f.FirstRecord()) + f.record.RecordSize();
    }
    // From record 2 on the file holds no record it can find: the copy stops there.
    auto bytes = read_bytes(path("old.phf"));
    for (size_t i = second; i < bytes.size(); ++i)
        bytes[i] = 0x55;
    write_bytes(path("old.phf"), bytes);
    EXPECT_FALSE(copy("new.phf", "old.phf", nullptr));
    const auto shown = texts();
    // A fatal check, since back() on an empty list is undefined. Only the last message is
    // compared, so others may come before the summary.
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(),
              u"The file:\n   " + wpath("old.phf") + u"\nhad some damaged records.\n\nPlease check your data.");
    EXPECT_EQ(rows_of("new.phf", {"NAME"}), (std::vector<TRow>{{"a"}}));
}

// A blank mode leaves that file closed. A whole-file copy wants a source open for input only; with
// how 2, which takes the current record, the message allows update as well, so the case uses 'O'
// to be refused.
TEST_F(CopyFromFiles, FilesInTheWrongStateAreRefused) {
    make_file("a.phf", {{"NAME", 'A', 10}}, {{"a"}});
    make_file("b.phf", {{"NAME", 'A', 10}}, {{"b"}});
    struct TCase {
        char source_mode;
        char dest_mode;
        int how;
        const char16_t* text;
    } cases[] = {
        {' ', 'U', 0, u"Source file is closed in TPhysicalFile::="},
        {'I', ' ', 0, u"Destination file is closed in TPhysicalFile::="},
        {'U', 'U', 0, u"Source file must be input only"},
        {'O', 'U', 2, u"Source file must be input only or update"},
        {'I', 'I', 0, u"Destination file must be update or output"},
    };
    for (const TCase& c : cases) {
        TPhysicalFile in;
        TPhysicalFile out;
        if (c.source_mode != ' ') {
            ASSERT_TRUE(in.Open(wpath("a.phf").c_str(), c.source_mode));
        }
        if (c.dest_mode != ' ') {
            ASSERT_TRUE(out.Open(wpath("b.phf").c_str(), c.dest_mode));
        }
        EXPECT_FALSE(out.CopyFrom(in, nullptr, c.how));
        EXPECT_TRUE(reported(c.text));
    }
    // A refused copy must stop before it empties the destination, so the record is still there
    // after all five cases.
    EXPECT_EQ(rows_of("b.phf", {"NAME"}), (std::vector<TRow>{{"b"}}));
}

namespace {
// Fonts are numbered from 1. For a number out of range the name is still set to "Serif" but the
// result is false, so a copy that used the name regardless would be caught.
class TFontUi : public TUiDouble {
public:
    int screen_font_count() override { return 2; }
    bool screen_font_name(int number, TString& name) override {
        name = number == 1 ? u"Sans" : u"Serif";
        return number == 1 || number == 2;
    }
};
} // namespace

TEST_F(CopyFromFiles, AFontNumberBecomesTheScreenFontsName) {
    make_file("old.phf", {{"FONT_NUM", 'N', 0x30}}, {{"2"}, {"1"}, {"3"}, {"0"}});
    make_file("new.phf", {{"FONT_NAME", 'A', 20}}, {});
    auto previous = set_ui_service(std::make_unique<TFontUi>());
    const bool ok = copy("new.phf", "old.phf", "FONT_NAME=FONT_NUM;");
    // The earlier service is put back before the result is checked, because a failed ASSERT_TRUE
    // leaves the test at once and would leave the double installed for later tests.
    set_ui_service(std::move(previous));
    ASSERT_TRUE(ok);
    // Numbers 3 and 0 name no screen font and give an empty name; the records are kept and the
    // copy succeeds.
    EXPECT_EQ(rows_of("new.phf", {"FONT_NAME"}), (std::vector<TRow>{{"Serif"}, {"Sans"}, {""}, {""}}));
}
