// The archive store reads back what was written where it was written: bytes appended, bytes
// rewritten in place, a write that runs past the end, and a gap (which reads as zeros), the
// same whether the store still holds the archive in memory or has spilled it to its file.
#include "platform/zip/zip_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/work_folder.h"

namespace {

namespace fs = std::filesystem;

TEST(ArchiveStore, ReadsBackEveryKindOfWrite) {
    struct TWrite {
        uint64_t at;
        std::string bytes;
    };
    const TWrite writes[] = {{0, "header.."}, {8, "data"}, {2, "AD"}, {10, "TA and more"}, {30, "after a gap"}};
    std::string expected(41, '\0');
    for (const TWrite& w : writes)
        expected.replace(w.at, w.bytes.size(), w.bytes);
    const fs::path root = make_work_folder("store");
    for (const uint64_t cap : {1u << 20, 16u}) {
        SCOPED_TRACE("cap " + std::to_string(cap));
        plat::zip::TArchiveStore store(cap, (root / ("spill" + std::to_string(cap))).string(), {});
        for (const TWrite& w : writes)
            ASSERT_TRUE(store.WriteAt(w.at, w.bytes.data(), w.bytes.size()));
        EXPECT_EQ(store.Spilled(), cap < expected.size());
        ASSERT_EQ(store.Size(), expected.size());
        std::string held(expected.size(), 'x');
        ASSERT_TRUE(store.ReadAt(0, held.data(), held.size()));
        EXPECT_EQ(held, expected);
    }
    fs::remove_all(root);
}

} // namespace
