#include "platform/os/large_buffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Growing keeps what the buffer held, at any size and across the large page's edge;
// shrinking keeps the front.
TEST(LargeBuffer, KeepsItsBytesWhenItGrowsOrShrinks) {
    std::vector<unsigned char> buf;
    size_t held = 0;
    for (const size_t n : {size_t{100}, size_t{3} << 20, (size_t{5} << 20) + 1, size_t{4096}, size_t{9} << 20}) {
        SCOPED_TRACE(n);
        plat::os::size_large_buffer(buf, n);
        ASSERT_EQ(buf.size(), n);
        for (size_t i = 0; i < std::min(held, n); ++i)
            if (buf[i] != static_cast<unsigned char>(i * 31))
                FAIL() << "byte " << i << " lost";
        for (size_t i = 0; i < n; ++i)
            buf[i] = static_cast<unsigned char>(i * 31);
        held = n;
    }
}

// A block begins and ends on large pages, whatever is asked, so that all of it can come in
// them; the room it gives can be written to its last byte.
TEST(LargeBuffer, BlockIsWholeLargePages) {
    constexpr size_t LARGE = size_t{2} << 20;
    for (const size_t n : {size_t{1}, LARGE - 1, LARGE, LARGE + 1, 3 * LARGE + 5}) {
        SCOPED_TRACE(n);
        size_t size = 0;
        const plat::os::TLargeBlock block = plat::os::new_large_block(n, size);
        ASSERT_TRUE(block);
        EXPECT_GE(size, n);
        EXPECT_EQ(size % LARGE, 0u);
        EXPECT_LT(size - n, LARGE);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block.get()) % LARGE, 0u);
        block[0] = 1;
        block[size - 1] = 2;
    }
}

} // namespace
