// Record files on disk: the header as written and as refused, opening modes, reads over
// deleted and damaged records, writes, the history ring and undo, and faults of the disk.

#include <filesystem>

#include "foundation/diag/message_table.h"
#include "foundation/lists/tlistn.h"
#include "foundation/text/tstring.h"
#include "platform/os/file_faults.h"
#include "records/phf_header.h"
#include "records/physical_file.h"
#include "tests/records/records_fixture.h"

namespace {

// Message 311 as a template: *1 and *2 stand for two record numbers. In the shifted-file test,
// where record 3 fails and then succeeds, both come out as 3.
const char16_t* const MSG_311 =
    u"You may have a problem with your computer, because\nreading a file failed the first time (at record# *1),\n"
    u"but then succeeded (at record# *2).\n\nThere may be a problem with your hard drive, RAM or\n"
    u"operating system, so you should get your computer checked.";

} // namespace

// Shared ground for the record file tests. Files are copied into the working folder before they
// are opened, so that updates hit the copy and the stored fixture can still serve as the expected
// bytes.
class PhfFile : public RecordTest {
protected:
    void SetUp() override {
        RecordTest::SetUp();
        // The table must reach index 311 before that entry is set; the recovery report of a
        // re-read record takes its text from there.
        emsG.Stretch(311, 1);
        emsG[311] = MSG_311;
    }
    void TearDown() override {
        // Undoes SetUp in reverse order: the table shrinks to nothing before the base fixture goes
        // down.
        emsG.Stretch(0, 1);
        RecordTest::TearDown();
    }

    // A copy of a fixture in the working folder; its path.
    std::u16string copy(const std::string& fixture_name) {
        // Each call writes the fixture bytes again, so a second copy of the same name discards
        // whatever a test has changed in the first.
        write_bytes(path(fixture_name), fixture(fixture_name));
        return wpath(fixture_name);
    }
    std::u16string expand(const char16_t* text, const std::u16string& file) {
        std::u16string t(text);
        // Replaces the first %s with the path. A text without one, such as the history buffer
        // message, comes back unchanged, so both kinds can share one table of cases.
        const auto at = t.find(u"%s");
        if (at != std::u16string::npos)
            t.replace(at, 2, file);
        return t;
    }
    // Opens a fixture copy for update and binds NAME and COUNT.
    bool open_bound(TPhysicalFile& f, const std::string& fixture_name, char mode = 'U') {
        // The file is copied afresh on each call. Two files opened this way in one test share the
        // same name and count, so the later read of either decides what the variables hold.
        const auto p = copy(fixture_name);
        if (!f.Open(p.c_str(), mode))
            return false;
        // COUNT is bound only if NAME was; one false result covers both.
        return f.LinkVar(name, "NAME", NO_SCREEN_FIELD, nullptr, nullptr) && f.LinkVar(count, "COUNT", NO_SCREEN_FIELD);
    }
    // The layout of the main fixture: NAME A 30, COUNT N 3 digits.
    static void layout(TRecord& r) {
        // Two fields behind a 3-byte record header. The record size is 3 + 30 + 2 = 35, since the
        // three digits of COUNT take 2 bytes. The offsets expected in the tests below rest on this
        // 35.
        r.Setup(2, 0, 3);
        r.AddField("NAME", 'A', 0, 30);
        r.AddField("COUNT", 'N', 0, 0x30);
    }
    // A new file of n records "R1".."Rn" with counts 1..n, bound, in mode 'U'.
    void make(TPhysicalFile& f, const std::string& file, int slots, int n) {
        // The ASSERT macros return from the function they stand in, so a failure here ends make
        // but not the test that called it; the test runs on and is still marked as failed.
        TRecord l;
        layout(l);
        TString p(wpath(file).c_str());
        ASSERT_TRUE(f.Create(l, slots, p, nullptr));
        // Create leaves the file in mode 'O', where Read and Update are refused. Closing and
        // opening with 'U' gives the tests a file they can both read and change.
        f.Close();
        ASSERT_TRUE(f.Open(wpath(file).c_str(), 'U'));
        ASSERT_TRUE(f.LinkVar(name, "NAME", NO_SCREEN_FIELD, nullptr, nullptr));
        ASSERT_TRUE(f.LinkVar(count, "COUNT", NO_SCREEN_FIELD));
        for (int k = 1; k <= n; ++k) {
            name = u"R";
            // The number is appended to the "R" just assigned, so k = 2 gives "R2".
            name << k;
            count = k;
            ASSERT_TRUE(f.Write());
        }
    }

    // The bound variables: Read fills them, and Write and Update take the record from them. Tests
    // therefore set these two and not the record's own fields.
    TString name;
    int count = 0;
};

// Pins the layout of a new file byte for byte against a stored fixture, then checks that the
// encoder used alone agrees with it.
TEST_F(PhfFile, CreateWritesTheFrozenHeaderAndHistoryArea) {
    TRecord l;
    layout(l);
    EXPECT_EQ(l.RecordSize(), 35u);
    TPhysicalFile f;
    TString p(wpath("new").c_str());
    ASSERT_TRUE(f.Create(l, 2, p, u".phf"));
    // Create adds the extension to the caller's string, so p afterwards holds the name really
    // used.
    EXPECT_EQ(str(p), wpath("new.phf"));
    EXPECT_EQ(f.FileMode(), 'O');
    // 8 leading bytes, two field entries of 14, then the slot count and the history pointer: 8 +
    // 28 + 2 = 38.
    EXPECT_EQ(f.HeaderEnd(), 38);
    // The two history slots are each as large as a record and lie between header and data: 38 + 2
    // * 35 = 108.
    EXPECT_EQ(f.FirstRecord(), 108);
    EXPECT_EQ(f.HistPtr(), 1);
    EXPECT_EQ(f.NumRecs("test"), 0);
    f.Close();
    EXPECT_EQ(read_bytes(path("new.phf")), fixture("header_a30_n3_h2.phf"));
    EXPECT_TRUE(quiet());
    // Record files hold the user's settings and history: only the owner may read them.
    const auto perms = std::filesystem::status(path("new.phf")).permissions();
    EXPECT_EQ(perms & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // The encoder alone gives the same header bytes.
    std::vector<uint8_t> header;
    ASSERT_TRUE(encode_phf_header(l, 2, header));
    const auto frozen = fixture("header_a30_n3_h2.phf");
    // Cut at HeaderEnd, because the encoder yields no history slots. Byte 37 is the pointer, which
    // Create has already moved to 1 in the finished file.
    auto expected = std::vector<uint8_t>(frozen.begin(), frozen.begin() + 38);
    expected[37] = 0; // a new header's pointer: history not yet started
    EXPECT_EQ(header, expected);
}

// A new file takes the current header, whose records start with 3 bytes: a model laid out
// behind the oldest format's 2-byte record header would give a file that no reader opens, so
// it is refused and a file already of that name stays as it was.
TEST_F(PhfFile, CreateRefusesAModelOfTheOldestRecordHeader) {
    // The model comes from a real file of the oldest format, because its 2-byte record header is
    // what has to carry over into the layout being refused.
    TPhysicalFile model;
    ASSERT_TRUE(model.Open(copy("version1.phf").c_str(), 'I'));
    ASSERT_EQ(model.record.HeaderWidth(), 2);
    std::vector<uint8_t> header;
    EXPECT_FALSE(encode_phf_header(model.record, 2, header));
    // Stands in the way under the target name: if Create opened the file before checking the
    // model, these four bytes would be gone.
    write_bytes(path("copy.phf"), {'k', 'e', 'p', 't'});
    TPhysicalFile made;
    TString p(wpath("copy.phf").c_str());
    EXPECT_FALSE(made.Create(model, p, nullptr));
    EXPECT_EQ(read_bytes(path("copy.phf")), (std::vector<uint8_t>{'k', 'e', 'p', 't'}));
    model.Close();
}

// Covers two corner cases in one file: zero history slots, and a field declared as an array of one
// element, which is stored like a plain field.
TEST_F(PhfFile, CreateWithoutHistoryAndWithSingleElementArrays) {
    TRecord l;
    l.Setup(2, 0, 3);
    l.AddField("ONE", 'a', 1, 4);
    // Three elements of 7 bytes each make 21 bytes, so the whole record is 3 + 4 + 21 = 28.
    l.AddField("MANY", 'n', 3, 0xF4);
    TPhysicalFile f;
    TString p(wpath("h0.phf").c_str());
    ASSERT_TRUE(f.Create(l, 0, p, nullptr));
    f.Close();
    const auto bytes = read_bytes(path("h0.phf"));
    // The array entry is one byte longer than a plain one because it carries its element count.
    // With no slots and no records the file ends right after the header, at 39 bytes.
    ASSERT_EQ(bytes.size(), 8u + 14 + 15 + 2);
    // An entry has 12 bytes for the name, then the type. A plain field goes on with its width; an
    // array puts the element count at offset 13 and the width at 14.
    EXPECT_EQ(bytes[8 + 12], 'A');      // one element: written as a single value
    EXPECT_EQ(bytes[8 + 14 + 12], 'n'); // three: an array
    EXPECT_EQ(bytes[8 + 14 + 13], 3);
    EXPECT_EQ(bytes[8 + 14 + 14], 0xF4);
    EXPECT_EQ(bytes.back(), 1); // the pointer is 1 with no slots
    ASSERT_TRUE(f.Open(wpath("h0.phf").c_str(), 'U'));
    // The single-element array comes back as 0 elements: once written, it can't be told from a
    // plain field.
    EXPECT_EQ(f.record.field(1).elements, 0);
    EXPECT_EQ(f.record.field(2).width, 7);
    EXPECT_EQ(f.record.RecordSize(), 3u + 4 + 21);
    TString text;
    ASSERT_TRUE(f.LinkVar(text, "ONE", NO_SCREEN_FIELD, nullptr, nullptr));
    text = u"ab";
    ASSERT_TRUE(f.Write());
    ASSERT_TRUE(f.Read(1));
    text = u"cd";
    // History is asked for, but there is no slot to hold the old image. The update still succeeds,
    // the pointer stays at 1 and Undo has nothing to bring back.
    EXPECT_TRUE(f.Update(1));
    EXPECT_EQ(f.HistPtr(), 1);
    EXPECT_FALSE(f.Undo(true));
    f.Close();
    EXPECT_EQ(read_bytes(path("h0.phf"))[38], 1);
}

// One damaged file and the reports it must cause, in order. Each text need only occur within its
// report, with %s standing for the path.
struct TRefusal {
    const char* file;
    std::vector<std::u16string> texts;
};

// Opens each bad file twice: once normally, to match the reports and to see that the file ends up
// closed, and once silently, to see that the header's own report is gone.
TEST_F(PhfFile, ReadHeaderRefusesDamagedAndForeignFiles) {
    // Ends straight after the five bytes of magic and version, so the record size can't be read.
    write_bytes(path("no_size.phf"), {'Q', 'J', 'X', 0, 4});
    // Gives a record size of 3, which the record header alone uses up, yet claims one field.
    write_bytes(path("tiny_size.phf"), {'Q', 'J', 'X', 0, 4, 3, 0, 1});
    const TRefusal cases[] = {
        {"empty.phf", {u"File: %s has no data\n  It may be damaged"}},
        {"magic_only_P.phf", {u"Unknown file format in: %s"}},
        {"bad_magic.phf", {u"File: %s\nis not a physical file   ID=QJ [X]  <5> "}},
        {"version0.phf", {u"Convert this old data file (%s) to a new one"}},
        {"version5.phf", {u"Upgrade this old program version to a new one\n  to access this new data file (%s)"}},
        {"truncated_header.phf", {u"Cannot get field name/type for: %s"}},
        {"no_history_bytes.phf", {u"Cannot get history buffer size"}},
        {"zero_elements.phf", {u"Cannot get # of elements for: %s"}},
        {"size_mismatch.phf", {u"Invalid record size=36 but should be=35", u"Cannot add field: COUNT       "}},
        {"no_size.phf", {u"Missing record size or # of fields in: %s"}},
        {"tiny_size.phf", {u"Missing record size or # of fields in: %s"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string f_name = c.file;
        // The two files written above already exist and are taken as they are; the others are
        // copied from the fixtures.
        const auto p = std::filesystem::exists(path(f_name)) ? wpath(f_name) : copy(f_name);
        TPhysicalFile f;
        EXPECT_FALSE(f.Open(p.c_str(), 'U'));
        // Taking the texts also clears them, so later checks count only what came afterwards.
        const auto shown = texts();
        ASSERT_EQ(shown.size(), c.texts.size());
        for (size_t k = 0; k < shown.size(); ++k)
            EXPECT_NE(shown[k].find(expand(c.texts[k].c_str(), p)), std::u16string::npos) << to_utf8(shown[k]);
        // A refused file is closed again, so nothing is written into it.
        EXPECT_EQ(f.FileMode(), ' ');
        EXPECT_FALSE(f.Write());
        // Drops what the refused Write reported, which would otherwise count against the silent
        // open.
        forget();
        EXPECT_EQ(read_bytes(path(f_name)),
                  std::filesystem::exists(std::string(ZELVANE_TEST_DATA) + "/records/" + f_name)
                      ? fixture(f_name)
                      : read_bytes(path(f_name)));
        // The copy library's silent open makes none of the header's own reports.
        TPhysicalFile silent;
        EXPECT_FALSE(silent.Open(p.c_str(), 'I', "copy_data"));
        // The silent open may show one report fewer than the normal one: none for the cases with a
        // single text, at most one for size_mismatch.phf, which lists two.
        EXPECT_LE(texts().size(), c.texts.size() - 1);
    }
}

// Older layouts must still open and give their records, with offsets worked out from the file's
// own version.
TEST_F(PhfFile, OldFormsAreRead) {
    TPhysicalFile p_form;
    ASSERT_TRUE(p_form.Open(copy("old_p_v3.phf").c_str(), 'I'));
    EXPECT_EQ(p_form.Version(), 3);
    // Three bytes shorter than the current header of 38. The first record moves with it: 35 + 70 =
    // 105.
    EXPECT_EQ(p_form.HeaderEnd(), 35);
    EXPECT_EQ(p_form.FirstRecord(), 105);
    TPhysicalFile v1;
    ASSERT_TRUE(open_bound(v1, "version1.phf", 'I'));
    EXPECT_EQ(v1.record.HeaderWidth(), 2);
    EXPECT_EQ(v1.NumRecs("test"), 2);
    ASSERT_TRUE(v1.Read(2));
    EXPECT_EQ(str(name), u"Bob");
    EXPECT_EQ(count, 2);
    EXPECT_TRUE(quiet());
}

// In mode 'I' a name that isn't in the file, or a variable of the wrong type, makes LinkVar fail
// with a report. Mode 'i' answers true and stays silent.
TEST_F(PhfFile, BindingByNameReportsMissingFieldsExceptInModeLowerI) {
    TPhysicalFile f;
    const auto p = copy("four_records.phf");
    ASSERT_TRUE(f.Open(p.c_str(), 'I'));
    TLong missing;
    EXPECT_FALSE(f.LinkVar(missing, "NOPE", NO_SCREEN_FIELD));
    EXPECT_TRUE(reported(u"Field: NOPE not found in file\n   " + p));
    // COUNT is an 'N' field, which does not accept a double.
    double wrong = 0;
    EXPECT_FALSE(f.LinkVar(wrong, "COUNT", NO_SCREEN_FIELD));
    EXPECT_EQ(texts().size(), 2u); // the field's refusal, then the file's
    TPhysicalFile quiet_file;
    ASSERT_TRUE(quiet_file.Open(p.c_str(), 'i'));
    EXPECT_TRUE(quiet_file.LinkVar(missing, "NOPE", NO_SCREEN_FIELD));
    EXPECT_TRUE(quiet());
}

// Each mode refuses the calls that don't suit it: input-only refuses Write, output-only refuses
// Read and Update, and a closed file refuses Read.
TEST_F(PhfFile, OpenModes) {
    TPhysicalFile f;
    const auto p = copy("four_records.phf");
    // Case matters in the mode letter: 'i' and 'I' are both modes, but 'u' is not.
    EXPECT_FALSE(f.Open(p.c_str(), 'u'));
    EXPECT_TRUE(reported(expand(u"Invalid mode while opening file: %s", p)));
    ASSERT_TRUE(f.Open(p.c_str(), 'I'));
    EXPECT_FALSE(f.Write());
    EXPECT_TRUE(reported(u"File: " + p + u" is input-only in TPF:Write()\n   IM=I UM=U"));
    f.Close();
    EXPECT_FALSE(f.Read(1));
    EXPECT_TRUE(reported(u"File: [" + p + u"] is closed in TPF:Read(1)"));
    TPhysicalFile out;
    TRecord l;
    layout(l);
    TString np(wpath("out.phf").c_str());
    ASSERT_TRUE(out.Create(l, 2, np, nullptr));
    EXPECT_FALSE(out.Read(1));
    EXPECT_TRUE(reported(u"is output-only in TPF::Read()"));
    EXPECT_FALSE(out.Update(0));
    EXPECT_TRUE(reported(u"is output-only in TPF:Update()"));
    // Writing needs no bound variables; the record goes out as it stands.
    EXPECT_TRUE(out.Write());
}

// Callers running in mode 'i' see every change succeed while the file keeps its bytes.
TEST_F(PhfFile, ModeLowerIWritesNothingAndAnswersTrue) {
    TPhysicalFile f;
    ASSERT_TRUE(open_bound(f, "four_records.phf", 'i'));
    const auto before = read_bytes(path("four_records.phf"));
    // A current record and a changed variable are needed first: without them Update would have
    // nothing to write in other modes either, and the comparison would prove little.
    ASSERT_TRUE(f.Read(2));
    name = u"changed";
    EXPECT_TRUE(f.Write());
    EXPECT_TRUE(f.Update(1));
    EXPECT_TRUE(f.Insert());
    EXPECT_TRUE(f.Delete());
    EXPECT_TRUE(f.UnDelete(2));
    EXPECT_TRUE(f.Undo(true));
    EXPECT_TRUE(f.Flush());
    f.Close();
    EXPECT_EQ(read_bytes(path("four_records.phf")), before);
    EXPECT_TRUE(quiet());
}

// Record 2 of three is deleted. Stepping passes over it, while asking for it by number fails. The
// at_end flag tells the two kinds of failure apart: true for no such record, false for one that
// exists but can't be given.
TEST_F(PhfFile, ReadsForwardBackwardAndByNumberOverDeletedRecords) {
    TPhysicalFile f;
    ASSERT_TRUE(open_bound(f, "deleted_2.phf", 'I'));
    bool at_end = false;
    ASSERT_TRUE(f.Read(NEXT_REC, &at_end));
    EXPECT_EQ(str(name), u"Ann");
    ASSERT_TRUE(f.Read(NEXT_REC, &at_end));
    EXPECT_EQ(f.CurrRecNum(), 3);
    EXPECT_EQ(str(name), u"Cy");
    // Running off the end changes neither the position nor the variables, so the step back below
    // starts from record 3.
    EXPECT_FALSE(f.Read(NEXT_REC, &at_end));
    EXPECT_TRUE(at_end);
    EXPECT_EQ(f.CurrRecNum(), 3);
    EXPECT_EQ(str(name), u"Cy");
    ASSERT_TRUE(f.Read(PREV_REC, &at_end));
    EXPECT_EQ(f.CurrRecNum(), 1);
    EXPECT_FALSE(f.Read(PREV_REC, &at_end));
    EXPECT_TRUE(at_end);
    // Unlike a read past the end, this one does move: the deleted record becomes the current one.
    EXPECT_FALSE(f.Read(2, &at_end));
    EXPECT_FALSE(at_end);
    EXPECT_EQ(f.CurrRecNum(), 2);
    // The file holds records 1 to 3, so 4 and 0 both lie outside and count as an end.
    EXPECT_FALSE(f.Read(4, &at_end));
    EXPECT_TRUE(at_end);
    EXPECT_FALSE(f.Read(0, &at_end));
    EXPECT_TRUE(at_end);
    EXPECT_TRUE(quiet());
    // The last live record read forward again after an end: At_end tells and keeps it.
    ASSERT_TRUE(f.Read(3));
    EXPECT_TRUE(f.At_end());
    // Record 3 still follows, so At_end is false, and looking ahead must not leave Cy in the
    // variables in place of Ann.
    ASSERT_TRUE(f.Read(1));
    EXPECT_FALSE(f.At_end());
    EXPECT_EQ(str(name), u"Ann");
}

TEST_F(PhfFile, EmptyFileReadsNothing) {
    TPhysicalFile f;
    ASSERT_TRUE(open_bound(f, "header_a30_n3_h2.phf"));
    bool at_end = false;
    EXPECT_FALSE(f.Read(NEXT_REC, &at_end));
    EXPECT_TRUE(at_end);
    EXPECT_EQ(f.CurrRecNum(), 0);
    EXPECT_TRUE(quiet());
}

// From record 3 on, the data sits one byte later than the record size says. The read retries at
// the same place, then with an offset, and keeps the offset that worked.
TEST_F(PhfFile, AShiftedFileIsReadAgainWithACorrection) {
    TPhysicalFile f;
    const auto p = copy("four_records_shifted.phf");
    ASSERT_TRUE(f.Open(p.c_str(), 'I'));
    ASSERT_TRUE(f.LinkVar(name, "NAME", NO_SCREEN_FIELD, nullptr, nullptr));
    ASSERT_TRUE(f.Read(2));
    ASSERT_TRUE(f.Read(NEXT_REC));
    EXPECT_EQ(str(name), u"Cy");
    EXPECT_EQ(f.Correction(), 1);
    const auto shown = texts();
    ASSERT_EQ(shown.size(), 3u);
    // 768 is 3 * 256: seen one byte off, the 3 of the record number lands in the high byte.
    EXPECT_EQ(shown[0], u"Damaged record #3 (type: n) in file:\n   " + p +
                            u" (size: 4)\n(Is really = 768 in TPF::Read)\nWill try to read the record again!");
    EXPECT_NE(shown[1].find(u"Will try to read the record again with offset 1!"), std::u16string::npos);
    EXPECT_EQ(shown[2], u"You may have a problem with your computer, because\nreading a file failed the first time "
                        u"(at record# 3),\nbut then succeeded (at record# 3).\n\nThere may be a problem with your "
                        u"hard drive, RAM or\noperating system, so you should get your computer checked.");
    // Uses the stored correction of 1 from the start, hence no further reports.
    ASSERT_TRUE(f.Read(NEXT_REC));
    EXPECT_EQ(str(name), u"Dee");
    EXPECT_TRUE(quiet());
}

// Record 2 carries a wrong number, and no offset makes it right. The failed search must put back
// correction, position and variables, or record 3, which is sound, would be missed too.
TEST_F(PhfFile, AFailedResynchronisationKeepsThePositionsThatWorked) {
    TPhysicalFile f;
    ASSERT_TRUE(open_bound(f, "wrong_number_2.phf"));
    ASSERT_TRUE(f.Read(1));
    // Starts as true, so that false afterwards shows that Read has set it.
    bool at_end = true;
    EXPECT_FALSE(f.Read(NEXT_REC, &at_end));
    EXPECT_FALSE(at_end);
    // The reports are counted per open file across reads. These four and the two of the backward
    // read below reach the sixth, where the wording changes.
    EXPECT_EQ(texts().size(), 4u);
    EXPECT_EQ(f.Correction(), 0);
    EXPECT_EQ(f.CurrRecNum(), 1);
    EXPECT_EQ(str(name), u"Ann");
    ASSERT_TRUE(f.Read(3));
    EXPECT_EQ(str(name), u"Cy");
    // Backward over the same record: the fifth report, then the sixth ends the read, and
    // record 3 is current again.
    EXPECT_FALSE(f.Read(PREV_REC, &at_end));
    const auto shown = texts();
    ASSERT_EQ(shown.size(), 2u);
    // The letter names the kind of read: n for next, p for previous, r for a read by number.
    EXPECT_NE(shown[0].find(u"(type: p)"), std::u16string::npos);
    EXPECT_NE(shown[1].find(u"Since there is a problem (type: p)"), std::u16string::npos);
    EXPECT_EQ(f.CurrRecNum(), 3);
    EXPECT_EQ(str(name), u"Cy");
}

// A read by number gives two reports, so two reads make four and the third brings the fifth and
// sixth.
TEST_F(PhfFile, TheSixthDamagedReportAsksToContactTheSeller) {
    TPhysicalFile f;
    const auto p = copy("wrong_number_2.phf");
    ASSERT_TRUE(open_bound(f, "wrong_number_2.phf"));
    EXPECT_FALSE(f.Read(2));
    EXPECT_FALSE(f.Read(2));
    auto shown = texts();
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_NE(shown[0].find(u"(type: r)"), std::u16string::npos);
    EXPECT_NE(shown[0].find(u"(Is really = 7 in TPF::Read)"), std::u16string::npos);
    EXPECT_FALSE(f.Read(2));
    shown = texts();
    ASSERT_EQ(shown.size(), 2u);
    // Compared only up to the contact details; the two checks after it make sure that the *SELLER
    // and *TEL marks were filled in.
    const std::u16string head = u"Since there is a problem (type: r) reading record# 2 in the file:\n   " + p +
                                u" (size: 3),\nthe action you are trying to do may be incomplete.\n\nPlease contact ";
    EXPECT_EQ(shown[1].substr(0, head.size()), head);
    EXPECT_EQ(shown[1].find(u"*SELLER"), std::u16string::npos);
    EXPECT_EQ(shown[1].find(u"*TEL"), std::u16string::npos);
    // A record whose read failed is not written back over the file.
    name = u"garbage";
    EXPECT_FALSE(f.Update(0));
    EXPECT_TRUE(reported(u"Record #2 could not be read, so it is not written back"));
    f.Close();
    EXPECT_EQ(read_bytes(path("wrong_number_2.phf")), fixture("wrong_number_2.phf"));
}

// In the installer variant a damaged record is stepped over like a deleted one and no offset is
// tried, so the shifted file simply fails at record 3.
TEST_F(PhfFile, TheInstallerReadsWithoutRecoveryOrReports) {
    set_build_variant(TBuildVariant::installer);
    TPhysicalFile f;
    ASSERT_TRUE(open_bound(f, "wrong_number_2.phf", 'I'));
    ASSERT_TRUE(f.Read(NEXT_REC));
    ASSERT_TRUE(f.Read(NEXT_REC));
    EXPECT_EQ(f.CurrRecNum(), 3);
    ASSERT_TRUE(f.Read(PREV_REC));
    EXPECT_EQ(f.CurrRecNum(), 1);
    EXPECT_FALSE(f.Read(2));
    TPhysicalFile shifted;
    ASSERT_TRUE(open_bound(shifted, "four_records_shifted.phf", 'I'));
    ASSERT_TRUE(shifted.Read(2));
    EXPECT_FALSE(shifted.Read(NEXT_REC));
    EXPECT_TRUE(quiet());
}

// The file ends in a piece of a fourth record. It does not count as a record, and the next append
// writes over it, leaving 108 + 4 * 35 = 248 bytes.
TEST_F(PhfFile, APartialLastRecordIsHealedByTheNextWrite) {
    TPhysicalFile f;
    ASSERT_TRUE(open_bound(f, "partial_last.phf"));
    EXPECT_EQ(f.NumRecs("test"), 3);
    EXPECT_EQ(f.RecNumToAdd(), 4);
    name = u"New";
    count = 9;
    ASSERT_TRUE(f.Write());
    EXPECT_EQ(f.CurrRecNum(), 4);
    f.Close();
    auto bytes = read_bytes(path("partial_last.phf"));
    EXPECT_EQ(bytes.size(), 108u + 4 * 35);
}

// Makes such a piece for real: the disk takes 10 of the 35 bytes of record 3 and then refuses
// more.
TEST_F(PhfFile, ADiskThatFillsUpMidRecordLeavesAPartRecordThatTheNextWriteHeals) {
    TPhysicalFile f;
    make(f, "full.phf", 2, 2);
    {
        // The inner block limits the fault to one write; it must be over before the file is opened
        // again and written.
        plat::os::TFailingFiles faults;
        faults.disk_full_after(10, "full.phf");
        name = u"Third";
        count = 3;
        EXPECT_FALSE(f.Write());
        EXPECT_FALSE(texts().empty()); // the out-of-room notice
    }
    f.Close();
    ASSERT_TRUE(f.Open(wpath("full.phf").c_str(), 'U'));
    // Opening rebuilds the layout from the header, so the variables have to be bound again.
    ASSERT_TRUE(f.LinkVar(name, "NAME", NO_SCREEN_FIELD, nullptr, nullptr));
    ASSERT_TRUE(f.LinkVar(count, "COUNT", NO_SCREEN_FIELD));
    EXPECT_EQ(f.NumRecs("test"), 2);
    ASSERT_TRUE(f.Read(2));
    EXPECT_EQ(str(name), u"R2");
    name = u"Third";
    ASSERT_TRUE(f.Write());
    EXPECT_EQ(f.CurrRecNum(), 3);
    ASSERT_TRUE(f.Read(3));
    EXPECT_EQ(str(name), u"Third");
    EXPECT_EQ(f.NumRecs("test"), 3);
    EXPECT_TRUE(quiet());
}

// Follows the pointer round a ring of three slots: 1, 2, 3 and back to 1. It advances by one for
// each update that keeps an old image.
TEST_F(PhfFile, UpdateWritesOnlyChangesAndKeepsHistoryForUndo) {
    TPhysicalFile f;
    make(f, "h3.phf", 3, 5);
    ASSERT_TRUE(f.Read(5));
    const auto before = read_bytes(path("h3.phf"));
    EXPECT_TRUE(f.Update(1)); // nothing changed: nothing written
    EXPECT_EQ(read_bytes(path("h3.phf")), before);
    EXPECT_EQ(f.HistPtr(), 1);
    // The old count 5 goes into the ring here and 50 at the next update. Undo returns the newest
    // image first, so 50 and then 5, and a third call finds none left.
    count = 50;
    ASSERT_TRUE(f.Update(1));
    EXPECT_EQ(f.HistPtr(), 2);
    count = 500;
    ASSERT_TRUE(f.Update(1));
    EXPECT_EQ(f.HistPtr(), 3);
    ASSERT_TRUE(f.Undo(true));
    EXPECT_EQ(count, 50);
    ASSERT_TRUE(f.Undo(true));
    EXPECT_EQ(count, 5);
    EXPECT_FALSE(f.Undo(true));
    // The undo changed only the variables: the file still holds the newest values.
    ASSERT_TRUE(f.Read(5));
    EXPECT_EQ(count, 500);
    // Without history nothing moves in the ring.
    count = 7;
    ASSERT_TRUE(f.Update(0));
    EXPECT_EQ(f.HistPtr(), 3);
    // The ring wraps: the next image goes into slot 1.
    count = 8;
    ASSERT_TRUE(f.Update(1));
    EXPECT_EQ(f.HistPtr(), 1);
    ASSERT_TRUE(f.Undo(true));
    EXPECT_EQ(count, 7);
    EXPECT_TRUE(quiet());
}

// Undo(false) hands the old values to the screen hook and leaves the bound variables alone;
// Undo(true) would have set count back to 1.
TEST_F(PhfFile, UndoToTheScreenGoesThroughTheHook) {
    struct TScreen : TRecordHooks {
        int* shown;
        explicit TScreen(int* s) : shown(s) {}
        void copy_field_to_screen(TPhfField&, TControl*) override { ++*shown; }
    };
    int shown_fields = 0;
    (void)set_record_hooks(std::make_unique<TScreen>(&shown_fields));
    TPhysicalFile f;
    make(f, "screen.phf", 2, 1);
    ASSERT_TRUE(f.Read(1));
    count = 2;
    ASSERT_TRUE(f.Update(1));
    ASSERT_TRUE(f.Undo(false));
    // One call per field, for NAME and COUNT.
    EXPECT_EQ(shown_fields, 2);
    EXPECT_EQ(count, 2);
    // The hook counts into this test's own variable.
    (void)set_record_hooks(nullptr);
}

// With no current record that was read there is nothing to replace. After the report the update
// goes on as an append, giving a third record.
TEST_F(PhfFile, UpdateOfAFileNeverReadAsksAndAppends) {
    TPhysicalFile f;
    make(f, "never.phf", 2, 2);
    f.Init('A');
    name = u"Appended";
    ASSERT_TRUE(f.Update(1));
    EXPECT_TRUE(reported(u"Record was not read in TPF::Update()\n   from file: " + wpath("never.phf")));
    EXPECT_EQ(f.NumRecs("test"), 3);
}

// UnDelete takes a record number and works just on a deleted record that exists: 3 is live and 6
// is past the end, so both give false, without a report.
TEST_F(PhfFile, DeleteUnDeleteAndReuseOfADeletedLastRecord) {
    TPhysicalFile f;
    make(f, "del.phf", 2, 5);
    ASSERT_TRUE(f.Read(4));
    ASSERT_TRUE(f.Delete());
    EXPECT_FALSE(f.Read(4));
    ASSERT_TRUE(f.UnDelete(4));
    ASSERT_TRUE(f.Read(4));
    EXPECT_EQ(str(name), u"R4");
    EXPECT_FALSE(f.UnDelete(3));
    EXPECT_FALSE(f.UnDelete(6));
    EXPECT_TRUE(quiet());
    // A deleted last record is taken again by the next append; one in the middle is not.
    ASSERT_TRUE(f.Read(2));
    ASSERT_TRUE(f.Delete());
    ASSERT_TRUE(f.Read(5));
    ASSERT_TRUE(f.Delete());
    // With record 5 deleted, the next append goes to 5 and not 6, so the file does not grow.
    // Record 2 stays deleted, since reusing it would change the order.
    EXPECT_EQ(f.RecNumToAdd(), 5);
    name = u"Again";
    ASSERT_TRUE(f.Write());
    EXPECT_EQ(f.NumRecs("test"), 5);
    EXPECT_FALSE(f.Read(2));
    ASSERT_TRUE(f.Read(5));
    EXPECT_EQ(str(name), u"Again");
    ASSERT_TRUE(f.Delete());
    ASSERT_TRUE(f.UnDelete(5));
    EXPECT_TRUE(quiet());
}

// Records from the current one on move up by one: old 3, 4 and 5 become 4, 5 and 6, so record k
// then holds count k - 1.
TEST_F(PhfFile, InsertOpensAGapAtTheCurrentRecord) {
    TPhysicalFile f;
    make(f, "ins.phf", 2, 5);
    ASSERT_TRUE(f.Read(3));
    ASSERT_TRUE(f.Insert());
    EXPECT_EQ(f.NumRecs("test"), 6);
    EXPECT_EQ(f.CurrRecNum(), 3);
    // The blank record exists in memory. Read back from disk below, record 3 still has its old
    // count until something is written there.
    EXPECT_TRUE(f.record.field(1).NonBlanks(1) == 0);
    for (int k = 4; k <= 6; ++k) {
        ASSERT_TRUE(f.Read(k));
        EXPECT_EQ(count, k - 1);
    }
    ASSERT_TRUE(f.Read(3));
    EXPECT_EQ(count, 3);
    EXPECT_TRUE(quiet());
}

// A pointer of 0 marks an empty history, and opening for update asks whether to clear the file.
// The silent open suppresses reports but not this question, as the answer decides about the user's
// records.
TEST_F(PhfFile, TheEmptyHistoryQuestionIsAskedWhateverShowSays) {
    TPhysicalFile f;
    const auto p = copy("pointer_zero.phf");
    // Queued before Open, because the question comes up inside it.
    ui_->answers.push_back(mb::IDNO);
    ASSERT_TRUE(f.Open(p.c_str(), 'U', "copy_data"));
    ASSERT_EQ(shown(), 1u);
    EXPECT_EQ(ui_->boxes[0].title, u"History buffer is empty:");
    EXPECT_EQ(ui_->boxes[0].text, u"Delete all info from file:\n    " + p + u" ?");
    EXPECT_EQ(ui_->boxes[0].type, mb::YESNO | mb::ICONINFORMATION);
    forget();
    // After No the record is kept and the pointer set to 1, on disk as well, so the question would
    // not return at the next open.
    EXPECT_EQ(f.HistPtr(), 1);
    EXPECT_EQ(f.NumRecs("test"), 1);
    f.Close();
    EXPECT_EQ(read_bytes(path("pointer_zero.phf"))[37], 1);
    // The fixture is put back because the first open has already changed its pointer.
    write_bytes(path("pointer_zero.phf"), fixture("pointer_zero.phf"));
    ui_->answers.push_back(mb::IDYES);
    ASSERT_TRUE(f.Open(p.c_str(), 'U'));
    forget();
    EXPECT_EQ(f.NumRecs("test"), 0);
    f.Close();
    EXPECT_EQ(read_bytes(path("pointer_zero.phf")), fixture("header_a30_n3_h2.phf"));
    // A reader is never asked.
    write_bytes(path("pointer_zero.phf"), fixture("pointer_zero.phf"));
    ASSERT_TRUE(f.Open(p.c_str(), 'I'));
    EXPECT_TRUE(quiet());
}

// A pointer beyond the two slots is brought down to 2 on opening. Used as stored, it would place
// history images over the records that follow the ring.
TEST_F(PhfFile, AHistoryPointerPastTheSlotsStaysInsideTheRing) {
    TPhysicalFile f;
    ASSERT_TRUE(open_bound(f, "pointer_past_slots.phf"));
    EXPECT_EQ(f.HistPtr(), 2);
    ASSERT_TRUE(f.Read(1));
    EXPECT_FALSE(f.Undo(true));
    count = 5;
    ASSERT_TRUE(f.Update(1));
    EXPECT_EQ(f.HistPtr(), 1);
    ASSERT_TRUE(f.Undo(true));
    EXPECT_EQ(count, 1);
    f.Close();
    const auto bytes = read_bytes(path("pointer_past_slots.phf"));
    // 108 + 35 = 143: still one record, so the old image went into the ring and not past it.
    ASSERT_EQ(bytes.size(), 143u);
    EXPECT_EQ(bytes[37], 1);
    EXPECT_TRUE(quiet());
}

TEST_F(PhfFile, FuzzEntryTakesAnyBytes) {
    // Nothing at all, a lone 'P', a header whose size and field count are all 0xFF, and one cut
    // off inside its first field entry. Each must be refused.
    const std::vector<std::vector<uint8_t>> seeds = {
        {}, {'P'}, {'Q', 'J', 'X', 0, 4, 0xFF, 0xFF, 0xFF}, {'Q', 'J', 'X', 0, 4, 4, 0, 1, 'A', 'a', 0xFF, 1, 0, 0}};
    for (const auto& s : seeds)
        EXPECT_FALSE(phf_fuzz(s));
    auto good = fixture("header_a30_n3_h2.phf");
    EXPECT_TRUE(phf_fuzz(good));
}

// The pointer is a single byte, and 255 slots use its whole range. After 255 it must go to 1: 0
// would mean an empty history.
TEST_F(PhfFile, ThePointerOfAFullRingWrapsToTheFirstSlot) {
    TRecord l;
    l.Setup(1, 0, 3);
    l.AddField("X", 'A', 0, 1);
    TPhysicalFile f;
    TString p(wpath("ring.phf").c_str());
    ASSERT_TRUE(f.Create(l, 255, p, nullptr));
    // One character behind the 3-byte header gives records of 4 bytes, so the ring takes 1020.
    EXPECT_EQ(f.FirstRecord(), f.HeaderEnd() + 255 * 4);
    // 254 steps from 1 up to 255.
    for (int k = 2; k <= 255; ++k)
        ASSERT_TRUE(f.AdvHistPtr());
    EXPECT_EQ(f.HistPtr(), 255);
    ASSERT_TRUE(f.AdvHistPtr());
    EXPECT_EQ(f.HistPtr(), 1);
    f.Close();
    const auto bytes = read_bytes(path("ring.phf"));
    EXPECT_EQ(bytes[8 + 14], 255); // the slot count is where it was
    EXPECT_EQ(bytes[8 + 15], 1);
    EXPECT_EQ(bytes.size(), 8u + 14 + 2 + 255 * 4);
}

// The last report is the one checked, as others may come before it. The error code itself is left
// open, since it depends on the system.
TEST_F(PhfFile, CreateInAMissingFolderSaysSo) {
    TRecord l;
    layout(l);
    TPhysicalFile f;
    TString p(wpath("no/such/folder/x.phf").c_str());
    EXPECT_FALSE(f.Create(l, 2, p, nullptr));
    const auto shown = texts();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().substr(0, 20), u"Cannot create file:\n");
    EXPECT_NE(shown.back().find(u"\nin TPF::Create (error code="), std::u16string::npos);
}

TEST_F(PhfFile, FieldReportsNameTheAttributeListThroughTheHook) {
    struct TNames : TRecordHooks {
        void append_attribute_names(TAttributeList*, TString& text) override { text << "red\n  green"; }
    };
    (void)set_record_hooks(std::make_unique<TNames>());
    TRecord l;
    layout(l);
    // An address that points at nothing. It must not be followed, and the hook above ignores its
    // argument; the field report only needs it not to be null.
    l.field(1).attribute_list = reinterpret_cast<TAttributeList*>(std::uintptr_t{0x20});
    l.field(1).ErrMsg("-x");
    // The report indents the first name itself; the hook supplies the indent of the second.
    EXPECT_TRUE(reported(u"Field: NAME -x\n   pAttribute:\n  red\n  green  FieldId: NO_SCREEN_FIELD"));
}

// Contrasts two failed reads. Past the end, the current record stays as it was and can be updated;
// on a deleted record, that record becomes current but was not read, so Update refuses it.
TEST_F(PhfFile, AReadPastTheEndLeavesTheCurrentRecordWritable) {
    TPhysicalFile f;
    make(f, "end.phf", 2, 3);
    ASSERT_TRUE(f.Read(3));
    bool at_end = false;
    EXPECT_FALSE(f.Read(9, &at_end));
    EXPECT_TRUE(at_end);
    EXPECT_EQ(f.CurrRecNum(), 3);
    count = 33;
    EXPECT_TRUE(f.Update(0));
    ASSERT_TRUE(f.Read(3));
    EXPECT_EQ(count, 33);
    // A deleted record that was read is not written back as if it were live.
    ASSERT_TRUE(f.Read(2));
    ASSERT_TRUE(f.Delete());
    EXPECT_FALSE(f.Read(2));
    EXPECT_FALSE(f.Update(0));
    EXPECT_TRUE(reported(u"Record #2 could not be read"));
    // Once the record is live again and has been read, the refusal no longer applies.
    ASSERT_TRUE(f.UnDelete(2));
    ASSERT_TRUE(f.Read(2));
    EXPECT_TRUE(quiet());
}

// Hold drops the field layout and Resume reads it back from the header, possibly in another mode,
// here from 'U' to 'I'. Variables are bound after Resume, to the new fields.
TEST_F(PhfFile, HoldAndResumeRebuildTheLayoutFromTheHeader) {
    TPhysicalFile f;
    const auto p = copy("four_records.phf");
    ASSERT_TRUE(f.Open(p.c_str(), 'U'));
    ASSERT_TRUE(f.Hold());
    EXPECT_EQ(f.record.NumFields(), 0);
    ASSERT_TRUE(f.Resume('I'));
    EXPECT_EQ(f.FileMode(), 'I');
    EXPECT_EQ(f.record.NumFields(), 2);
    ASSERT_TRUE(f.LinkVar(name, "NAME", NO_SCREEN_FIELD, nullptr, nullptr));
    ASSERT_TRUE(f.Read(4));
    EXPECT_EQ(str(name), u"Dee");
    EXPECT_TRUE(quiet());
}
