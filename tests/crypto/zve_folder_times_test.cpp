// A decrypted folder comes back with the times it had, to the second: its files, its folders
// (the empty ones too) and the folder itself, whatever the old field of the archive rounds.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "crypto/container/container.h"
#include "tests/crypto/zve_container_support.h"
#include "tests/crypto/zve_support.h"

namespace fs = std::filesystem;

namespace {

using FolderTimesTest = ZveTest;

time_t mtime_of(const std::string& path) {
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st.st_mtime;
}

struct TStamp {
    const char* path; // below the folder; "" for the folder itself
    time_t mtime;
};

// Odd seconds, set deepest first so that none is undone by the next.
const TStamp STAMPS[] = {{"/a.txt", 1700000001},    {"/sub/deep/b.bin", 1500000005},
                         {"/sub/deep", 1500000007}, {"/sub/empty", 1400000009},
                         {"/sub", 1600000003},      {"", 1650000011}};

TEST_F(FolderTimesTest, DecryptedFolderHasEveryTimeToTheSecondItselfIncluded) {
    TTempDir dir;
    const std::string top = dir / "Photos";
    fs::create_directories(top + "/sub/deep");
    fs::create_directories(top + "/sub/empty");
    write_text(top + "/a.txt", "some text");
    write_bytes(top + "/sub/deep/b.bin", noise(40000));
    for (const TStamp& s : STAMPS) {
        const timespec times[2] = {{s.mtime, 0}, {s.mtime, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, (top + s.path).c_str(), times, 0), 0);
    }
    TString path = wide(top), key(KEY), err;
    ASSERT_TRUE(encrypt(path, key, 'S', false, err)) << narrow(err);
    ASSERT_FALSE(exists(top));
    TString none, k(KEY);
    ASSERT_TRUE(decrypt_file(none, path, k, false, err, nullptr)) << narrow(err);
    ASSERT_EQ(narrow(path), top);
    for (const TStamp& s : STAMPS)
        EXPECT_EQ(mtime_of(top + s.path), s.mtime) << (*s.path ? s.path : "the folder itself");
}

} // namespace
