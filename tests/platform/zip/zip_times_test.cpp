// Times come back to the second: every entry carries the standard extended-timestamp field
// beside the old field's even seconds, and the packed folder's own time rides with the first
// entry; unpacking gives files, folders and the folder unpacked into their times.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/zip/zip_file.h"
#include "tests/support/work_folder.h"

namespace {

namespace fs = std::filesystem;
using plat::zip::TZipEntry;
using plat::zip::TZipFile;
using TMode = TZipFile::TMode;

std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

time_t mtime_of(const fs::path& path) {
    struct stat st {};
    lstat(path.c_str(), &st);
    return st.st_mtime;
}

void set_mtime(const fs::path& path, time_t when) {
    const timespec times[2] = {{when, 0}, {when, 0}};
    utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

size_t count_of(const std::string& haystack, const std::string& needle) {
    size_t n = 0;
    for (size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1))
        ++n;
    return n;
}

struct TStamp {
    const char* path; // below the packed folder; "" for the folder itself
    time_t mtime;
    bool folder;
};

// Odd seconds throughout (the old field would round each down), and one time before 1980,
// which the old field cannot hold at all.
const TStamp STAMPS[] = {
    {"a.txt", 1700000001, false},    {"old.txt", 315000001, false}, {"sub/b.txt", 1500000005, false},
    {"sub/empty", 1400000007, true}, {"sub", 1600000003, true},     {"", 1650000009, true},
};

class ZipTimes : public testing::Test {
protected:
    ZipTimes() : root(make_work_folder("zip-times")) {}
    ~ZipTimes() override { fs::remove_all(root); }

    // The packed folder, its times set deepest first so that none is undone.
    fs::path Source() {
        const fs::path src = root / "src";
        fs::create_directories(src / "sub" / "empty");
        std::ofstream(src / "a.txt") << std::string(3000, 'a');
        std::ofstream(src / "old.txt") << "from 1979";
        std::ofstream(src / "sub" / "b.txt") << "b";
        for (const TStamp& s : STAMPS)
            set_mtime(src / s.path, s.mtime);
        return src;
    }
    fs::path root;
};

TEST_F(ZipTimes, ArchiveCarriesEachTimeToTheSecondInTheStandardField) {
    const fs::path archive = root / "src.zip";
    ASSERT_TRUE(TZipFile::ZipDirectoryContents(archive, Source()));
    const std::string bytes = read(archive);
    // "UT", 5 bytes: flags 1 (a modification time), 1700000001 least significant byte first;
    // once in the local header, once in the central directory.
    EXPECT_EQ(count_of(bytes, std::string("UT\x05\x00\x01\x01\xF1\x53\x65", 9)), 2u);
    EXPECT_EQ(count_of(bytes, std::string("UT\x05\x00\x01\xC1\x84\xC6\x12", 9)), 2u); // 315000001
    // The folder's own time, 1650000009, once: with the first entry in the central directory.
    EXPECT_EQ(count_of(bytes, std::string("ft\x04\x00\x89\x00\x59\x62", 8)), 1u);

    TZipFile zip;
    ASSERT_TRUE(zip.Open(archive, TMode::Read));
    for (const TZipEntry& e : zip.Entries())
        for (const TStamp& s : STAMPS) {
            if (e.name == std::string(s.path) + (s.folder ? "/" : "")) {
                EXPECT_EQ(e.mtime, s.mtime) << e.name;
            }
        }
}

TEST_F(ZipTimes, UnpackingGivesFilesFoldersAndTheFolderItselfTheirTimes) {
    const fs::path archive = root / "src.zip";
    ASSERT_TRUE(TZipFile::ZipDirectoryContents(archive, Source()));
    const fs::path dest = root / "dest";
    fs::create_directory(dest);
    TZipFile zip;
    ASSERT_TRUE(zip.Open(archive, TMode::Read));
    ASSERT_TRUE(zip.ExtractAll(dest));
    for (const TStamp& s : STAMPS)
        EXPECT_EQ(mtime_of(dest / s.path), s.mtime) << (*s.path ? s.path : "the folder unpacked into");
}

// A file packed alone has no folder: only its own time goes with it, and comes back.
TEST_F(ZipTimes, SingleFileComesBackWithItsTimeToTheSecond) {
    const fs::path src = Source() / "a.txt";
    const fs::path archive = root / "a.zip";
    {
        TZipFile zip;
        ASSERT_TRUE(zip.Open(archive, TMode::Write));
        ASSERT_TRUE(zip.Add(src));
        ASSERT_TRUE(zip.Close());
    }
    EXPECT_EQ(count_of(read(archive), std::string("ft\x04\x00", 4)), 0u);
    TZipFile zip;
    ASSERT_TRUE(zip.Open(archive, TMode::Read));
    ASSERT_TRUE(zip.ExtractSoleFile(root / "out.txt"));
    EXPECT_EQ(mtime_of(root / "out.txt"), 1700000001);
}

} // namespace
