// Compressed files: the byte tokens, frozen files, round trips by name, and what is left
// on the disk when a source, a compressed file or a comparison file is missing or bad.
#include <gtest/gtest.h>

#include <cerrno>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "crypto/compress/compressed_file.h"
#include "crypto/compress/pattern_build.h"
#include "crypto/compress/pattern_index.h"
#include "foundation/diag/messages.h"
#include "foundation/files/disk_file.h"
#include "platform/os/file_faults.h"
#include "tests/crypto/compress_fixture.h"
#include "tests/crypto/zve_support.h"

namespace {

using TBytes = std::vector<unsigned char>;

// Turns text into the byte vector that the file helpers take and return. The length comes from the
// string itself, so a zero byte inside it would be kept.
TBytes bytes_of(const std::string& s) { return TBytes(s.begin(), s.end()); }

// Joins the parts in the order given. The tests use it to put a known header before a damaged
// body, or noise between two stretches of prose.
TBytes concat(std::initializer_list<TBytes> parts) {
    TBytes all;
    for (const TBytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// The progress bar's positions as the compressor set them.
struct TRecordedBar : TProgressTarget {
    // Holds one entry for each SetPosition call, in call order, so a test can check the whole
    // sequence as well as the last value.
    std::vector<int> positions;
    void SetPosition(int percent) override { positions.push_back(percent); }
};

// Each test works in its own temporary folder and drives the compressor by file name. The method
// letters and the pattern index are globals that outlive a call, so the helpers set or clear them
// before each run instead of relying on what the previous run left.
class CompressFileTest : public CompressTest {
protected:
    // The base fixture is set up first, then the letters are put in a known state, because an
    // earlier test may have left infreq_methoD at 'A' or choose_methoD at 'G'.
    void SetUp() override {
        CompressTest::SetUp();
        letters('F');
    }

    // Sets all three method letters together. They also land in the header: bytes 1 to 3 of a
    // compressed file are 'A', 'B' and the literal letter, as the frozen file test checks.
    static void letters(char literal) {
        choose_methoD = 'A';
        better_methoD = 'B';
        infreq_methoD = literal;
    }

    // Writes a file in the test's folder, over an old one of that name, and returns its full path
    // as the string that compress() and expand() take.
    std::string put(const std::string& name, const TBytes& bytes) {
        write_bytes(dir / name, bytes);
        return dir / name;
    }

    // Type 1 selects the literal method 'A'; with 'F' the current letters are kept.
    char compress(const std::string& path, char literal, int* saved = nullptr, bool erase = false,
                  TProgressTarget* bar = nullptr) {
        // The pattern range is forgotten before each compression, so that a range from an earlier
        // file does not carry over into this one.
        forget_pattern_range();
        letters(literal);
        // The tests read the result letter like this: 'Y' for a smaller file written, '>' for no
        // saving, whether or not a file was written, and 'E' for a failure or a refusal by the
        // user. The type passed here comes back as the first byte of the file, 1 or '2'.
        return compress_file(wide(path).Str_ptr(), literal == 'A' ? 1 : '2', saved, bar, erase);
    }

    // The output name is derived from the compressed one: "x_txt.zvc" expands to "x.txt" in the
    // same folder. An empty compare name means no comparison file.
    bool expand(const std::string& path, const std::string& compare = "") {
        // The index that compress() left in memory is cleared first. Otherwise a round trip could
        // succeed on that index and not prove that the one stored in the file is enough.
        pattern_indeX.Clear(true);
        // The temporaries made by wide() live until the end of the full expression, so both
        // pointers stay valid for the whole call. Moving Str_ptr() into a separate pointer
        // variable would leave it dangling.
        return decompress_file(wide(path).Str_ptr(), compare.empty() ? nullptr : wide(compare).Str_ptr());
    }

    // Lists what is in the folder. Comparing the whole list, and not just looking for one name,
    // also catches temporary files left behind. Expected lists are written in name order.
    std::vector<std::string> files() { return names_in(dir.path()); }

    TTempDir dir;
};

// ---------------------------------------------------------------- tokens

TEST_F(CompressFileTest, IdsTakeOneOrTwoBytes) {
    pattern_indeX.Clear(false);
    struct TCase {
        int id;
        TBytes bytes;
    };
    // Ids 1 to 236 are one byte. From 237 on, the first byte is 237 plus the high part of id - 237
    // and the second is the low part: 1260 - 237 = 1023 = 3 * 256 + 255, which gives {240, 255}.
    const TCase cases[] = {{1, {1}},          {236, {236}},    {237, {237, 0}},
                           {492, {237, 255}}, {493, {238, 0}}, {1260, {240, 255}}};
    for (const TCase& c : cases) {
        unsigned char out[3] = {};
        int n = 0;
        ASSERT_TRUE(compress_id(out, n, c.id)) << c.id;
        EXPECT_EQ(TBytes(out, out + n), c.bytes) << c.id;
    }
    unsigned char out[3] = {};
    int n = 0;
    // 1261 would need 241 as its first byte, and the bytes 241 to 255 open literal runs. Refusing
    // it keeps the two kinds of token apart for the reader.
    EXPECT_FALSE(compress_id(out, n, 1261));
    EXPECT_FALSE(compress_id(out, n, -1));
}

TEST_F(CompressFileTest, CopyBytesPutsTheIdBeforeTheBytes) {
    const unsigned char in[4] = {'w', 'x', 'y', 'z'};
    struct TCase {
        int id;
        int n;
        TBytes out;
    };
    // Here the id is not in the token code: 300 is written high byte first as {1, 44}, since 256 +
    // 44 = 300, while 5 fits in one byte. With n = 0 not even the id is written.
    const TCase cases[] = {{5, 2, {5, 'x', 'y'}}, {300, 3, {1, 44, 'x', 'y', 'z'}}, {7, 0, {}}};
    for (const TCase& c : cases) {
        unsigned char out[8] = {};
        int opos = 0;
        // Reading starts at 1, so 'w' must not appear in the output. This shows that copy_bytes
        // honours the input position, which it then moves on by n.
        int ipos = 1;
        copy_bytes(out, opos, in, ipos, c.id, c.n);
        EXPECT_EQ(TBytes(out, out + opos), c.out) << c.id;
        EXPECT_EQ(ipos, 1 + c.n) << c.id;
    }
}

TEST_F(CompressFileTest, LiteralRunsAlwaysReadBack) {
    pattern_indeX.Clear(false);
    struct TCase {
        char literal;
        int n;
        TBytes heads; // the opening bytes of each piece
        std::vector<int> pieces;
    };
    // Under 'A' the head is one byte, 240 plus the length, so 255 means 15 bytes. Under 'F' it is
    // two: (first - 241) * 256 + second. {242, 44} is 256 + 44 = 300, and the largest, {255, 255},
    // is 14 * 256 + 255 = 3839. For 9000 bytes, two full pieces leave 9000 - 7678 = 1322, which is
    // 5 * 256 + 42, so {246, 42}.
    const TCase cases[] = {
        {'A', 15, {255}, {15}},
        {'A', 16, {255, 241}, {15, 1}},
        {'F', 300, {242, 44}, {300}},
        {'F', 3839, {255, 255}, {3839}},
        // One token carries at most 3,839 bytes: a run of 3,840 or more goes in pieces.
        {'F', 3840, {255, 255, 241, 1}, {3839, 1}},
        {'F', 9000, {255, 255, 255, 255, 246, 42}, {3839, 3839, 1322}},
    };
    for (const TCase& c : cases) {
        // save_as_is and get_id take no literal method as an argument, so the global letter has to
        // be set before either is called and left alone until the run has been read back.
        infreq_methoD = c.literal;
        const TBytes run = noise(static_cast<size_t>(c.n), 7);
        TBytes out(static_cast<size_t>(c.n) + 64);
        const int written = save_as_is(out.data(), run.data(), c.n);
        out.resize(static_cast<size_t>(written));
        const int head = c.literal == 'A' ? 1 : 2;
        // The cost of a run is its heads alone: 16 bytes under 'A' take 16 + 2 = 18, and 9000
        // bytes under 'F' take 9000 + 3 * 2 = 9006.
        ASSERT_EQ(written, c.n + head * static_cast<int>(c.pieces.size())) << c.n;
        TBytes heads;
        // Steps from head to head by adding the head size and the piece length. A wrong piece
        // length would make a later head be read from the middle of the data.
        size_t at = 0;
        for (int piece : c.pieces) {
            heads.insert(heads.end(), out.begin() + static_cast<long>(at), out.begin() + static_cast<long>(at) + head);
            at += static_cast<size_t>(head + piece);
        }
        EXPECT_EQ(heads, c.heads) << c.literal << c.n;

        // The reader takes the pieces back as runs of the same lengths and bytes.
        const std::string path = put("run.bin", out);
        TDiskFile f(wide(path).Str_ptr(), u"rb");
        TBytes back;
        for (int piece : c.pieces) {
            int id = -1;
            int len = 0;
            // 'Y' means that a token was read. For a run, len is the number of raw bytes that
            // follow, and the caller must read them before asking for the next token, or data
            // would be taken for a token.
            ASSERT_EQ(get_id(f, id, len), 'Y');
            EXPECT_EQ(len, piece);
            TBytes data(static_cast<size_t>(len));
            ASSERT_EQ(f.Get_block(data.data(), static_cast<unsigned>(len)), static_cast<unsigned>(len));
            back.insert(back.end(), data.begin(), data.end());
        }
        int id = 0;
        int len = 0;
        // At the end of the file, on a token boundary, get_id answers 'X'. A file that stops
        // inside a token is a different case, tested with the damaged files.
        EXPECT_EQ(get_id(f, id, len), 'X');
        EXPECT_EQ(back, run) << c.literal << c.n;
    }
}

TEST_F(CompressFileTest, CandidatesAtEveryPositionOnlyBelow62Blocks) {
    EXPECT_TRUE(all_positions(0));
    // The limit is 62 * 32768 = 2031616 bytes, so 2031615 is the last size that still gets
    // candidates at each position.
    EXPECT_TRUE(all_positions(2031615));
    EXPECT_FALSE(all_positions(2031616));
}

TEST_F(CompressFileTest, ProgressNeverDividesByZero) {
    TRecordedBar bar;
    // A total of zero or less counts as finished and gives 100, without a division. A position
    // past the total is held at 100: 5 of 2 would otherwise be 250.
    show_progress(&bar, 0, 0);
    show_progress(&bar, 3, -1);
    show_progress(&bar, 1, 2);
    show_progress(&bar, 5, 2);
    show_progress(nullptr, 1, 0);
    EXPECT_EQ(bar.positions, (std::vector<int>{100, 100, 50, 100}));
    // Five calls but four slices: the call without a bar neither sets a position nor counts as a
    // slice.
    EXPECT_EQ(ui_->slices, 4);

    // Through a whole compression: a file of one block and one of three.
    for (int size : {2000, 80000}) {
        // A block is 32768 bytes, so 2000 bytes make one block and 80000 make three. The last
        // position must be 100 in both cases, or the bar would stop short of its end.
        TRecordedBar whole;
        const std::string path = put("p.txt", bytes_of(make_prose(size)));
        EXPECT_EQ(compress(path, 'F', nullptr, false, &whole), 'Y') << size;
        ASSERT_FALSE(whole.positions.empty());
        EXPECT_EQ(whole.positions.back(), 100);
        for (int p : whole.positions)
            EXPECT_TRUE(p >= 0 && p <= 100) << p;
        (void)std::remove((dir / "p_txt.zvc").c_str());
    }
}

// ---------------------------------------------------------------- frozen files

// The compressed form of a small text under both literal methods, byte for byte: any change
// in the index build, the parse, the id code or the run code shows here.
TEST_F(CompressFileTest, FrozenCompressedFiles) {
    const std::string source = read_file_bytes(compress_data("prose_2k.txt"));
    ASSERT_FALSE(source.empty());
    for (char literal : {'A', 'F'}) {
        const std::string frozen = compress_data(literal == 'A' ? "prose_2k_A.zvc" : "prose_2k_F.zvc");
        const std::string path = put("prose.txt", bytes_of(source));
        int saved = 0;
        ASSERT_EQ(compress(path, literal, &saved), 'Y') << literal;
        const TBytes made = read_bytes(dir / "prose_txt.zvc");
        // The saving is measured against the whole file on disk, with its header and index, and
        // not just the body.
        EXPECT_EQ(saved, static_cast<int>(source.size() - made.size()));
        // With this environment variable set, the run rewrites the frozen files from the present
        // output and skips the byte comparison. Use it only after a deliberate change of the
        // format or the parse, because files written before then are what the next test expands.
        if (std::getenv("ZELVANE_FREEZE_COMPRESS")) {
            write_bytes(frozen, made);
        } else {
            EXPECT_EQ(made, bytes_of(read_file_bytes(frozen))) << literal;
        }
        // The header checks run in both modes, so rewriting the frozen files cannot hide a changed
        // header.
        EXPECT_EQ(made[0], literal == 'A' ? 1 : '2');
        EXPECT_EQ(TBytes(made.begin() + 1, made.begin() + 4), bytes_of(std::string("AB") + literal));
        (void)std::remove((dir / "prose_txt.zvc").c_str());
    }
}

TEST_F(CompressFileTest, FrozenFilesExpandWithoutTheirBuild) {
    const TBytes source = bytes_of(read_file_bytes(compress_data("prose_2k.txt")));
    for (const char* name : {"prose_2k_A.zvc", "prose_2k_F.zvc"}) {
        // The stored file is copied under the name "prose_txt.zvc", because the output name
        // follows from it. No compression runs in this test, so the index can come only from the
        // file.
        const std::string path = put("prose_txt.zvc", bytes_of(read_file_bytes(compress_data(name))));
        ASSERT_TRUE(expand(path)) << name;
        EXPECT_EQ(read_bytes(dir / "prose.txt"), source) << name;
        (void)std::remove((dir / "prose.txt").c_str());
    }
    // The output is removed after each file, so the second expansion finds nothing to replace and
    // asks no question.
    EXPECT_EQ(boxes(), 0u);
}

// ---------------------------------------------------------------- round trips

TEST_F(CompressFileTest, RoundTrips) {
    // The same prose stands before and after the noise in the third case, so a long literal run
    // lies between stretches made of patterns. 5000 bytes exceed the 3839 that one 'F' token can
    // carry, so the run has to be split.
    const TBytes prefix = bytes_of(make_prose(1500));
    struct TCase {
        const char* what;
        TBytes bytes;
    };
    const TCase cases[] = {
        {"short", bytes_of("abcabcabcabcabcabcabcabcabcabcabc")},
        {"5,000 equal bytes", TBytes(5000, 'z')},
        {"a literal run of 5,000 bytes", concat({prefix, noise(5000, 3), prefix})},
        {"one whole block", bytes_of(make_prose(32768))},
        {"over two blocks", bytes_of(make_prose(80000))},
        {"every byte value", concat({noise(3000, 9), noise(3000, 9)})},
    };
    for (char literal : {'A', 'F'}) {
        for (const TCase& c : cases) {
            const std::string path = put("data.bin", c.bytes);
            int saved = -1;
            const char result = compress(path, literal, &saved, true);
            // Both letters mean that a file was written here. Some inputs do not shrink, and the
            // round trip must hold for them as well.
            ASSERT_TRUE(result == 'Y' || result == '>') << c.what << " " << literal;
            EXPECT_FALSE(exists(path)) << "erased once its compressed file is in place: " << c.what;
            const TBytes compressed = read_bytes(dir / "data_bin.zvc");
            // Both sizes are converted to int before the subtraction, since the saving is negative
            // when the compressed file is the larger one.
            EXPECT_EQ(saved, static_cast<int>(c.bytes.size()) - static_cast<int>(compressed.size()));
            ASSERT_TRUE(expand(dir / "data_bin.zvc")) << c.what << " " << literal;
            EXPECT_EQ(read_bytes(path), c.bytes) << c.what << " " << literal;
            // Expanding leaves the compressed file in place, and no temporary file remains beside
            // the two. Both are removed before the next case, so that no question about replacing
            // a file comes up.
            EXPECT_EQ(files(), (std::vector<std::string>{"data.bin", "data_bin.zvc"})) << c.what;
            (void)std::remove(path.c_str());
            (void)std::remove((dir / "data_bin.zvc").c_str());
        }
    }
    EXPECT_EQ(boxes(), 0u);
}

TEST_F(CompressFileTest, NotSmallerIsStillWrittenAndReadable) {
    // Runs of method 'A' cost a byte per 15: a little repetition in much noise saves less.
    const TBytes bytes = concat({noise(1000, 5), bytes_of("abcdefghijabcdefghijabcdefghijabcdefghij")});
    // As literal runs, 1000 bytes of noise need 67 head bytes, since 1000 / 15 rounds up to 67.
    // That is more than the 40 repeated bytes could save.
    const std::string path = put("n.bin", bytes);
    int saved = 99;
    ASSERT_EQ(compress(path, 'A', &saved), '>');
    EXPECT_LE(saved, 0);
    // The source was kept, as erase was not asked for. It is removed here so that the bytes read
    // below must come from the expansion.
    std::remove(path.c_str());
    ASSERT_TRUE(expand(dir / "n_bin.zvc"));
    EXPECT_EQ(read_bytes(path), bytes);
}

TEST_F(CompressFileTest, TheSmallestFilesExpand) {
    // A header and an empty index: nothing to expand.
    put("e_bin.zvc", TBytes{1, 'A', 'B', 'F', 1});
    // The last byte, 1, ends the index where a pattern length would otherwise stand. No tokens
    // follow, and an empty output file is still created.
    ASSERT_TRUE(expand(dir / "e_bin.zvc"));
    EXPECT_TRUE(exists(dir / "e.bin"));
    EXPECT_TRUE(read_bytes(dir / "e.bin").empty());
    // One pattern "ab" used twice, then a run.
    put("s_bin.zvc", TBytes{1, 'A', 'B', 'F', 2, 'a', 'b', 1, 1, 1, 241, 2, 'x', 'y'});
    // After the four header bytes, 2 is a pattern length, "ab" the pattern and 1 the end of the
    // index. The body is id 1 twice, then {241, 2}, a run of 0 * 256 + 2 bytes, "xy".
    ASSERT_TRUE(expand(dir / "s_bin.zvc"));
    EXPECT_EQ(read_bytes(dir / "s.bin"), bytes_of("ababxy"));
}

TEST_F(CompressFileTest, ResultsGetTheModeOfTheAccountOrOfTheFileTheyReplace) {
    // The mask is fixed for the test, so that a new file gets 0666 less 022, which is 0644,
    // whatever mask the tests were started with. It belongs to the whole process and is put back
    // below.
    const mode_t mask = ::umask(022);
    const std::string path = put("m.txt", bytes_of(make_prose(3000)));
    ASSERT_EQ(compress(path, 'F', nullptr, true), 'Y');
    ASSERT_TRUE(expand(dir / "m_txt.zvc"));
    // A mode that differs from the default shows whether replacing the file keeps its old mode or
    // creates it afresh.
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    ASSERT_EQ(compress(path, 'F'), 'Y') << "over the old compressed file";
    ASSERT_TRUE(expand(dir / "m_txt.zvc")) << "over the expanded file";
    ::umask(mask);
    struct stat st {};
    ASSERT_EQ(::stat((dir / "m_txt.zvc").c_str(), &st), 0);
    // The compressed file keeps the 0644 of the file it replaced, even though its source was
    // already 0600 at the second compression. The mode comes from the target, not from the source.
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// ---------------------------------------------------------------- nothing lost

TEST_F(CompressFileTest, NothingWrittenNothingErased) {
    struct TCase {
        const char* what;
        TBytes bytes;
        char choose;
    };
    const TCase cases[] = {
        {"empty", {}, 'A'},
        {"nothing repeats", noise(2000, 4), 'A'},
        {"a choice that writes no body", bytes_of(make_prose(3000)), 'G'},
    };
    for (const TCase& c : cases) {
        const std::string path = put("keep.bin", c.bytes);
        forget_pattern_range();
        letters('F');
        // Set after letters(), which would put it back to 'A'. For the same reason this test calls
        // compress_file directly and not through compress().
        choose_methoD = c.choose;
        int saved = -1;
        // Erasing is asked for in each case. The answer '>' with no compressed file in the folder
        // must leave the source alone, as nothing holds its contents in another form.
        EXPECT_EQ(compress_file(wide(path).Str_ptr(), '2', &saved, nullptr, true), '>') << c.what;
        EXPECT_EQ(read_bytes(path), c.bytes) << c.what;
        EXPECT_EQ(files(), std::vector<std::string>{"keep.bin"}) << c.what;
    }
}

TEST_F(CompressFileTest, MissingSource) {
    EXPECT_EQ(compress(dir / "none.bin", 'F', nullptr, true), 'E');
    EXPECT_TRUE(reported(u"does not exist."));
    EXPECT_FALSE(expand(dir / "none_bin.zvc"));
    // One box for the failed compression and one for the failed expansion: each reports its
    // missing file once.
    EXPECT_EQ(ui_->boxes.size(), 2u);
    EXPECT_TRUE(files().empty());
}

TEST_F(CompressFileTest, AnExistingResultIsReplacedOnlyWhenTheUserAgrees) {
    const TBytes source = bytes_of(make_prose(3000));
    const std::string path = put("a.txt", source);
    put("a_txt.zvc", bytes_of("old"));
    // Answers are queued ahead and used by the next question. With an empty queue the box agrees
    // to the replacement, which the later call without a queued answer relies on.
    ui_->answers.push_back(mb::IDNO);
    EXPECT_EQ(compress(path, 'F', nullptr, true), 'E');
    EXPECT_EQ(read_bytes(dir / "a_txt.zvc"), bytes_of("old"));
    // Erasing was asked for, but a refused replacement counts as a failure, so the source stays
    // along with the old compressed file.
    EXPECT_EQ(read_bytes(path), source);
    EXPECT_TRUE(reported(u"already exists.\n\nDo you want to over-write it?"));

    EXPECT_EQ(compress(path, 'F'), 'Y') << "answered yes";
    ui_->answers.push_back(mb::IDNO);
    EXPECT_FALSE(expand(dir / "a_txt.zvc"));
    EXPECT_EQ(read_bytes(path), source);
    EXPECT_EQ(files(), (std::vector<std::string>{"a.txt", "a_txt.zvc"}));
}

TEST_F(CompressFileTest, AFullDiskKeepsTheSourceAndLeavesNoFile) {
    const TBytes source = bytes_of(make_prose(40000));
    const std::string path = put("big.txt", source);
    {
        // The fault lasts for this inner block, so the checks below it read the folder as usual.
        // 3000 bytes are accepted first, so the failure comes in the middle of writing and not at
        // the opening of the file.
        plat::os::TFailingFiles faults;
        faults.disk_full_after(3000);
        EXPECT_EQ(compress(path, 'F', nullptr, true), 'E');
    }
    EXPECT_EQ(read_bytes(path), source);
    EXPECT_EQ(files(), std::vector<std::string>{"big.txt"});
    EXPECT_GT(boxes(), 0u) << "the user is told";

    // Expanding over the file it came from, which the user agreed to replace.
    ASSERT_EQ(compress(path, 'F'), 'Y');
    // Kept for comparison: a failed expansion must change neither its input nor the file it was
    // going to replace.
    const TBytes compressed = read_bytes(dir / "big_txt.zvc");
    ui_->boxes.clear();
    ui_->answers.push_back(mb::IDYES);
    {
        plat::os::TFailingFiles faults;
        faults.disk_full_after(3000);
        EXPECT_FALSE(expand(dir / "big_txt.zvc"));
    }
    // The first box is the question whether to replace big.txt and the next one reports the
    // failure, hence more than one.
    EXPECT_GT(boxes(), 1u) << "asked, then told";
    EXPECT_EQ(read_bytes(path), source);
    EXPECT_EQ(read_bytes(dir / "big_txt.zvc"), compressed);
    EXPECT_EQ(files(), (std::vector<std::string>{"big.txt", "big_txt.zvc"}));
}

// A compressed file whose folder the disk did not confirm is not told as done, and its source
// stays; on a disk without a folder flush it is done as anywhere.
TEST_F(CompressFileTest, AResultTheDiskDidNotConfirmKeepsTheSourceAndSaysWhy) {
    const TBytes source = bytes_of(make_prose(20000));
    // EINVAL stands for a disk that cannot flush a folder and counts as success. EIO is a real
    // failure to save, so the result is 'E' and the source must survive although erasing was asked
    // for.
    for (const int err : {EINVAL, EIO}) {
        const std::string path = put("notes.txt", source);
        // The first round leaves its compressed file behind. Without this removal the second round
        // would start with a question about replacing it.
        std::filesystem::remove(dir / "notes_txt.zvc");
        ui_->boxes.clear();
        char done = 0;
        {
            plat::os::TFailingFiles disk;
            disk.answer_as(plat::os::TDiskAnswers{err, false, false, 0});
            done = compress(path, 'F', nullptr, true);
        }
        if (err == EIO) {
            EXPECT_EQ(done, 'E');
            EXPECT_EQ(read_bytes(path), source) << "the source went";
            EXPECT_TRUE(reported(u"The disk did not confirm that it saved the file")) << err;
            EXPECT_TRUE(reported(u"Input/output error")) << err;
        } else {
            EXPECT_EQ(done, 'Y');
            EXPECT_TRUE(std::filesystem::exists(dir / "notes_txt.zvc"));
        }
    }
}

// A compressed file stands in for its source only when it expands under the source's name.
TEST_F(CompressFileTest, ASourceIsErasedOnlyWhenItsNameComesBack) {
    const TBytes source = bytes_of(make_prose(3000));
    struct TCase {
        const char* name;
        const char* compressed;
        bool erased;
    };
    // Expanding by name turns the last underscore back into the dot: "a_b_txt" gives "a_b.txt",
    // but "my_file" gives "my.file", which is not the source's name. In the kept cases compression
    // still succeeds with 'Y'; just the erasing is left out, and a box says so.
    const TCase cases[] = {
        {"a_b.txt", "a_b_txt.zvc", true},
        {"notes", "notes.zvc", false},                 // no extension: not expanded by name at all
        {"my_file", "my_file.zvc", false},             // would come back as "my.file"
        {"long.markdown", "long_markdown.zvc", false}, // an extension of more than four letters
    };
    for (const TCase& c : cases) {
        ui_->boxes.clear();
        const std::string path = put(c.name, source);
        EXPECT_EQ(compress(path, 'F', nullptr, true), 'Y') << c.name;
        EXPECT_EQ(exists(path), !c.erased) << c.name;
        EXPECT_EQ(read_bytes(path).empty(), c.erased) << c.name;
        EXPECT_EQ(reported(u"is kept: its compressed file would not expand to this name."), !c.erased) << c.name;
        EXPECT_TRUE(exists(dir / c.compressed)) << c.name;
        (void)std::remove(path.c_str());
        (void)std::remove((dir / c.compressed).c_str());
    }
}

// A compressed file with one pattern "%~" (no folder name holds those characters, so a box
// that shows them shows the pattern); each case is a body or a whole damaged file.
TEST_F(CompressFileTest, DamagedFilesAreRefusedAndReplaceNothing) {
    // Eight bytes, at positions 0 to 7: the type, three method letters, the length 2, the pattern
    // "%~" and the 1 that ends the index. The first body token is therefore at position 8, and a
    // bad token after one good id at position 9, as the expected messages say.
    const TBytes head{1, 'A', 'B', 'F', 2, '%', '~', 1};
    struct TCase {
        const char* what;
        TBytes file;
        // Null where the damage lies in the header or the index, before any token is read. The
        // general message is still required for those cases.
        const char16_t* detail; // the developer's test box, where the token can be named
    };
    const TCase cases[] = {
        {"an id past the index", concat({head, {1, 2}}),
         u"Invalid id in compressed file: 2\nsize=1 pos=9 infreq_len=0"},
        {"id 0", concat({head, {1, 0}}), u"Invalid id in compressed file: 0\nsize=1 pos=9"},
        {"a run of 0 bytes", concat({head, {241, 0}}), u"Invalid id in compressed file: 0\nsize=1 pos=8"},
        {"cut inside a two-byte token", concat({head, {1, 241}}), u"Compressed file ends inside a token: pos=9"},
        {"cut inside a run", concat({head, {241, 5, 'x', 'y'}}), u"Compressed file ends inside a token: pos=8"},
        {"an unknown literal method", TBytes{1, 'A', 'B', 'Q', 2, '%', '~', 1, 1}, nullptr},
        {"a pattern longer than 30", TBytes{1, 'A', 'B', 'F', 31, '%', 1}, nullptr},
        {"an index without its end", TBytes{1, 'A', 'B', 'F', 2, '%', '~', 2, 'c'}, nullptr},
        {"a cut header", TBytes{1, 'A'}, nullptr},
        {"an empty file", TBytes{}, nullptr},
    };
    set_test_mode(true);
    for (const TCase& c : cases) {
        ui_->boxes.clear();
        // An old output file is put there for each case, so the test shows that the damage is
        // found before the old file is replaced, and not just that no new file appears.
        put("t.bin", bytes_of("old"));
        put("t_bin.zvc", c.file);
        EXPECT_FALSE(expand(dir / "t_bin.zvc")) << c.what;
        EXPECT_EQ(read_bytes(dir / "t.bin"), bytes_of("old")) << c.what;
        EXPECT_EQ(files(), (std::vector<std::string>{"t.bin", "t_bin.zvc"})) << c.what;
        EXPECT_TRUE(reported(u"is damaged or is not a compressed file.")) << c.what;
        if (c.detail) {
            EXPECT_TRUE(reported(c.detail)) << c.what;
        }
        for (const auto& box : ui_->boxes)
            EXPECT_EQ(box.text.find(u"%~"), std::u16string::npos) << "no pattern bytes shown: " << c.what;
    }
}

TEST_F(CompressFileTest, ACutCompressedFileReplacesNothing) {
    // The file ends in a long literal run of noise; the cut lands inside it. (The form has
    // no end mark: a cut between two tokens cannot be told from a shorter file.)
    const TBytes source = concat({bytes_of(make_prose(3000)), noise(5000, 2)});
    const std::string path = put("c.bin", source);
    // Erasing the source frees the name "c.bin", so if the failed expansion left partial output,
    // it would show up in the folder list below.
    ASSERT_EQ(compress(path, 'F', nullptr, true), 'Y');
    TBytes compressed = read_bytes(dir / "c_bin.zvc");
    // Ten bytes are fewer than the last piece of the noise run holds, so that run's head promises
    // more bytes than the file still has. This is how the reader can notice the cut.
    compressed.resize(compressed.size() - 10);
    put("c_bin.zvc", compressed);
    EXPECT_FALSE(expand(dir / "c_bin.zvc"));
    EXPECT_TRUE(reported(u"is damaged or is not a compressed file."));
    EXPECT_EQ(files(), std::vector<std::string>{"c_bin.zvc"}) << "no partial output";
}

// ---------------------------------------------------------------- comparison

TEST_F(CompressFileTest, ExpandingWithAComparisonFile) {
    const TBytes source = bytes_of(make_prose(20000));
    const std::string path = put("x.txt", source);
    ASSERT_EQ(compress(path, 'F'), 'Y');
    std::remove(path.c_str());

    // A comparison file that cannot be opened fails, and nothing is written.
    EXPECT_FALSE(expand(dir / "x_txt.zvc", dir / "missing.txt"));
    EXPECT_TRUE(reported(u"missing.txt\ndoes not exist."));
    EXPECT_EQ(files(), std::vector<std::string>{"x_txt.zvc"});

    set_test_mode(true);
    TBytes changed = source;
    // Flipping one bit changes exactly one byte, so the report must count "1 of". The output is
    // withheld on a difference, which the check for x.txt confirms.
    changed[12345] ^= 0x20;
    put("changed.txt", changed);
    EXPECT_FALSE(expand(dir / "x_txt.zvc", dir / "changed.txt"));
    EXPECT_TRUE(reported(u"Difference from file:"));
    EXPECT_TRUE(cmp_msG.Contains(u"1 of "));
    EXPECT_FALSE(exists(dir / "x.txt"));

    // All bytes of the source agree here and the comparison file goes on for four more. Comparing
    // just up to the end of the output would miss this.
    TBytes longer = concat({source, bytes_of("more")});
    put("longer.txt", longer);
    EXPECT_FALSE(expand(dir / "x_txt.zvc", dir / "longer.txt"));
    EXPECT_TRUE(reported(u"is longer"));
    for (const auto& box : ui_->boxes)
        EXPECT_EQ(box.text.find(u"river"), std::u16string::npos) << "the report shows no text of the file";

    put("same.txt", source);
    ui_->boxes.clear();
    // With an equal file the output is written under its own name, beside the comparison file, and
    // no box appears.
    EXPECT_TRUE(expand(dir / "x_txt.zvc", dir / "same.txt"));
    EXPECT_EQ(read_bytes(dir / "x.txt"), source);
    EXPECT_LT(cmp_msG.Length(), 701);
    EXPECT_EQ(boxes(), 0u);
}

TEST_F(CompressFileTest, FileComparisons) {
    put("a", bytes_of("abcdef"));
    put("same", bytes_of("abcdef"));
    put("longer", bytes_of("abcdefg"));
    put("other", bytes_of("abcxef"));
    struct TCase {
        std::string a;
        std::string b;
        char result;
        const char16_t* report;
    };
    // The letter tells which side is longer, '1' or '2', when one file is the start of the other.
    // 'D' is a differing byte, 'S' a match and 'X' a missing file on either side. Positions count
    // from 0: "abcdef" and "abcxef" differ at 3.
    const TCase cases[] = {
        {dir / "a", dir / "same", 'S', u"\nmatches: "},         {dir / "longer", dir / "a", '1', u" is 7 bytes and\n"},
        {dir / "a", dir / "longer", '2', u" is 6 bytes and\n"}, {dir / "a", dir / "other", 'D', u"@ pos 3:\n"},
        {dir / "nope", dir / "a", 'X', u" does not exist\n"},   {dir / "a", dir / "nope", 'X', u" does not exist\n"},
    };
    set_test_mode(true);
    for (const TCase& c : cases) {
        ui_->boxes.clear();
        // Each pair is compared twice. Without a note the result letter is the whole answer; with
        // a note the same letter comes back and exactly one box reports it.
        EXPECT_EQ(file_cmp(wide(c.a).Str_ptr(), wide(c.b).Str_ptr(), nullptr), c.result) << c.a << " " << c.b;
        EXPECT_EQ(boxes(), 0u) << "no note, no box";
        EXPECT_EQ(file_cmp(wide(c.a).Str_ptr(), wide(c.b).Str_ptr(), "note"), c.result);
        ASSERT_EQ(boxes(), 1u);
        EXPECT_NE(ui_->boxes[0].text.find(c.report), std::u16string::npos) << to_utf8(ui_->boxes[0].text);
        EXPECT_EQ(ui_->boxes[0].text.find(u"abc"), std::u16string::npos) << "names positions, never bytes";
    }
    // "Buffer" is the engine's memory block.
    for (int k = 0; k < 6; ++k)
        file_blocK[k] = static_cast<unsigned char>("abcdef"[k]);
    // The block's length comes from this global and not from a terminator. At 6 it matches the
    // file "same"; at 5 the bytes still agree but the file is one byte longer, so the answer is
    // '2'.
    block_leN = 6;
    EXPECT_EQ(file_cmp(u"Buffer", wide(dir / "same").Str_ptr(), nullptr), 'S');
    block_leN = 5;
    EXPECT_EQ(file_cmp(u"Buffer", wide(dir / "same").Str_ptr(), nullptr), '2');
}

} // namespace
