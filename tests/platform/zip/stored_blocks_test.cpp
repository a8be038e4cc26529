// Which blocks are stored rather than deflated, and that stored blocks read back as the
// stream they stand in for.
#include "platform/zip/stored_blocks.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/platform/zip/sample_bytes.h"

namespace {

using TBytes = std::vector<unsigned char>;

TBytes repeated(const TBytes& stretch, size_t size) {
    TBytes out;
    while (out.size() < size)
        out.insert(out.end(), stretch.begin(), stretch.end());
    out.resize(size);
    return out;
}

TEST(StoredBlocks, OnlyNoiseThatFastDeflateCannotShortenIsStored) {
    struct TCase {
        const char* what;
        TBytes block;
        bool stored;
    };
    const TCase cases[] = {
        {"noise", sample_noise(1u << 20, 1), true},
        {"noise at the least size judged", sample_noise(64 * 1024, 2), true},
        {"noise too short to judge", sample_noise(3000, 3), false},
        // Every byte value as often as in noise, but the stretches repeat: deflate gains a hundredfold.
        {"a stretch of noise again and again", repeated(sample_noise(2500, 4), 1u << 20), false},
        {"text", sample_text(1u << 20), false},
        {"noise with text in its middle",
         [] {
             TBytes b = sample_noise(1u << 20, 5);
             const TBytes t = sample_text(300 * 1024);
             std::copy(t.begin(), t.end(), b.begin() + 400 * 1024);
             return b;
         }(),
         false},
    };
    std::vector<unsigned char> scratch;
    for (const TCase& c : cases)
        EXPECT_EQ(plat::zip::store_rather(c.block.data(), c.block.size(), scratch), c.stored) << c.what;
}

// Stored blocks from a byte boundary: the last closes the stream, any other leaves it open
// for the next block, as a flushed deflate block does.
TEST(StoredBlocks, InflateBackToTheBytesAndCloseTheStreamOnlyWhenLast) {
    for (const size_t size : {size_t{0}, size_t{1}, size_t{65535}, size_t{65536}, size_t{3 * 65535 + 17}}) {
        for (const bool last : {false, true}) {
            SCOPED_TRACE(std::to_string(size) + (last ? " last" : " not last"));
            const TBytes data = sample_noise(size, size + 1);
            TBytes packed(plat::zip::stored_bound(size));
            packed.resize(plat::zip::put_stored(data.data(), size, last, packed.data()));
            z_stream z{};
            ASSERT_EQ(inflateInit2(&z, -MAX_WBITS), Z_OK);
            TBytes out(size + 16);
            z.next_in = packed.data();
            z.avail_in = static_cast<uInt>(packed.size());
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            const int r = inflate(&z, Z_SYNC_FLUSH);
            out.resize(out.size() - z.avail_out);
            inflateEnd(&z);
            EXPECT_EQ(r, last ? Z_STREAM_END : Z_OK);
            EXPECT_EQ(z.avail_in, 0u);
            EXPECT_TRUE(out == data);
        }
    }
}

} // namespace
