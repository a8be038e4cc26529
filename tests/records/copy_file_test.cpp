// Copying one file safely: the same-file test, the block copy with its progress calls, the
// carried times, and a failure injected at every step leaving the destination intact.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/os/file_faults.h"
#include "records/copy/file_copy.h"
#include "tests/records/records_fixture.h"

namespace {

// Runs copy_file on real files in the fixture's folder and checks its answer, the messages shown
// and the files left behind. The two globals here belong to note_progress, a plain function
// without an object of its own: it records the size of each block and can ask for a stop, so SetUp
// resets both before a test begins. Failures are injected through a TFailingFiles that lives only
// around the copy call.
std::vector<int32_t> progress_calls;
bool stop_after_first = false;

bool note_progress(int32_t bytes) {
    progress_calls.push_back(bytes);
    return !stop_after_first;
}

std::string pattern(size_t n) {
    std::string s(n, '\0');
    // The letters repeat every 26 bytes (a, h, o, v, c, ...), and 10240 is not a multiple of 26,
    // so blocks that were swapped, lost or written twice change the text.
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>('a' + i * 7 % 26);
    return s;
}

} // namespace

class FileCopy : public RecordTest {
protected:
    void SetUp() override {
        RecordTest::SetUp();
        progress_calls.clear();
        stop_after_first = false;
    }
    void put(const std::string& name, const std::string& content) {
        write_bytes(path(name), std::vector<uint8_t>(content.begin(), content.end()));
    }
    std::string get(const std::string& name) {
        auto b = read_bytes(path(name));
        return std::string(b.begin(), b.end());
    }
    bool copy(const std::string& to, const std::string& from, TCopyProgress progress = nullptr) {
        return copy_file(wpath(to).c_str(), wpath(from).c_str(), progress);
    }
};

TEST_F(FileCopy, CopiesInBlocksAndCarriesTheSourcesTimes) {
    const std::string content = pattern(25000);
    put("src.bin", content);
    // Both times lie in the past and differ, so a copy that swapped them or kept its own creation
    // time would show; the 500 nanoseconds check that the part below a second is carried as well.
    const struct timespec times[2] = {{1200000000, 0}, {1300000000, 500}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path("src.bin").c_str(), times, 0), 0);

    ASSERT_TRUE(copy("dest.bin", "src.bin", note_progress));
    struct stat st {};
    // The times are read before get() opens the copy, since reading a file may move its access
    // time.
    ASSERT_EQ(::stat(path("dest.bin").c_str(), &st), 0);
    EXPECT_EQ(st.st_atim.tv_sec, 1200000000);
    EXPECT_EQ(st.st_mtim.tv_sec, 1300000000);
    EXPECT_EQ(st.st_mtim.tv_nsec, 500);
    EXPECT_EQ(get("dest.bin"), content);
    // 25000 bytes in blocks of 10240 leave 25000 - 20480 = 4520 for the last call.
    EXPECT_EQ(progress_calls, (std::vector<int32_t>{10240, 10240, 4520}));
    EXPECT_EQ(ui_->slices, 3);
    EXPECT_TRUE(quiet());

    // An existing file is replaced whole, and nothing is left beside it.
    put("src.bin", "short");
    ASSERT_TRUE(copy("dest.bin", "src.bin"));
    EXPECT_EQ(get("dest.bin"), "short");
    EXPECT_EQ(folder_names(), (std::vector<std::string>{"dest.bin", "src.bin"}));
}

TEST_F(FileCopy, TheSameFileByAnotherNameIsLeftAlone) {
    put("a.phf", "data");
    ASSERT_EQ(::link(path("a.phf").c_str(), path("hard.phf").c_str()), 0);
    ASSERT_EQ(::symlink(path("a.phf").c_str(), path("soft.phf").c_str()), 0);
    struct stat before {};
    ASSERT_EQ(::stat(path("a.phf").c_str(), &before), 0);
    // The three names lead to one inode: the file itself, a hard link and a symbolic link. The
    // copy answers true without replacing anything, because putting a new file in the place of a
    // link would cut it off from a.phf.
    for (const char* other : {"a.phf", "hard.phf", "soft.phf"})
        EXPECT_TRUE(copy(other, "a.phf")) << other;
    struct stat after {};
    ASSERT_EQ(::stat(path("a.phf").c_str(), &after), 0);
    // A copy put in place by a rename would have a new inode even with equal content, so the
    // number shows what get() cannot.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(get("a.phf"), "data");

    // Names that differ only in case are two files here.
    ASSERT_TRUE(copy("A.PHF", "a.phf"));
    EXPECT_EQ(get("A.PHF"), "data");
    EXPECT_TRUE(quiet());
}

TEST_F(FileCopy, AReadOnlyDestinationIsNotReplaced) {
    put("src.bin", "new content");
    put("dest.bin", "old content");
    // A POSIX rename needs write permission on the folder, not on the file it replaces, so the
    // read-only mode protects dest.bin only if the copy looks at it itself.
    ASSERT_EQ(::chmod(path("dest.bin").c_str(), 0444), 0);
    EXPECT_FALSE(copy("dest.bin", "src.bin"));
    EXPECT_TRUE(reported(u"Cannot delete the file:\n   " + wpath("dest.bin") + u"\n   in function copy_file()"));
    EXPECT_EQ(get("dest.bin"), "old content");
    EXPECT_EQ(folder_names(), (std::vector<std::string>{"dest.bin", "src.bin"}));
}

TEST_F(FileCopy, AMissingSourceIsReported) {
    put("dest.bin", "old");
    EXPECT_FALSE(copy("dest.bin", "absent.bin"));
    EXPECT_TRUE(reported(u"Missing or cannot open:\n   " + wpath("absent.bin")));
    EXPECT_EQ(get("dest.bin"), "old");
}

TEST_F(FileCopy, ACopyStoppedByItsProgressWritesNothingAndAnswersTrue) {
    put("src.bin", pattern(30000));
    stop_after_first = true;
    // A stop is the caller's wish and no error: the answer is true, so true alone does not prove
    // that new.bin exists.
    EXPECT_TRUE(copy("new.bin", "src.bin", note_progress));
    EXPECT_EQ(progress_calls.size(), 1u);
    put("old.bin", "old");
    EXPECT_TRUE(copy("old.bin", "src.bin", note_progress));
    EXPECT_EQ(get("old.bin"), "old");
    EXPECT_EQ(folder_names(), (std::vector<std::string>{"old.bin", "src.bin"}));
    EXPECT_TRUE(quiet());
}

TEST_F(FileCopy, AnEmptyDestinationOnlyReadsTheSourceThrough) {
    put("src.bin", pattern(12000));
    // Without a destination the copy is a pure read: the blocks still reach the progress function,
    // 10240 and then 12000 - 10240 = 1760.
    EXPECT_TRUE(copy_file(u"", wpath("src.bin").c_str(), note_progress));
    EXPECT_EQ(progress_calls, (std::vector<int32_t>{10240, 1760}));
    EXPECT_EQ(folder_names(), (std::vector<std::string>{"src.bin"}));
}

TEST_F(FileCopy, AFailureAtEveryStepLeavesTheDestinationIntact) {
    const std::string content = pattern(25000);
    // The rows follow the copy's own order: open, create, write, flush, rename. arm can be a plain
    // function pointer because the lambdas capture nothing.
    struct TCase {
        const char* step;
        void (*arm)(plat::os::TFailingFiles&);
        std::u16string existing_text; // when the destination exists
        std::u16string new_text;      // when it does not
        std::u16string reason;        // the system's, on a line below the copy's own words
    } cases[] = {
        {"open the source", [](plat::os::TFailingFiles& f) { f.fail_next_open(32, 1, "src.bin"); },
         u"Missing or cannot open:", u"Missing or cannot open:", u""},
        {"create the copy", [](plat::os::TFailingFiles& f) { f.fail_next_open(5, 1, ".tmp"); }, u"Cannot create file: ",
         u"Cannot create file: ", u": Permission denied"},
        {"write a block", [](plat::os::TFailingFiles& f) { f.disk_full_after(12000, ".tmp"); },
         u"Cannot write to file: ", u"Cannot write to file: ", u": No space left on device"},
        {"flush to disk", [](plat::os::TFailingFiles& f) { f.fail_next_sync(5); }, u"Cannot write to file: ",
         u"Cannot write to file: ", u": Permission denied"},
        {"take the place", [](plat::os::TFailingFiles& f) { f.fail_next_rename(5); },
         u"Cannot delete the file:\n   " + wpath("dest.bin") + u"\n   in function copy_file()",
         u"Cannot write to file: ", u": Permission denied"},
    };
    put("src.bin", content);
    for (const TCase& c : cases) {
        for (bool existing : {true, false}) {
            std::filesystem::remove(path("dest.bin"));
            if (existing)
                put("dest.bin", "old content");
            forget();
            {
                // The faults must be gone before the checks below open files themselves, hence the
                // inner block.
                plat::os::TFailingFiles faults;
                c.arm(faults);
                EXPECT_FALSE(copy("dest.bin", "src.bin")) << c.step;
            }
            // Taken by value before reported() is asked; the test on empty() is needed because
            // back() on an empty vector is undefined.
            const std::u16string text = ui_->boxes.empty() ? u"" : ui_->boxes.back().text;
            EXPECT_TRUE(reported(existing ? c.existing_text : c.new_text)) << c.step << " existing=" << existing;
            // A copy that could not take the old one's place says so in words of its own.
            if (!(existing && c.existing_text != c.new_text)) {
                EXPECT_TRUE(text.ends_with(c.reason)) << c.step << ": " << to_utf8(text);
            }
            if (existing) {
                EXPECT_EQ(get("dest.bin"), "old content") << c.step;
            }
            // The expected list has no .tmp name: the half-made copy must be removed whichever
            // step failed.
            const std::vector<std::string> left =
                existing ? std::vector<std::string>{"dest.bin", "src.bin"} : std::vector<std::string>{"src.bin"};
            EXPECT_EQ(folder_names(), left) << c.step << " existing=" << existing;
        }
    }
}

// A copy in place whose folder the disk did not confirm is not told as made (so a move keeps
// its original); on a disk without a folder flush it is a copy like any.
TEST_F(FileCopy, ACopyTheDiskDidNotConfirmIsToldWithItsReason) {
    put("src.bin", pattern(5000));
    for (const int err : {EINVAL, EIO}) {
        std::filesystem::remove(path("dest.bin"));
        forget();
        bool copied = false;
        {
            plat::os::TFailingFiles disk;
            disk.answer_as(plat::os::TDiskAnswers{err, false, false, 0});
            copied = copy("dest.bin", "src.bin");
        }
        EXPECT_EQ(copied, err != EIO) << err;
        // Checked for both codes: the folder is flushed after the copy took its place, so even the
        // copy that is answered with false is there complete.
        EXPECT_EQ(get("dest.bin"), pattern(5000));
        if (err == EIO) {
            ASSERT_EQ(ui_->boxes.size(), 1u);
            const std::u16string& told = ui_->boxes.back().text;
            EXPECT_NE(told.find(u"but the disk did not confirm that it is saved"), std::u16string::npos)
                << to_utf8(told);
            EXPECT_TRUE(told.ends_with(u" to disk: Input/output error")) << to_utf8(told);
        }
    }
}

namespace {
// Sees every block and accepts the copy only when the bytes add up to the expected sum.
class TSumCheck : public TCopyCheck {
public:
    explicit TSumCheck(uint64_t expected) : expected_(expected) {}
    // sum_ runs on across the blocks and is never set back, so a TSumCheck serves one copy only.
    void block(const unsigned char* bytes, unsigned n) override {
        for (unsigned i = 0; i < n; ++i)
            sum_ += bytes[i];
    }
    // The text set here is what the user gets to see after a refusal; on acceptance error is left
    // untouched.
    bool accept(TString& error) override {
        if (sum_ == expected_)
            return true;
        error = u"Checksum error";
        return false;
    }

private:
    uint64_t expected_;
    uint64_t sum_ = 0;
};

uint64_t byte_sum(const std::string& s) {
    uint64_t sum = 0;
    // Unsigned, to match the bytes block() gets: with a signed char a value above 127 would lower
    // the sum.
    for (unsigned char c : s)
        sum += c;
    return sum;
}
} // namespace

TEST_F(FileCopy, ACheckedCopyTakesThePlaceOnlyWhenTheCheckAcceptsIt) {
    const std::string content = pattern(25000);
    put("src.bin", content);
    put("dest.bin", "old content");
    // One more than the true sum, so the content is copied without a fault and only the check can
    // turn it down.
    TSumCheck wrong(byte_sum(content) + 1);
    EXPECT_FALSE(copy_file(wpath("dest.bin").c_str(), wpath("src.bin").c_str(), nullptr, &wrong));
    EXPECT_TRUE(reported(u"Checksum error"));
    EXPECT_EQ(get("dest.bin"), "old content");
    EXPECT_EQ(folder_names(), (std::vector<std::string>{"dest.bin", "src.bin"}));

    TSumCheck right(byte_sum(content));
    EXPECT_TRUE(copy_file(wpath("dest.bin").c_str(), wpath("src.bin").c_str(), nullptr, &right));
    EXPECT_EQ(get("dest.bin"), content);
    EXPECT_TRUE(quiet());
}

TEST_F(FileCopy, RecordFilesAreKnownByTheirSuffix) {
    // Case does not matter, and phf without a dot passes too: the last three letters decide.
    for (const char16_t* name : {u"a.phf", u"B.PHF", u"/x/y.Phf", u"phf"})
        EXPECT_TRUE(is_phf(name)) << to_utf8(name);
    EXPECT_TRUE(quiet());
    EXPECT_FALSE(is_phf(u"notes.txt"));
    EXPECT_TRUE(reported(u"File: notes.txt is not a physical file\n   (wrong suffix)"));
    EXPECT_FALSE(is_phf(u"ph"));
    EXPECT_TRUE(reported(u"File: ph is not a physical file"));
}
