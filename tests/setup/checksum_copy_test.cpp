// The installer's checked copy: the package checksum against frozen vectors, the codes,
// the damage report, and a destination that only ever holds its old or its checked content.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "foundation/diag/reseller.h"
#include "platform/os/file_faults.h"
#include "setup/copy/checksum_copy.h"
#include "tests/setup/setup_fixture.h"

namespace {

// One line of checksums.txt: a file name below the setup data folder and the checksum it must
// give.
struct TVector {
    std::string file;
    int checksum;
};

// Blank lines and lines starting with # are skipped; the others hold a name and a hexadecimal
// number. A table that cannot be opened gives an empty list, which the count check in the first
// test catches.
std::vector<TVector> vectors() {
    std::vector<TVector> out;
    std::ifstream in(std::string(ZELVANE_TEST_DATA) + "/setup/checksums.txt");
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        TVector v;
        std::string hex;
        fields >> v.file >> hex;
        v.checksum = std::stoi(hex, nullptr, 16);
        out.push_back(v);
    }
    return out;
}

std::string vector_path(const std::string& file) { return std::string(ZELVANE_TEST_DATA) + "/setup/" + file; }

// The progress function has no object to keep its state in, so the count and the stop switch live
// here, and SetUp resets them before each test.
int progress_calls = 0;
bool stop_copy = false;
bool count_progress(int32_t) {
    ++progress_calls;
    return !stop_copy;
}

} // namespace

class ChecksumCopy : public SetupTest {
protected:
    void SetUp() override {
        SetupTest::SetUp();
        progress_calls = 0;
        stop_copy = false;
    }
    // code goes both ways. It brings the expected checksum, COPY_MEASURE or COPY_UNCHECKED, and
    // comes back with the measured sum after COPY_MEASURE or as COPY_DAMAGED when the sums differ.
    bool copy(const std::string& to, const std::string& from, int& code, TCopyProgress progress = nullptr) {
        return copy_file(widen(to).c_str(), widen(from).c_str(), code, progress);
    }
    // Nothing but the named files in the work folder (no temporary copy left).
    void only(std::vector<std::string> names) {
        std::vector<std::string> found;
        for (const auto& e : std::filesystem::directory_iterator(dir_))
            if (e.path().filename() != "Debug.txt" && e.path().filename() != "scratch")
                found.push_back(e.path().filename().string());
        // The order of a directory listing is unspecified, so both lists are sorted before they
        // are compared.
        std::sort(found.begin(), found.end());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(found, names);
    }
};

TEST_F(ChecksumCopy, FrozenVectorsByFileAndByCopy) {
    const auto table = vectors();
    ASSERT_EQ(table.size(), 5u);
    for (const TVector& v : table) {
        int sum = -1;
        EXPECT_TRUE(file_checksum(widen(vector_path(v.file)).c_str(), sum)) << v.file;
        EXPECT_EQ(sum, v.checksum) << v.file;
        // The first copy measures the sum; the second is given the expected sum and must accept
        // it.
        int code = COPY_MEASURE;
        ASSERT_TRUE(copy(path("out.bin"), vector_path(v.file), code)) << v.file;
        EXPECT_EQ(code, v.checksum) << v.file;
        code = v.checksum;
        EXPECT_TRUE(copy(path("out2.bin"), vector_path(v.file), code)) << v.file;
        EXPECT_EQ(code, v.checksum) << v.file;
        EXPECT_EQ(read_all(path("out2.bin")), read_all(vector_path(v.file)));
    }
    EXPECT_TRUE(quiet());
}

TEST_F(ChecksumCopy, TheRotationRunsOnAcrossPieces) {
    const std::string data = read_all(vector_path("bytes-20481.bin"));
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    TSetupChecksum whole;
    whole.add(bytes, static_cast<unsigned>(data.size()));
    TSetupChecksum pieces;
    // The pieces are 3, 7, 15, 31 bytes and so on, so the cuts fall at uneven places. For 20481
    // bytes the twelfth piece ends at 16368, and the last is cut from 16383 to the 4113 left.
    for (unsigned at = 0, n = 3; at < data.size(); at += n, n = n * 2 + 1)
        pieces.add(bytes + at, std::min<unsigned>(n, static_cast<unsigned>(data.size()) - at));
    EXPECT_EQ(pieces.value(), whole.value());
}

TEST_F(ChecksumCopy, AWrongChecksumInstallsNothing) {
    reseller_NAME = u"Quenor Ltd";
    reseller_TEL = u"555-0100";
    reseller_WWW = u"quenor.example";
    const std::string src = vector_path("abc.bin");
    // The first round has no destination and must not create one; the second has one and must keep
    // its bytes.
    for (const bool existing : {false, true}) {
        if (existing)
            write_bytes(path("dest.bin"), "old bytes");
        int code = 0x1234;
        EXPECT_FALSE(copy(path("dest.bin"), src, code));
        EXPECT_EQ(code, COPY_DAMAGED);
        EXPECT_TRUE(reported(u"File: " + widen(src) +
                             u"\nhas been damaged\n\nObtain another copy of this file:\nby downloading it from:  "
                             u"quenor.example\nor by calling Quenor Ltd at:\n    555-0100"));
        if (existing) {
            EXPECT_EQ(read_all(path("dest.bin")), "old bytes");
            only({"dest.bin"});
        } else {
            only({});
        }
    }
    // These globals outlive the test and are cleared for the next. The checks above are EXPECTs,
    // which do not return early, so this line is reached even when one fails.
    reseller_NAME = reseller_TEL = reseller_WWW = u"";
}

TEST_F(ChecksumCopy, SameFileMissingSourceAndFolder) {
    write_bytes(path("a.bin"), "data");
    ASSERT_EQ(::link(path("a.bin").c_str(), path("hard.bin").c_str()), 0);
    // One name is a hard link and the other spells the same path with an extra dot, so comparing
    // path texts would not show that source and destination are one file.
    for (const std::string& other : {path("hard.bin"), (dir_ / "." / "a.bin").string()}) {
        int code = 0x1234; // would not match: the file is not copied at all
        EXPECT_TRUE(copy(other, path("a.bin"), code)) << other;
        EXPECT_EQ(code, 0x1234);
    }
    EXPECT_TRUE(quiet());
    for (const std::string& src : {path("absent.bin"), path("scratch")}) {
        int code = COPY_UNCHECKED;
        EXPECT_FALSE(copy(path("d.bin"), src, code));
        EXPECT_TRUE(reported(u"Missing or cannot open:\n   " + widen(src))) << src;
    }
    only({"a.bin", "hard.bin"});
}

TEST_F(ChecksumCopy, InjectedFailuresLeaveTheOldDestination) {
    const std::string src = vector_path("bytes-20481.bin");
    write_bytes(path("dest.bin"), "old bytes");
    struct TCase {
        const char* what;
        void (*arm)(plat::os::TFailingFiles&);
        std::u16string report;
    };
    // A limit of 5000 bytes falls inside the 20481 of the source, so the disk fills after part of
    // the copy is written.
    const std::vector<TCase> cases = {
        {"full disk", [](plat::os::TFailingFiles& f) { f.disk_full_after(5000); }, u"Cannot write to file: "},
        {"create refused", [](plat::os::TFailingFiles& f) { f.fail_next_open(13, 1, "dest.bin"); },
         u"Cannot create file: "},
        {"source unreadable", [](plat::os::TFailingFiles& f) { f.fail_next_open(5, 1, "bytes-20481"); },
         u"Missing or cannot open:\n   "},
    };
    for (const TCase& c : cases) {
        plat::os::TFailingFiles faults;
        c.arm(faults);
        int code = COPY_MEASURE;
        EXPECT_FALSE(copy(path("dest.bin"), src, code)) << c.what;
        // A copy that fails in these ways leaves code as it came in; no partial sum is handed
        // back.
        EXPECT_EQ(code, COPY_MEASURE) << c.what;
        EXPECT_TRUE(reported(c.report)) << c.what;
        EXPECT_EQ(read_all(path("dest.bin")), "old bytes") << c.what;
        only({"dest.bin"});
    }
}

TEST_F(ChecksumCopy, AStopByProgressAnswersTrueAndWritesNothing) {
    write_bytes(path("dest.bin"), "old bytes");
    stop_copy = true;
    int code = COPY_MEASURE;
    EXPECT_TRUE(copy(path("dest.bin"), vector_path("bytes-20481.bin"), code, count_progress));
    // The first call already answers false, and no second one follows. Since a stopped copy also
    // answers true, only the unchanged code shows the caller that nothing was installed.
    EXPECT_EQ(progress_calls, 1);
    EXPECT_EQ(code, COPY_MEASURE);
    EXPECT_EQ(read_all(path("dest.bin")), "old bytes");
    only({"dest.bin"});
    EXPECT_TRUE(quiet());
}

TEST_F(ChecksumCopy, ACopyKeepsTimesAndRunsWhenItsSourceRuns) {
    make_program(path("prog"));
    write_bytes(path("data.bin"), "plain");
    ::chmod(path("data.bin").c_str(), 0644);
    // utimensat takes the access time first and the modification time second. The 700 nanoseconds
    // show whether the copy keeps more than whole seconds.
    const struct timespec times[2] = {{1200000000, 0}, {1300000000, 700}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path("prog").c_str(), times, 0), 0);
    struct TCase {
        const char* src;
        unsigned mode;
    };
    // The copy is for its owner alone: data.bin has mode 0644 but its copy gets 0600, and a
    // program gets 0700.
    for (const TCase c : {TCase{"prog", 0700u}, TCase{"data.bin", 0600u}}) {
        for (const int start : {COPY_UNCHECKED, COPY_MEASURE}) {
            int code = start;
            const std::string to = path(std::string("copy-") + c.src);
            ASSERT_TRUE(copy(to, path(c.src), code, count_progress));
            EXPECT_EQ(mode_of(to), c.mode) << c.src;
            // Removing the copy makes the next round create it again, so its mode cannot be left
            // over from this one.
            std::filesystem::remove(to);
        }
    }
    int code = COPY_UNCHECKED;
    ASSERT_TRUE(copy(path("run-me"), path("prog"), code));
    struct stat st {};
    ASSERT_EQ(::stat(path("run-me").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1300000000);
    EXPECT_EQ(st.st_mtim.tv_nsec, 700);
    // The exit code sits above the low eight bits of what system returns; 7 shows that the copied
    // program really ran.
    EXPECT_EQ(std::system(path("run-me").c_str()) >> 8, 7);
    EXPECT_TRUE(quiet());
}

TEST_F(ChecksumCopy, OnlyACheckedCopyLetsTheWindowRunPerBlock) {
    // Three blocks: one slice per block always, one more per block while checking.
    const std::string src = vector_path("bytes-20481.bin");
    struct TCase {
        int code;
        int slices;
    };
    // 0x00D8 has to be the true sum of this file, since the copy is asserted to succeed with it.
    for (const TCase c : {TCase{COPY_UNCHECKED, 3}, TCase{COPY_MEASURE, 6}, TCase{0x00D8, 6}}) {
        ui_->slices = 0;
        int code = c.code;
        ASSERT_TRUE(copy(path("out.bin"), src, code, count_progress));
        EXPECT_EQ(ui_->slices, c.slices) << c.code;
    }
    // slices is reset for each case but progress_calls is not: three copies of three blocks make
    // 9, so progress is called once per block whether or not the copy is checked.
    EXPECT_EQ(progress_calls, 9);
}
