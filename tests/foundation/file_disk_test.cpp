/*
 * Exercises TDiskFile against real files: encodings and line ends on reading, the bytes left on
 * disk after writing, and the results, waits and message boxes that follow a failed open or a
 * short write. FileTest gives a private current folder; its write() and read() use standard
 * streams, so raw bytes are prepared and inspected without the class under test. Faults come from
 * TFailingFiles and drives from a volume table, while ui holds scripted answers and the boxes
 * shown. The volume table and the build variant are program-wide, so a test that sets one puts it
 * back before it ends.
 */
#include <gtest/gtest.h>

#include "foundation/build_variant.h"
#include "foundation/files/disk_file.h"
#include "foundation/files/file_utils.h"
#include "platform/os/file_faults.h"
#include "platform/os/volumes.h"
#include "tests/foundation/file_test_support.h"

namespace {

// Collects pieces until Get_line returns false. That happens at the end of the file but also for a
// refused file, so an empty result alone does not tell the two apart.
std::vector<std::u16string> read_lines(TDiskFile& f, int max = LINE_BUFFER_MAX) {
    std::vector<std::u16string> lines;
    char16_t buf[LINE_BUFFER_MAX];
    while (f.Get_line(buf, max))
        lines.emplace_back(buf);
    return lines;
}

// One row of the LineReading suite. The expected encoding is 8 after a UTF-8 mark, 16 after a
// UTF-16 mark and 0 for a file without a mark.
struct TLineCase {
    const char* what;
    // A std::string rather than a char pointer, so that a row can hold zero bytes when it gives
    // the length.
    std::string bytes;
    std::vector<std::u16string> lines;
    int encoding;
};

class LineReading : public FileTest, public ::testing::WithParamInterface<TLineCase> {};

// The encoding is asked for after reading, because the first Get_line settles it. The last check
// makes sure that even malformed bytes raise no box.
TEST_P(LineReading, ReadsEveryEncodingAndLineEnd) {
    write("in.txt", GetParam().bytes);
    TDiskFile f;
    ASSERT_TRUE(f.Open(wpath("in.txt").Str_ptr(), u"rb"));
    EXPECT_EQ(read_lines(f), GetParam().lines);
    EXPECT_EQ(f.Encoding(), GetParam().encoding);
    EXPECT_TRUE(ui->boxes.empty());
}

// Literals are split after \xBF because a following "ab" would be taken as more hex digits. In
// eight-bit text the bytes 93, 94, 91 and 92 become plain quotes, but after a UTF-8 mark a lone 93
// becomes U+FFFD. Two different end characters in a row make one line end and two equal ones make
// two: "a\n\rb\r\rc" gives "a\n", "b\n", "\n" and "c". The name function turns the first field
// into part of the test name, so it must be unique and hold just letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, LineReading,
                         ::testing::Values(TLineCase{"utf8_mark",
                                                     "\xEF\xBB\xBF"
                                                     "ab\r\nc",
                                                     {u"ab\n", u"c"},
                                                     8},
                                           TLineCase{"eight_bit", "ab\r\nc", {u"ab\n", u"c"}, 0},
                                           TLineCase{"utf16",
                                                     std::string("\xFF\xFE"
                                                                 "a\0b\0\n\0c\0d\0",
                                                                 12),
                                                     {u"ab\n", u"cd"},
                                                     16},
                                           TLineCase{"last_byte_line_feed", "ab\n", {u"ab\n"}, 0},
                                           TLineCase{"quotes_in_eight_bit", "\x93q\x94 \x91s\x92", {u"\"q\" 's'"}, 0},
                                           TLineCase{"utf8_kept", "\xEF\xBB\xBF\xC3\x91\x93", {u"\u00D1\uFFFD"}, 8},
                                           TLineCase{"mixed_ends", "a\rb\n\nc", {u"a\n", u"b\n", u"\n", u"c"}, 0},
                                           TLineCase{
                                               "lf_cr_is_one_end", "a\n\rb\r\rc", {u"a\n", u"b\n", u"\n", u"c"}, 0},
                                           TLineCase{"short_utf16_mark", "\xFF\xFE", {}, 16},
                                           TLineCase{"nul_ends_a_line", std::string("ab\0cd", 5), {u"ab", u"cd"}, 0}),
                         [](const ::testing::TestParamInfo<TLineCase>& c) { return std::string(c.param.what); });

// Pieces of odd files and small buffers: each piece and the position after it, then the
// position and encoding once the reader has nothing more.
struct TPiece {
    std::u16string text;
    // Byte offset in the file with the mark counted: in a UTF-16 file, "ab" ends at 2 + 4 = 6.
    int pos;
    // Lets EXPECT_EQ compare whole vectors of pieces.
    bool operator==(const TPiece&) const = default;
};

// GoogleTest finds this by its name and argument type, so a mismatch prints as text@position
// instead of raw bytes.
void PrintTo(const TPiece& p, std::ostream* os) { *os << to_utf8(p.text) << "@" << p.pos; }

TEST_F(FileTest, OddFilesAndPieceSizes) {
    struct Case {
        const char* what;
        std::string bytes;
        // Buffer size passed to Get_line, terminator included: 3 leaves room for two characters.
        // Zero reads nothing and leaves the encoding at -1.
        int max;
        std::vector<TPiece> pieces;
        int end_pos;
        int encoding;
    };
    using S = std::string;
    // With max 3, "abc\ndef" comes as "ab" at 2, "c\n" at 4, "de" at 6 and "f" at 7. A cut moves
    // back to the start of a character when that leaves something to return: with max 4, "ab" is
    // given first and the three-byte euro sign follows whole. A four-byte character cannot fit in
    // three bytes, so it is broken up: F0 9F 98 gives one U+FFFD at 7, then 80 gives another
    // before "z" at 9.
    const Case cases[] = {
        {"max0", "abc\n", 0, {}, 0, -1},
        {"max2", "abc\n", 2, {{u"a", 1}, {u"b", 2}, {u"c", 3}, {u"\n", 4}}, 4, 0},
        {"max3", "abc\ndef", 3, {{u"ab", 2}, {u"c\n", 4}, {u"de", 6}, {u"f", 7}}, 7, 0},
        {"max_over_the_buffer", "abc", 100000, {{u"abc", 3}}, 3, 0},
        {"cr_at_cut", "ab\r\ncd", 3, {{u"ab", 2}, {u"\n", 4}, {u"cd", 6}}, 6, 0},
        {"cr_at_end", "ab\r", 16, {{u"ab\n", 3}}, 3, 0},
        {"two_line_feeds", "\n\n", 16, {{u"\n", 1}, {u"\n", 2}}, 2, 0},
        {"eight_bit_high", "\xE9\xC3\xA9\n", 3, {{u"\u00E9\u00C3", 2}, {u"\u00A9\n", 4}}, 4, 0},
        {"empty", "", 16, {}, 0, 0},
        {"nul_first", S("\0ab", 3), 16, {}, 0, 0},
        {"utf16_crlf",
         S("\xFF\xFE"
           "a\0\r\0\n\0b\0",
           10),
         16,
         {{u"a\n", 8}, {u"b", 10}},
         10,
         16},
        {"utf16_ffff",
         S("\xFF\xFE"
           "a\0\xFF\xFF"
           "b\0",
           8),
         16,
         {{u"a", 6}, {u"b", 8}},
         8,
         16},
        {"utf16_nul",
         S("\xFF\xFE"
           "a\0\0\0b\0",
           8),
         16,
         {{u"a", 6}, {u"b", 8}},
         8,
         16},
        {"utf16_be_mark_read_as_le", S("\xFE\xFF\0a\0b", 6), 16, {{u"\u6100\u6200", 6}}, 6, 16},
        {"utf16_odd_byte",
         S("\xFF\xFE"
           "a\0b",
           5),
         16,
         {{u"a", 5}},
         5,
         16},
        {"utf16_quotes", S("\xFF\xFE\x93\0q\0\x1C\x20", 8), 16, {{u"\"q\u201C", 8}}, 8, 16},
        {"utf16_pair_at_cut",
         S("\xFF\xFE"
           "a\0b\0\x3D\xD8\x00\xDE",
           10),
         4,
         {{u"ab", 6}, {u"\U0001F600", 10}},
         10,
         16},
        {"utf16_lone_high", S("\xFF\xFE\x3D\xD8\x3D\xD8", 6), 2, {{u"\xD83D", 4}, {u"\xD83D", 6}}, 6, 16},
        {"utf16_mark_and_nul", S("\xFF\xFE\0", 3), 16, {}, 2, 16},
        {"utf8_mark_only", "\xEF\xBB\xBF", 16, {}, 3, 8},
        {"two_bytes_of_a_mark", "\xEF\xBB", 16, {{u"\u00EF\u00BB", 2}}, 2, 0},
        {"utf8_3_byte_at_cut",
         "\xEF\xBB\xBF"
         "ab\xE2\x82\xAC",
         4,
         {{u"ab", 5}, {u"\u20AC", 8}},
         8,
         8},
        {"utf8_4_byte_at_cut",
         "\xEF\xBB\xBF"
         "a\xF0\x9F\x98\x80z",
         4,
         {{u"a", 4}, {u"\uFFFD", 7}, {u"\uFFFDz", 9}},
         9,
         8},
        {"utf8_continuations", "\xEF\xBB\xBF\x80\x80\x80\x80", 3, {{u"\uFFFD\uFFFD", 5}, {u"\uFFFD\uFFFD", 7}}, 7, 8},
        {"utf8_cut_lead_at_end", "\xEF\xBB\xBF\xE2\x82", 3, {{u"\uFFFD", 5}}, 5, 8},
    };
    for (const Case& c : cases) {
        // Names the row in a failure message, since all rows share the same checks.
        SCOPED_TRACE(c.what);
        write("in.txt", c.bytes);
        TDiskFile f;
        ASSERT_TRUE(f.Open(wpath("in.txt").Str_ptr(), u"rb"));
        std::vector<TPiece> pieces;
        char16_t buf[LINE_BUFFER_MAX];
        // The position is taken after each piece, so a reader that reported how far it had read
        // ahead, rather than what it had handed out, would fail here.
        while (f.Get_line(buf, c.max))
            pieces.push_back({buf, f.Get_pos()});
        EXPECT_EQ(pieces, c.pieces);
        EXPECT_EQ(f.Get_pos(), c.end_pos);
        EXPECT_EQ(f.Encoding(), c.encoding);
    }
    EXPECT_TRUE(ui->boxes.empty());

    // A buffer of one gets its terminator; a UTF-32 mark is refused before the encoding is set.
    write("in.txt", "abc");
    TDiskFile f;
    ASSERT_TRUE(f.Open(wpath("in.txt").Str_ptr(), u"rb"));
    // Starts as a nonzero character so that the terminator written by Get_line can be seen.
    char16_t one[1] = {u'#'};
    EXPECT_FALSE(f.Get_line(one, 1));
    EXPECT_EQ(one[0], 0);
    write("be32.txt", S("\0\0\xFE\xFF\0\0\0A", 8));
    TDiskFile g;
    ASSERT_TRUE(g.Open(wpath("be32.txt").Str_ptr(), u"rb"));
    char16_t buf[16];
    EXPECT_FALSE(g.Get_line(buf, 16));
    // Still -1, the same value as before a first read.
    EXPECT_EQ(g.Encoding(), -1);
    EXPECT_EQ(ui->boxes.size(), 1u);
}

TEST_F(FileTest, PositionAfterTheFirstLineAndRewindSkipsTheMarkAgain) {
    write("in.txt", "\xEF\xBB\xBF"
                    "ab\r\nc");
    TDiskFile f;
    ASSERT_TRUE(f.Open(wpath("in.txt").Str_ptr(), u"rt"));
    char16_t buf[16];
    ASSERT_TRUE(f.Get_line(buf, 16));
    // Three bytes of mark, two letters and CR LF: 3 + 2 + 2 = 7, although the line returned has
    // just three characters.
    EXPECT_EQ(f.Get_pos(), 7);
    ASSERT_TRUE(f.Rewind());
    ASSERT_TRUE(f.Get_line(buf, 16));
    // If Rewind went back to byte 0 without the mark being skipped again, the line would begin
    // with a stray character.
    EXPECT_EQ(std::u16string(buf), u"ab\n");
}

TEST_F(FileTest, Utf32FileIsRefusedWithItsReport) {
    // The first two bytes equal a UTF-16 mark; the two zero bytes after them make it UTF-32. Three
    // bytes, FF FE 00, still count as UTF-16 in the table above.
    write("in.txt", std::string("\xFF\xFE\0\0A\0\0\0", 8));
    TDiskFile f;
    ASSERT_TRUE(f.Open(wpath("in.txt").Str_ptr(), u"rb"));
    EXPECT_TRUE(read_lines(f).empty());
    EXPECT_TRUE(
        ui->any_text_contains(u"Trying to read from a file that is\n   UTF-32 when it should be UTF-8 or UTF-16"));
}

TEST_F(FileTest, LongLinesComeInPiecesThatNeverSplitACharacter) {
    write("long.txt", std::string(3000, 'x') + "\n");
    TDiskFile f;
    ASSERT_TRUE(f.Open(wpath("long.txt").Str_ptr(), u"rb"));
    auto lines = read_lines(f);
    ASSERT_EQ(lines.size(), 2u);
    // A full piece carries 2500 characters, so the remaining 500 and the line feed come in the
    // second one.
    EXPECT_EQ(lines[0].size(), 2500u);
    EXPECT_EQ(lines[1], std::u16string(500, u'x') + u"\n");

    // One ASCII letter, then 1,300 two-byte letters: a cut at 2,500 bytes would halve one.
    std::string utf8 = "\xEF\xBB\xBF"
                       "a";
    std::u16string expect = u"a";
    for (int i = 0; i < 1300; ++i)
        utf8 += "\xC3\xA9", expect += u'\u00E9';
    write("utf8.txt", utf8);
    TDiskFile g;
    ASSERT_TRUE(g.Open(wpath("utf8.txt").Str_ptr(), u"rb"));
    // The pieces are joined before comparing, so this checks that no character was lost or damaged
    // without fixing where the cut falls.
    std::u16string joined;
    for (const auto& piece : read_lines(g))
        joined += piece;
    EXPECT_EQ(joined, expect);

    std::string utf16 = "\xFF\xFE";
    std::u16string expect16;
    // The 2499 letters leave room for one more unit in the first piece, which is just where the
    // first half of the pair would go.
    for (int i = 0; i < 2499; ++i)
        utf16 += std::string("a\0", 2), expect16 += u'a';
    utf16 += std::string("\x3D\xD8\x00\xDE", 4); // U+1F600 as a surrogate pair across the cut
    expect16 += u"\U0001F600";
    write("utf16.txt", utf16);
    TDiskFile h;
    ASSERT_TRUE(h.Open(wpath("utf16.txt").Str_ptr(), u"rb"));
    auto pieces = read_lines(h);
    ASSERT_EQ(pieces.size(), 2u);
    // One unit short of full: the pair is held back and comes whole in the second piece.
    EXPECT_EQ(pieces[0].size(), 2499u);
    EXPECT_EQ(pieces[0] + pieces[1], expect16);
}

TEST_F(FileTest, PutLineWritesUtf8WithOneMark) {
    TDiskFile f;
    ASSERT_TRUE(f.Open(wpath("new.txt").Str_ptr(), u"wb"));
    EXPECT_EQ(f.Encoding(), 8);
    // Opening alone puts nothing in the file, although the encoding is already 8; the mark appears
    // with the text that is put.
    EXPECT_EQ(f.Get_pos(), 0);
    EXPECT_EQ(f.Size(), 0);
    EXPECT_TRUE(f.Put_line(u"x"));
    EXPECT_TRUE(f.Put_line(u"y"));
    // An empty line succeeds and adds nothing, not even a line end.
    EXPECT_TRUE(f.Put_line(u""));
    f.Close();
    EXPECT_EQ(read("new.txt"), "\xEF\xBB\xBFxy");

    TDiskFile g;
    // A file with this suffix gets no mark, so its single letter is the whole content.
    ASSERT_TRUE(g.Open(wpath("rates.IIF").Str_ptr(), u"wb"));
    EXPECT_TRUE(g.Put_line(u"x"));
    g.Close();
    EXPECT_EQ(read("rates.IIF"), "x");

    TDiskFile h;
    ASSERT_TRUE(h.Open(wpath("hebrew.txt").Str_ptr(), u"wb"));
    // Each of these letters takes two bytes in UTF-8, so the size is 3 + 3000 * 2 = 6003.
    std::u16string alef(3000, u'\u05D0');
    EXPECT_TRUE(h.Put_line(alef.c_str()));
    EXPECT_EQ(h.Size(), 6003);
    h.Close();
    EXPECT_EQ(read("hebrew.txt").size(), 6003u);

    TDiskFile k;
    ASSERT_TRUE(k.Open(wpath("pairs.txt").Str_ptr(), u"wb"));
    // 1500 characters make 3000 UTF-16 units, more than one 2500-unit piece holds, and 4 bytes
    // each on disk.
    std::u16string pairs;
    for (int i = 0; i < 1500; ++i)
        pairs += u"\U0001F600";
    EXPECT_TRUE(k.Put_line(pairs.c_str()));
    k.Close();
    std::string bytes = read("pairs.txt");
    EXPECT_EQ(bytes.size(), 3u + 6000u);
    EXPECT_EQ(bytes.find("\xEF\xBF\xBD"), std::string::npos); // no pair was split into U+FFFD
}

TEST_F(FileTest, ReplaceLineNeedsAReadAndAddsNoMarkToAFileWithout) {
    TDiskFile f;
    ASSERT_TRUE(f.Open(wpath("a.txt").Str_ptr(), u"wb"));
    ASSERT_TRUE(f.Put_line(u"one\n"));
    // The earlier Put_line does not count: without a line read there is no place to put the new
    // one, so the call fails with a box.
    EXPECT_FALSE(f.Replace_line(u"two\n"));
    ASSERT_EQ(ui->boxes.size(), 1u);
    EXPECT_NE(ui->boxes[0].text.find(u"Replace_line() called without previous Get_line() for file:"),
              std::u16string::npos);
    f.Close();

    write("plain.txt", "abc\ndef\n");
    TDiskFile g;
    ASSERT_TRUE(g.Open(wpath("plain.txt").Str_ptr(), u"r+b"));
    char16_t buf[16];
    ASSERT_TRUE(g.Get_line(buf, 16));
    // The new line has as many bytes as the old one, four, so "def" after it stays untouched.
    ASSERT_TRUE(g.Replace_line(u"xyz\n"));
    g.Close();
    EXPECT_EQ(read("plain.txt"), "xyz\ndef\n");

    write("marked.txt", "\xEF\xBB\xBF"
                        "abc\n");
    TDiskFile h;
    ASSERT_TRUE(h.Open(wpath("marked.txt").Str_ptr(), u"r+b"));
    ASSERT_TRUE(h.Get_line(buf, 16));
    // The line starts at byte 3, behind the mark. The replacement must go there without adding a
    // second mark.
    ASSERT_TRUE(h.Replace_line(u"xyz\n"));
    h.Close();
    EXPECT_EQ(read("marked.txt"), "\xEF\xBB\xBF"
                                  "xyz\n");
}

TEST_F(FileTest, TextModes) {
    write("crlf.txt", "a\r\nb");
    TDiskFile f;
    ASSERT_TRUE(f.Open(wpath("crlf.txt").Str_ptr(), u"rt"));
    unsigned char bytes[4];
    // The four bytes are a, CR, LF and b; dropping the CR would leave just three to return.
    EXPECT_EQ(f.Get_block(bytes, 4), 4u);
    EXPECT_EQ(bytes[1], '\r'); // untranslated
    f.Close();
    ASSERT_TRUE(f.Open(wpath("w.txt").Str_ptr(), u"wt"));
    // In "wt" mode the line feed is written as CR LF.
    ASSERT_TRUE(f.Put_line(u"a\nb"));
    f.Close();
    EXPECT_EQ(read("w.txt"), "\xEF\xBB\xBF"
                             "a\r\nb");
    ASSERT_TRUE(f.Open(wpath("w.txt").Str_ptr(), u"at"));
    // Text appended in "at" mode gets no second mark, and its line feed goes out as it is, which
    // leaves mixed line ends in the file.
    ASSERT_TRUE(f.Put_line(u"\nc"));
    f.Close();
    EXPECT_EQ(read("w.txt"), "\xEF\xBB\xBF"
                             "a\r\nb\nc");
    EXPECT_TRUE(ui->boxes.empty());
    // A mode with neither t nor b still opens the file, but shows a box. The check before it
    // proves that the earlier modes showed none.
    ASSERT_TRUE(f.Open(wpath("w.txt").Str_ptr(), u"r"));
    ASSERT_EQ(ui->boxes.size(), 1u);
    EXPECT_TRUE(ui->any_text_contains(u"Text/binary not given in TDiskFile::Open()"));
}

TEST_F(FileTest, MissingFileReportsOnlyWithACaller) {
    TDiskFile f;
    EXPECT_FALSE(f.Open(wpath("none.txt").Str_ptr(), u"rb"));
    EXPECT_TRUE(ui->boxes.empty());
    // The third argument names the caller. It appears in the message, and without it the same
    // failure stays silent.
    EXPECT_FALSE(f.Open(wpath("none.txt").Str_ptr(), u"rb", "load"));
    ASSERT_EQ(ui->boxes.size(), 1u);
    EXPECT_TRUE(ui->any_text_contains(str(wpath("none.txt")) + u" is missing in load\nSystem error: "));
    // 2 is the Windows error code for a file that is not found.
    EXPECT_TRUE(ui->any_text_contains(u"Err# 2\nmode=rb"));
}

TEST_F(FileTest, FileHeldByAnotherProcessIsRetriedOnceAfterASecond) {
    write("held.phf", "data");
    plat::os::TFailingFiles faults;
    // Ten failures are enough to cover the first attempt, its retry and the second Open below.
    faults.fail_next_open(plat::os::ERROR_SHARING_VIOLATION, 10);
    TDiskFile f;
    EXPECT_FALSE(f.Open(wpath("held.phf").Str_ptr(), u"r+b", "save"));
    // The recording hooks note the delay instead of sleeping, so the one-second pause is checked
    // without taking a second.
    EXPECT_EQ(waits, std::vector<int>{1000});
    ASSERT_EQ(ui->boxes.size(), 1u);
    EXPECT_TRUE(
        ui->any_text_contains(u"Cannot open file: " + str(wpath("held.phf")) + u" for writing\n   System error: "));
    EXPECT_TRUE(ui->any_text_contains(u"\n   Err# 32\n   mode=r+b (in save)"));
    // The retry is spent for the object's life.
    EXPECT_FALSE(f.Open(wpath("held.phf").Str_ptr(), u"r+b", "save"));
    EXPECT_EQ(waits.size(), 1u);
    EXPECT_EQ(ui->boxes.size(), 2u);
    EXPECT_EQ(read("held.phf"), "data");
}

TEST_F(FileTest, HistoryWriterFailureGoesOnlyToTheLog) {
    write("History.phf", "h");
    plat::os::TFailingFiles faults;
    // The last argument limits the fault to paths with this text, so the log file can still be
    // opened for the report.
    faults.fail_next_open(plat::os::ERROR_SHARING_VIOLATION, 10, "History");
    TDiskFile f;
    EXPECT_FALSE(f.Open(wpath("History.phf").Str_ptr(), u"r+b", "add_history2"));
    EXPECT_TRUE(ui->boxes.empty());
    // The log is written under a relative name and lands here because the test folder is the
    // current folder.
    EXPECT_NE(read("Debug.txt").find("Cannot open file: "), std::string::npos);
}

TEST_F(FileTest, InstallerFallsBackToReadingAndRefusesWrites) {
    write("SETUP.PHF", "manifest");
    set_build_variant(TBuildVariant::installer);
    {
        plat::os::TFailingFiles faults;
        // Just one open fails, so the fallback attempt for reading goes through.
        faults.fail_next_open(plat::os::ERROR_ACCESS_DENIED);
        TDiskFile f;
        EXPECT_TRUE(f.Open(wpath("SETUP.PHF").Str_ptr(), u"r+b"));
        EXPECT_TRUE(waits.empty());
        EXPECT_TRUE(ui->boxes.empty());
        // Open reported success although the requested mode was not granted. A caller in the
        // installer has to ask Writable() before it writes.
        EXPECT_FALSE(f.Writable());
        unsigned char b = 'X';
        EXPECT_FALSE(f.Put_block(&b, 1));
        ASSERT_EQ(ui->boxes.size(), 1u);
        EXPECT_NE(ui->boxes[0].text.find(u"not opened for write in Put_block()"), std::u16string::npos);
    }
    // The variant outlives this test, so later tests would otherwise run under the installer's
    // rules.
    set_build_variant(TBuildVariant::main_program);
    EXPECT_EQ(read("SETUP.PHF"), "manifest");
}

TEST_F(FileTest, ReadOnlyFileAsksBeforeOpeningEvenAsRoot) {
    write("ro.phf", "keep");
    // Root can write to a read-only file, so a failed system call cannot be what triggers the
    // question; the read-only state has to be looked up beforehand.
    ASSERT_TRUE(plat::os::set_read_only(path("ro.phf"), true));
    // Two answers, because the first refusal leads to one more attempt that asks again.
    ui->answers = {mb::IDNO, mb::IDNO};
    TDiskFile f;
    EXPECT_FALSE(f.Open(wpath("ro.phf").Str_ptr(), u"r+b"));
    auto asked = boxes_titled(u"Open Error:");
    ASSERT_EQ(asked.size(), 2u); // once, and once more on the retry
    EXPECT_EQ(asked[0], u"Cannot open the file:\n   " + str(wpath("ro.phf")) +
                            u"\nbecause it is READ-ONLY!\n\nIs it OK to open it anyway?");
    EXPECT_EQ(read("ro.phf"), "keep");

    TDiskFile g;
    ui->answers = {mb::IDYES};
    // After a yes the file opens for update with its content kept, so writing one byte turns
    // "keep" into "Keep".
    ASSERT_TRUE(g.Open(wpath("ro.phf").Str_ptr(), u"r+b"));
    unsigned char b = 'K';
    EXPECT_TRUE(g.Put_block(&b, 1));
    g.Close();
    EXPECT_EQ(read("ro.phf"), "Keep");
}

TEST_F(FileTest, PositionsSizesAndNumbers) {
    write("ten.bin", std::string("\xFF\xFF\xFF\xFF\x01\x00\x00\x80xy", 10));
    TDiskFile f;
    // Append mode starts at the end, so the position equals the size before anything is written.
    ASSERT_TRUE(f.Open(wpath("ten.bin").Str_ptr(), u"ab"));
    EXPECT_EQ(f.Get_pos(), 10);
    EXPECT_EQ(f.Size(), 10);
    f.Close();
    ASSERT_TRUE(f.Open(wpath("ten.bin").Str_ptr(), u"rb"));
    int i = 0;
    unsigned u = 0;
    // Get_int and Get_uint take two bytes each, low byte first: FF FF is -1 signed and 65535
    // unsigned.
    EXPECT_TRUE(f.Get_int(i));
    EXPECT_EQ(i, -1);
    EXPECT_TRUE(f.Get_uint(u));
    EXPECT_EQ(u, 65535u);
    // The four bytes 01 00 00 80 are 0x80000001, which is -2147483647 as a signed number.
    EXPECT_TRUE(f.Get_long4(i));
    EXPECT_EQ(i, -2147483647);
    // One byte is left from here, too few for a two-byte number. The read must fail and leave the
    // caller's 5 alone.
    EXPECT_TRUE(f.Set_pos(9));
    i = 5;
    EXPECT_FALSE(f.Get_int(i));
    EXPECT_EQ(i, 5);
    EXPECT_TRUE(f.Set_pos(f.Get_pos()));
    EXPECT_FALSE(f.Set_pos(-5));
    ASSERT_EQ(ui->boxes.size(), 1u);
    EXPECT_TRUE(ui->any_text_contains(u"Invalid position -5\n   in Set_pos("));
    ASSERT_TRUE(f.Hold());
    EXPECT_EQ(f.Size(), 10); // reopened
    // Still at the end after the reopen, so the position was brought back and not reset to 0.
    EXPECT_EQ(f.At_end(), 1);
    f.Close();
    // A closed file gives this fixed figure and a box, not 0 or -1, so a caller cannot recognize
    // the failure by a negative size.
    EXPECT_EQ(f.Size(), 25000000);
    EXPECT_TRUE(ui->any_text_contains(u"File:Unknown closed in Size()"));
}

TEST_F(FileTest, BlocksZeroFillAndReportMisuse) {
    write("b.bin", std::string(140, 'b'));
    TDiskFile f;
    ASSERT_TRUE(f.Open(wpath("b.bin").Str_ptr(), u"r+b"));
    ASSERT_TRUE(f.Set_pos(100));
    unsigned char buf[100];
    // Filled with a nonzero value first, so that the zeros written behind the 40 bytes read can be
    // told from untouched memory.
    std::fill(buf, buf + 100, 0xEE);
    EXPECT_EQ(f.Get_block(buf, 100), 40u);
    EXPECT_EQ(buf[39], 'b');
    EXPECT_EQ(buf[40], 0);
    EXPECT_EQ(buf[99], 0);
    // Zero bytes count as success but are reported.
    EXPECT_TRUE(f.Put_block(buf, 0));
    EXPECT_TRUE(ui->any_text_contains(u"Saving 0 bytes in Put_block()"));
    EXPECT_TRUE(f.Put_block(buf, 3));
    // The block read above no longer counts once Put_block has come between.
    EXPECT_FALSE(f.Replace_block(buf));
    EXPECT_NE(ui->boxes.back().text.find(u"Replace_block() called without previous Get_block()"), std::u16string::npos);
    // The file has 143 bytes at this point, 140 plus the 3 just put at its end. Truncate shortens
    // but does not extend.
    EXPECT_FALSE(f.Truncate(500));
    EXPECT_TRUE(f.Truncate(50));
    EXPECT_EQ(f.Size(), 50);
    f.Close();
    EXPECT_EQ(read("b.bin").size(), 50u);
}

TEST_F(FileTest, FullDiskTellsWhatWasSaved) {
    plat::os::TVolume c;
    c.letter = 'C';
    // Makes the test folder the root of drive C, which gives the file a drive letter.
    c.root = folder_;
    plat::os::set_volume_table(std::vector<plat::os::TVolume>{c});
    TDiskFile f;
    ASSERT_TRUE(f.Open(wpath("full.bin").Str_ptr(), u"wb"));
    {
        plat::os::TFailingFiles faults;
        // One byte still fits, so the message can tell how much of the five was saved.
        faults.disk_full_after(1);
        const unsigned char data[5] = {1, 2, 3, 4, 5};
        EXPECT_FALSE(f.Put_block(data, 5));
    }
    auto info = boxes_titled(u"Info:");
    ASSERT_EQ(info.size(), 1u);
    EXPECT_EQ(info[0], u"Cannot save to file: " + str(wpath("full.bin")) +
                           u"\n  at position: 0 (File size is 0)\nTried to write: 5 bytes but only 1 was saved"
                           u"\nThere may be a problem with your hard drive.");
    c.letter = 'E';
    plat::os::set_volume_table(std::vector<plat::os::TVolume>{c});
    // With both arguments 0 the message leaves out position and byte counts, and with the file now
    // on E it speaks of room instead of the hard drive.
    f.Out_of_room(0, 0);
    EXPECT_EQ(boxes_titled(u"Info:").back(),
              u"Cannot save to file: " + str(wpath("full.bin")) + u"\nThere may not be enough room on the disk.");
    EXPECT_FALSE(f.Has_stream());
    plat::os::set_volume_table(std::nullopt);
}

TEST_F(FileTest, WritesMarkTheArchiveAndDidArchiveClearsIt) {
    TDiskFile f;
    // The file does not exist yet, so "r+b" fails without a box, as no caller is named, and "wb"
    // then creates it.
    ASSERT_TRUE(f.Open(wpath("rec.phf").Str_ptr(), u"r+b") || f.Open(wpath("rec.phf").Str_ptr(), u"wb"));
    const unsigned char data[3] = {1, 2, 3};
    ASSERT_TRUE(f.Put_block(data, 3));
    f.Close();
    ASSERT_TRUE(f.Open(wpath("rec.phf").Str_ptr(), u"r+b"));
    EXPECT_TRUE(f.Archive("test"));
    // Clears the mark left by the write. The file stays open, and its position is back at 0.
    f.DidArchive();
    EXPECT_TRUE(f.Has_stream());
    EXPECT_EQ(f.Get_pos(), 0);
    EXPECT_FALSE(f.Archive("test"));
    ASSERT_TRUE(f.Put_block(data, 1));
    f.Close();
    // The free function looks at the closed file and must see the same mark that the write through
    // the object set.
    EXPECT_TRUE(archive(wpath("rec.phf").Str_ptr(), "test"));
    EXPECT_TRUE(ui->boxes.empty());
}

TEST_F(FileTest, HeldWriteModeFileIsNotEmptiedWhenTakenUpAgain) {
    TDiskFile f;
    ASSERT_TRUE(f.Open(wpath("w.bin").Str_ptr(), u"wb"));
    const unsigned char data[4] = {'a', 'b', 'c', 'd'};
    ASSERT_TRUE(f.Put_block(data, 4));
    ASSERT_TRUE(f.Hold());
    // Taking the file up again with its original "wb" would empty it and give 0 here.
    EXPECT_EQ(f.Size(), 4); // Go reopens it
    f.DidArchive();
    f.Close();
    EXPECT_EQ(read("w.bin"), "abcd");
}

TEST_F(FileTest, LostConnectionAsksToTryAgain) {
    write("net.bin", "x");
    TDiskFile f;
    ASSERT_TRUE(f.Open(wpath("net.bin").Str_ptr(), u"rb"));
    ASSERT_TRUE(f.Hold());
    plat::os::TFailingFiles faults;
    // Two failed opens meet two answers: yes tries again, no gives up, which makes two questions.
    faults.fail_next_open(plat::os::ERROR_NOT_READY, 2);
    ui->answers = {mb::IDYES, mb::IDNO};
    // At_end has a third result beside 0 and 1: -1 when the file cannot be taken up again.
    EXPECT_EQ(f.At_end(), -1);
    EXPECT_EQ(boxes_titled(u"Connection Lost:").size(), 2u);
    EXPECT_EQ(f.Get_pos(), -1);
}

TEST_F(FileTest, ReopenWaitsOnceForAFileInUseThenAsks) {
    write("r.bin", "abc");
    TDiskFile f;
    ASSERT_TRUE(f.Open(wpath("r.bin").Str_ptr(), u"r+b"));
    plat::os::TFailingFiles faults;
    // One failure for the first reopening and one for the attempt after the wait, so the question
    // is reached.
    faults.fail_next_open(plat::os::ERROR_SHARING_VIOLATION, 2);
    ui->answers = {mb::IDNO};
    EXPECT_FALSE(f.Flush());
    // A reopening waits half a second, not the full second that a first Open waits.
    EXPECT_EQ(waits, std::vector<int>{500});
    auto asked = boxes_titled(u"Problem:");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].find(u"\nin Flush()\nError Codes: 32\n\nTry to re-open file again?"), std::u16string::npos);
}

} // namespace
