#include "platform/os/large_buffer.h"

#include <gtest/gtest.h>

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

} // namespace
