// The flushes along the way are hints the fault seam never sees: a failure armed for the
// next flush strikes the writer's own final one, and every byte written stays as written.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/os/file.h"
#include "platform/os/file_faults.h"
#include "platform/os/flush_behind.h"
#include "tests/platform/os/temp_folder.h"

using namespace plat::os;

namespace {

TEST(FlushBehind, FlushesAlongTheWayLeaveTheFinalFlushItsFault) {
    const TTempFolder tmp;
    std::string expected(6u << 20, '\0');
    for (size_t i = 0; i < expected.size(); ++i)
        expected[i] = static_cast<char>(i * 13 + i / 5003);
    TFailingFiles faults;
    faults.fail_next_sync(5);
    TFile f;
    ASSERT_TRUE(f.open(tmp / "big.bin", "wb"));
    {
        TFlushBehind behind(f.fd(), 1u << 20);
        behind.Wrote(100);
        EXPECT_EQ(behind.Flushes(), 0u) << "nothing flushed before a whole piece was written";
        constexpr size_t PIECE = size_t{256} * 1024;
        for (size_t at = 0; at < expected.size(); at += PIECE) {
            ASSERT_EQ(f.write(expected.data() + at, PIECE), PIECE);
            behind.Wrote(PIECE);
        }
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (behind.Flushes() == 0 && std::chrono::steady_clock::now() < give_up)
            std::this_thread::yield();
        EXPECT_GT(behind.Flushes(), 0u);
    }
    EXPECT_FALSE(f.sync()) << "the armed failure is the final flush's";
    EXPECT_TRUE(f.sync());
    ASSERT_TRUE(f.close());
    EXPECT_TRUE(read_all(tmp / "big.bin") == expected);
}

} // namespace
