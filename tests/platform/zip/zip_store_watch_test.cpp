// What the store tells as final while an archive is made is what the complete archive holds
// there: an entry's data is told as it is written, the records the writer goes back over
// are not, and a write over bytes already told is told as such.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/os/worker_pool.h"
#include "platform/zip/block_deflate.h"
#include "platform/zip/zip_file.h"
#include "platform/zip/zip_store.h"
#include "tests/platform/zip/archive_test.h"
#include "tests/platform/zip/sample_bytes.h"

namespace {

namespace fs = std::filesystem;
using plat::zip::TZipFile;

// Every byte told, by offset (-1 where none was; a later telling wins), and every rewrite
// told.
struct TRecorder : plat::zip::TArchiveWatcher {
    // Held as int, not unsigned char, so that -1 lies outside the byte values 0 to 255 and a byte
    // told as 0xff is not taken for one never told.
    std::vector<int> told;
    std::vector<uint64_t> rewritten;
    void Final(uint64_t offset, const unsigned char* data, size_t n) override {
        // The vector ends where the furthest telling ended, so bytes skipped between two tellings
        // keep their -1 and count as not told.
        if (told.size() < offset + n)
            told.resize(offset + n, -1);
        std::copy(data, data + n, told.begin() + static_cast<std::ptrdiff_t>(offset));
    }
    void Rewritten(uint64_t offset) override { rewritten.push_back(offset); }
};

std::string as_text(const std::vector<unsigned char>& bytes) { return {bytes.begin(), bytes.end()}; }

class StoreWatch : public ArchiveTest {
protected:
    StoreWatch() : ArchiveTest("watch") {}
};

// Makes each kind of archive with the recorder attached, then reads the complete archive back from
// the store and compares it with what was told, byte by byte.
TEST_F(StoreWatch, ToldBytesAreTheCompleteArchivesAndCoverItsData) {
    const auto text = sample_text(3 * plat::zip::SEGMENT_BYTES + 999);
    write_file(root / "big.txt", as_text(text));
    write_file(root / "noise.bin", as_text(sample_noise((5u << 20) / 2, 7)));
    write_file(root / "empty.txt", "");
    fs::create_directories(root / "tree/sub/none");
    // Sizes run from 500 to 4283 bytes, so these files are small beside the text of more than
    // three segments next to them.
    for (int i = 0; i < 40; ++i)
        write_file(root / "tree/sub" / ("f" + std::to_string(i)), as_text(sample_text(500 + 97 * i)));
    write_file(root / "tree/big.txt", as_text(text));
    struct TCase {
        const char* what;
        const char* path;
        // A lower bound only, from 0 to 1: a records-heavy archive has a smaller share told, and
        // the empty file has no data that must be told.
        double covered; // of the archive at least told
    };
    const TCase cases[] = {{"text in segments", "big.txt", 0.99},
                           {"noise", "noise.bin", 0.999},
                           {"empty file", "empty.txt", 0},
                           {"folder of small files and a large one", "tree", 0.5}};
    // The large cap leaves room for a whole archive in memory, while 4096 bytes makes a larger one
    // spill to its file while it is being written. What is told must be right either way, and on
    // one worker as on four.
    for (const unsigned workers : {1u, 4u})
        for (const uint64_t cap : {uint64_t{64} << 20, uint64_t{4096}})
            for (const TCase& c : cases) {
                SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(workers) + " workers, cap " +
                             std::to_string(cap));
                plat::os::set_worker_count(workers);
                plat::zip::TArchiveStore store(cap, (root / "spill").string(), {});
                TRecorder recorder;
                // The watcher is attached before the first write; bytes written earlier would be
                // missing from the count below.
                store.Watch(&recorder);
                const std::string path = (root / c.path).string();
                if (fs::is_directory(path)) {
                    ASSERT_TRUE(TZipFile::ZipDirectoryContents(store, path));
                } else {
                    TZipFile zip;
                    ASSERT_TRUE(zip.Open(store, path));
                    ASSERT_TRUE(zip.Add(path));
                    ASSERT_TRUE(zip.Close());
                }
                std::vector<unsigned char> archive(store.Size());
                ASSERT_TRUE(store.ReadAt(0, archive.data(), archive.size()));
                // The writer does go back over its records, but those were not told, so none of
                // its moves may count as a rewrite.
                EXPECT_TRUE(recorder.rewritten.empty());
                // A fatal check, because the loop below uses offsets into told to index archive.
                ASSERT_LE(recorder.told.size(), archive.size());
                size_t wrong = 0, told = 0;
                for (size_t at = 0; at < recorder.told.size(); ++at)
                    if (recorder.told[at] >= 0) {
                        ++told;
                        // The comparison adds 0 or 1, so wrong counts the bytes that differ
                        // between the telling and the complete archive.
                        wrong += archive[at] != recorder.told[at];
                    }
                EXPECT_EQ(wrong, 0u);
                // Without this bound a store that told nothing would pass the comparison above.
                // For an archive of 1,000,000 bytes and 0.99, at least 990,000 must be told.
                EXPECT_GE(static_cast<double>(told), c.covered * static_cast<double>(archive.size()));
                // The recorder is declared after the store and so is destroyed before it;
                // detaching it here leaves the store no pointer to a dead object.
                store.Watch(nullptr);
            }
}

// The writer's own moves and others: which writes are told final, and which as rewrites.
TEST(ArchiveStoreWatch, TellsWritesOverFinalBytes) {
    // Steps of kind 'd' and 'c' use neither the offset nor the size.
    struct TStep {
        char kind; // 'w' a write, 'd' data follows, 'c' the store cleared
        uint64_t at;
        size_t n;
    };
    struct TCase {
        const char* what;
        std::vector<TStep> steps;
        std::vector<uint64_t> told; // offsets of the writes told final
        std::vector<uint64_t> rewritten;
    };
    // In the first case the record at 0 comes before DataFollows and is not told; 30 and 130
    // follow on and are. Going back to 0 and 20 stays below 30, where told bytes begin, so it is
    // no rewrite, and it ends the telling: 180 is not told. In the second, ten bytes at 25 reach
    // 34 and touch told bytes, hence a rewrite at 25. Clearing the store after data was told
    // counts as a rewrite from 0.
    const TCase cases[] = {
        {"an entry: record, data, record again, next record",
         {{'w', 0, 30}, {'d', 0, 0}, {'w', 30, 100}, {'w', 130, 50}, {'w', 0, 20}, {'w', 20, 10}, {'w', 180, 30}},
         {30, 130},
         {}},
        {"going back over the data", {{'w', 0, 30}, {'d', 0, 0}, {'w', 30, 100}, {'w', 25, 10}}, {30}, {25}},
        {"going back before the entry's record",
         {{'w', 0, 30}, {'d', 0, 0}, {'w', 30, 100}, {'w', 0, 30}, {'w', 130, 30}, {'w', 100, 5}},
         {30},
         {100}},
        {"data again after going back, not told", {{'w', 0, 30}, {'d', 0, 0}, {'w', 0, 5}, {'w', 30, 10}}, {}, {}},
        {"cleared after data", {{'w', 0, 30}, {'d', 0, 0}, {'w', 30, 10}, {'c', 0, 0}}, {30}, {0}},
    };
    const fs::path root = make_work_folder("watch-steps");
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        plat::zip::TArchiveStore store(1 << 20, (root / "spill").string(), {});
        // Offsets are enough here, since the written bytes are all the same.
        struct TLog : plat::zip::TArchiveWatcher {
            std::vector<uint64_t> told, rewritten;
            void Final(uint64_t offset, const unsigned char*, size_t) override { told.push_back(offset); }
            void Rewritten(uint64_t offset) override { rewritten.push_back(offset); }
        } log;
        store.Watch(&log);
        const std::string bytes(256, 'b');
        for (const TStep& s : c.steps) {
            // ASSERT_TRUE is built to stand in an unbraced if, so the else below belongs to the
            // test of kind.
            if (s.kind == 'w')
                ASSERT_TRUE(store.WriteAt(s.at, bytes.data(), s.n));
            else if (s.kind == 'd')
                store.DataFollows();
            else
                store.Clear();
        }
        EXPECT_EQ(log.told, c.told);
        EXPECT_EQ(log.rewritten, c.rewritten);
        store.Watch(nullptr);
    }
    // A plain TEST has no fixture to remove the folder, so the test does it itself.
    fs::remove_all(root);
}

} // namespace
