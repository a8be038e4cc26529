// Files deflated a block per thread: the archive is the same whatever the number of threads,
// a standard unzip reads it, and a file that changes while it is packed fails the archive
// instead of packing something else, even with blocks still on the threads.
#include "platform/zip/block_deflate.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/os/worker_pool.h"
#include "platform/zip/zip_file.h"
#include "platform/zip/zip_store.h"
#include "tests/platform/zip/archive_test.h"
#include "tests/platform/zip/sample_bytes.h"

namespace {

namespace fs = std::filesystem;
using plat::zip::DEFLATE_BLOCK_BYTES;
using plat::zip::SEGMENT_BLOCKS;
using plat::zip::TZipFile;
using testing::HasSubstr;

// Text that deflate shortens, with stretches of noise that it cannot: both kinds of block.
std::string content(size_t size, uint64_t seed) {
    std::string out;
    out.reserve(size);
    uint64_t x = seed | 1;
    while (out.size() < size) {
        if (next_noise(x) % 7 == 0)
            for (int i = 0; i < 3000 && out.size() < size; ++i)
                out += static_cast<char>(next_noise(x) >> 56);
        else
            out += "entry " + std::to_string(x % 5000) + " of the block test\n";
    }
    out.resize(size);
    return out;
}

std::string as_text(const std::vector<unsigned char>& bytes) { return {bytes.begin(), bytes.end()}; }

class BlockDeflate : public ArchiveTest {
protected:
    BlockDeflate() : ArchiveTest("blocks") {}
};

TEST_F(BlockDeflate, SameArchiveOnAnyNumberOfThreadsAndEveryUnzipReadsIt) {
    const uint64_t block = DEFLATE_BLOCK_BYTES;
    // Empty, within one block, at and around a block's edge, into a second segment.
    const uint64_t sizes[] = {
        0, 1, block - 1, block, block + 1, SEGMENT_BLOCKS * block + 3, (SEGMENT_BLOCKS + 1) * block + 7};
    const fs::path src = root / "src";
    fs::create_directories(src);
    for (size_t i = 0; i < std::size(sizes); ++i)
        write_file(src / ("f" + std::to_string(i)), content(sizes[i], i + 1));
    std::string first;
    for (const unsigned threads : {1u, 3u}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        plat::os::set_worker_count(threads);
        const fs::path archive = root / ("a" + std::to_string(threads) + ".zip");
        ASSERT_TRUE(TZipFile::ZipDirectoryContents(archive, src));
        const std::string bytes = read_file(archive);
        if (first.empty())
            first = bytes;
        EXPECT_TRUE(bytes == first) << "the archive depends on the number of threads";
        // Our own reader inflates each entry as one stream and checks its size and checksum.
        TZipFile zip;
        ASSERT_TRUE(zip.Open(archive, TZipFile::TMode::Read));
        const fs::path dest = root / ("out" + std::to_string(threads));
        fs::create_directories(dest);
        ASSERT_TRUE(zip.ExtractAll(dest));
        for (size_t i = 0; i < std::size(sizes); ++i)
            EXPECT_TRUE(read_file(dest / ("f" + std::to_string(i))) == read_file(src / ("f" + std::to_string(i)))) << i;
    }
    plat::os::set_worker_count(std::nullopt);
    // And so does an unzip of another maker, which checks every entry's checksum.
    const std::string test = "unzip -tqq '" + (root / "a3.zip").string() + "' >/dev/null 2>&1";
    EXPECT_EQ(system(test.c_str()), 0) << test;
}

// The file is read only when the archive is written; by then it may have changed. A change
// found with blocks still being deflated fails the archive just the same.
TEST_F(BlockDeflate, FileChangedBeforeItIsPackedFailsTheArchive) {
    const size_t size = 3 * DEFLATE_BLOCK_BYTES + 5;
    struct TCase {
        const char* what;
        void (*change)(const fs::path&, size_t);
    };
    const TCase cases[] = {
        {"shorter", [](const fs::path& f, size_t n) { fs::resize_file(f, n - DEFLATE_BLOCK_BYTES / 2); }},
        {"longer", [](const fs::path& f, size_t n) { fs::resize_file(f, n + 1); }},
        {"a link now",
         [](const fs::path& f, size_t) {
             fs::rename(f, f.string() + ".old");
             fs::create_symlink(f.string() + ".old", f);
         }},
    };
    for (const unsigned threads : {1u, 4u})
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(threads) + " threads");
            plat::os::set_worker_count(threads);
            const fs::path dir = root / (std::string(c.what) + std::to_string(threads));
            fs::create_directories(dir);
            const fs::path file = dir / "big.txt";
            write_file(file, content(size, 9));
            plat::zip::TArchiveStore store(1u << 30, (dir / "spill").string(), {});
            TZipFile zip;
            ASSERT_TRUE(zip.Open(store, "big"));
            ASSERT_TRUE(zip.Add(file.string()));
            c.change(file, size);
            const plat::zip::TZipResult r = zip.Close();
            EXPECT_FALSE(r.ok);
            EXPECT_THAT(r.message, HasSubstr(file.string()));
        }
    plat::os::set_worker_count(std::nullopt);
}

// The store is told early how large the archive is likely to grow: one that will pass the
// store's memory goes to its file at once, one that will not stays in memory, and a guess
// that the rest of the file proves wrong still gives the same archive as a store that holds
// everything in memory.
TEST_F(BlockDeflate, ArchiveLikelyToOutgrowMemoryGoesToItsFile) {
    const uint64_t block = DEFLATE_BLOCK_BYTES;
    struct TCase {
        const char* what;
        std::string data;
        bool spills;
    };
    const TCase cases[] = {
        {"noise past the memory", as_text(sample_noise(6 * block, 1)), true},
        {"text that fits", as_text(sample_text(12 * block)), false},
        {"hard at first, then easy", as_text(sample_noise(2 * block, 2)) + std::string(30 * block, 'z'), true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path dir = root / c.what;
        fs::create_directories(dir);
        const fs::path file = dir / "data.bin";
        write_file(file, c.data);
        std::string archives[2];
        for (const bool small : {false, true}) {
            plat::zip::TArchiveStore store(small ? 4 * block : 1u << 30, (dir / "spill").string(), {});
            TZipFile zip;
            ASSERT_TRUE(zip.Open(store, "data"));
            ASSERT_TRUE(zip.Add(file.string()));
            ASSERT_TRUE(zip.Close());
            EXPECT_EQ(store.Spilled(), small && c.spills);
            archives[small].resize(store.Size());
            ASSERT_TRUE(store.ReadAt(0, archives[small].data(), store.Size()));
        }
        EXPECT_TRUE(archives[0] == archives[1]);
    }
}

} // namespace
