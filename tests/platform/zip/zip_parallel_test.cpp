// The small entries of an archive are written on every core while the next are read: what
// comes out is the same on one core and on many, and damage in any one of them fails the
// whole extraction and leaves nothing, each file made going through the discard.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/os/folder_walk.h"
#include "platform/os/worker_pool.h"
#include "platform/zip/zip_file.h"
#include "tests/support/work_folder.h"

namespace {

namespace fs = std::filesystem;
using plat::zip::TZipFile;
using testing::HasSubstr;
using TMode = TZipFile::TMode;

std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Everything below root: relative path -> content and time ("/" for a folder).
std::map<std::string, std::string> tree(const fs::path& root) {
    std::map<std::string, std::string> items;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        struct stat st {};
        ::lstat(e.path().c_str(), &st);
        items[fs::relative(e.path(), root).string()] =
            (e.is_directory() ? std::string("/") : read(e.path())) + "@" + std::to_string(st.st_mtime);
    }
    return items;
}

// Content of every kind that matters: empty, one byte, text that deflates, bytes that do not.
std::string content(int i) {
    std::string s;
    unsigned x = 2654435761u * static_cast<unsigned>(i + 1);
    const int n = (i % 7 == 0) ? 0 : (i % 5 == 0 ? 1 : 100 + (i * 389) % 30000);
    for (int k = 0; k < n; ++k) {
        x = x * 1664525u + 1013904223u;
        s += i % 2 ? static_cast<char>(x >> 24) : static_cast<char>('a' + (k / 17 + i) % 26);
    }
    return s;
}

class ZipParallel : public testing::Test {
protected:
    ZipParallel() : root(make_work_folder("zip-parallel")) {}
    ~ZipParallel() override {
        plat::os::set_worker_count(std::nullopt);
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    fs::path root;
};

TEST_F(ZipParallel, ManySmallFilesComeOutTheSameOnOneCoreAndOnMany) {
    const fs::path src = root / "src";
    for (int i = 0; i < 300; ++i) {
        const fs::path file = src / ("f" + std::to_string(i % 6)) / ("g" + std::to_string(i % 4)) / std::to_string(i);
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << content(i);
        fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::hours(i));
    }
    const fs::path archive = root / "src.zip";
    ASSERT_TRUE(TZipFile::ZipDirectoryContents(archive, src));
    for (const unsigned workers : {1u, 4u}) {
        SCOPED_TRACE(std::to_string(workers) + " workers");
        plat::os::set_worker_count(workers);
        const fs::path dest = root / ("dest" + std::to_string(workers));
        fs::create_directories(dest);
        TZipFile zip;
        ASSERT_TRUE(zip.Open(archive, TMode::Read));
        ASSERT_TRUE(zip.ExtractAll(dest));
        std::map<std::string, std::string> want = tree(src), got = tree(dest);
        // Folders get the times the archive gave them; only the files' are compared here.
        std::erase_if(want, [](const auto& item) { return item.second.front() == '/'; });
        std::erase_if(got, [](const auto& item) { return item.second.front() == '/'; });
        EXPECT_EQ(got, want);
    }
}

TEST_F(ZipParallel, DamageInOneOfManyFailsTheWholeAndLeavesNothing) {
    const fs::path archive = root / "damaged.zip";
    {
        int error = 0;
        zip_t* za = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        ASSERT_NE(za, nullptr);
        static std::vector<std::string> bodies;
        bodies.clear();
        for (int i = 0; i < 100; ++i)
            bodies.push_back("ENTRY-" + std::to_string(1000 + i) + std::string(2000, 'x'));
        for (int i = 0; i < 100; ++i) {
            zip_source_t* s = zip_source_buffer(za, bodies[i].data(), bodies[i].size(), 0);
            const zip_int64_t at = zip_file_add(za, ("f" + std::to_string(1000 + i)).c_str(), s, 0);
            ASSERT_GE(at, 0);
            ASSERT_EQ(zip_set_file_compression(za, static_cast<zip_uint64_t>(at), ZIP_CM_STORE, 0), 0);
        }
        ASSERT_EQ(zip_close(za), 0);
    }
    // One byte of the content of f1050, stored as it is, changed: its checksum no longer fits.
    std::string bytes = read(archive);
    const size_t at = bytes.find("ENTRY-1050");
    ASSERT_NE(at, std::string::npos);
    bytes[at + 20] = 'y';
    std::ofstream(archive, std::ios::binary | std::ios::trunc) << bytes;

    plat::os::set_worker_count(4);
    const fs::path dest = root / "dest";
    fs::create_directories(dest);
    std::vector<std::string> discarded;
    TZipFile zip;
    ASSERT_TRUE(zip.Open(archive, TMode::Read));
    const auto r = zip.ExtractAll(dest, [&](const plat::os::TFolderEntry& e) { discarded.push_back(e.shown); });
    EXPECT_FALSE(r.ok);
    EXPECT_THAT(r.message, HasSubstr("f1050"));
    EXPECT_THAT(r.message, HasSubstr("CRC"));
    EXPECT_TRUE(fs::is_empty(dest));
    EXPECT_THAT(discarded, testing::Contains(testing::EndsWith("/f1050")));
    for (const std::string& p : discarded)
        EXPECT_FALSE(fs::exists(p)) << p;
}

} // namespace
