// The walk of a deflate stream finds the bits zlib's inflater finds when it stops at each
// block (where the final block starts and ends, and the plain size), for streams of every
// kind of block from both deflaters, and refuses what an inflater refuses.
#include "platform/zip/deflate_walk.h"

#include <gtest/gtest.h>
#include <libdeflate.h>
#include <zlib.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/platform/zip/sample_bytes.h"

namespace {

using TBytes = std::vector<unsigned char>;
using plat::zip::TDeflateShape;
using plat::zip::TDeflateWalk;

// Gives a raw deflate stream, with no header or checksum around it. The bound covers the worst
// case, so the compressor does not run out of room (it would return 0), and the second resize cuts
// the buffer to the bytes written.
TBytes by_libdeflate(const TBytes& plain, int level) {
    const std::unique_ptr<libdeflate_compressor, decltype(&libdeflate_free_compressor)> c(
        libdeflate_alloc_compressor(level), libdeflate_free_compressor);
    TBytes out(libdeflate_deflate_compress_bound(c.get(), plain.size()));
    out.resize(libdeflate_deflate_compress(c.get(), plain.data(), plain.size(), out.data(), out.size()));
    return out;
}

// The negative window bits, -15, leave out zlib's header and trailer, so this stream is raw too.
// deflateBound is asked after deflateInit2 because it depends on the stream's settings; with that
// much room a single Z_FINISH call has to end the stream.
TBytes by_zlib(const TBytes& plain, int level, int strategy) {
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, level, Z_DEFLATED, -15, 8, strategy), Z_OK);
    TBytes out(deflateBound(&z, plain.size()));
    z.next_in = const_cast<unsigned char*>(plain.data());
    z.avail_in = static_cast<uInt>(plain.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// zlib stops after each block with the unused bits of the last byte it took in data_type.
TDeflateShape zlib_shape(const TBytes& packed, size_t plain_size) {
    TDeflateShape shape;
    // The spare byte keeps the buffer from being empty when the plain text is, and leaves output
    // room right up to the end of the final block.
    TBytes out(plain_size + 1);
    z_stream z{};
    EXPECT_EQ(inflateInit2(&z, -15), Z_OK);
    z.next_in = const_cast<unsigned char*>(packed.data());
    z.avail_in = static_cast<uInt>(packed.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    // A raw stream's first block starts at bit 0. Below, flag 128 means inflate stopped at a
    // block's end and 64 that this block was the final one; an error ends the loop with the shape
    // not filled in.
    uint64_t header = 0;
    while (inflate(&z, Z_BLOCK) == Z_OK && (z.data_type & 128)) {
        // With 10 bytes taken and 3 bits of the last one unused, this is 10 * 8 - 3 = 77.
        const uint64_t at = static_cast<uint64_t>(z.next_in - packed.data()) * 8 - (z.data_type & 7);
        if (z.data_type & 64) {
            shape = {header, at, z.total_out};
            break;
        }
        // Where one block ends the next one's header starts, so on reaching the final block's end
        // this still holds that block's own start.
        header = at;
    }
    inflateEnd(&z);
    return shape;
}

TBytes mixed(size_t size) {
    TBytes out = sample_text(size / 2);
    const TBytes noise = sample_noise(size - out.size(), 3);
    out.insert(out.end(), noise.begin(), noise.end());
    return out;
}

TEST(DeflateWalk, FindsTheBitsTheInflaterStopsAt) {
    struct TCase {
        const char* what;
        TBytes plain;
        TBytes packed;
    };
    const TBytes text = sample_text(1u << 20), half = mixed(300000), noise = sample_noise(150000, 5);
    const TCase cases[] = {
        {"text, libdeflate 6: several dynamic blocks", text, by_libdeflate(text, 6)},
        {"text, libdeflate 1", text, by_libdeflate(text, 1)},
        {"text then noise, libdeflate 12", half, by_libdeflate(half, 12)},
        {"noise, libdeflate 6: stored blocks", noise, by_libdeflate(noise, 6)},
        {"a few bytes, libdeflate 6: fixed codes", sample_text(40), by_libdeflate(sample_text(40), 6)},
        {"nothing, libdeflate 6", {}, by_libdeflate({}, 6)},
        {"text, zlib fixed codes", half, by_zlib(half, 6, Z_FIXED)},
        {"text, zlib codes only", half, by_zlib(half, 9, Z_HUFFMAN_ONLY)},
        {"text then noise, zlib 9", half, by_zlib(half, 9, Z_DEFAULT_STRATEGY)},
    };
    TDeflateWalk walk; // one walker for every case, as a worker keeps one
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        const TDeflateShape want = zlib_shape(c.packed, c.plain.size());
        // Proves that zlib itself got through the whole stream before its bits are used as the
        // reference.
        ASSERT_EQ(want.plain, c.plain.size());
        TDeflateShape got;
        ASSERT_TRUE(walk.Walk(c.packed.data(), c.packed.size(), c.plain.size(), got));
        EXPECT_EQ(got.final_header, want.final_header);
        EXPECT_EQ(got.end, want.end);
        EXPECT_EQ(got.plain, want.plain);
    }
}

// Bits written from the lowest of each byte up, as deflate packs them.
TBytes packed_bits(const std::string& bits) {
    // Rounded up to whole bytes, with the bits left over staying 0. The 22 bits of the early
    // distance case below take 3 bytes: bits 0, 1 and 9 are set, which gives 0x03, 0x02, 0x00.
    TBytes out((bits.size() + 7) / 8);
    for (size_t i = 0; i < bits.size(); ++i)
        if (bits[i] == '1')
            out[i / 8] |= static_cast<unsigned char>(1u << (i % 8));
    return out;
}

TEST(DeflateWalk, RefusesWhatAnInflaterRefuses) {
    const TBytes text = sample_text(100000);
    const TBytes good = by_libdeflate(text, 6);
    struct TCase {
        const char* what;
        TBytes packed;
        uint64_t most;
    };
    // In the stored block the length is 1, so its complement would have to be FE FF and not 00 00.
    const TCase cases[] = {
        {"cut short", TBytes(good.begin(), good.end() - 1), text.size()},
        {"more plain bytes than allowed", good, text.size() - 1},
        {"a byte behind the stream",
         [&] {
             // Works on a copy, since the unchanged stream is walked again at the end of the test.
             TBytes b = good;
             b.push_back(0);
             return b;
         }(),
         text.size()},
        // Final, fixed codes, length code 257 (7 bits 0000001), distance code 0: a match
        // before anything was written.
        {"a distance before the start",
         packed_bits("110"
                     "0000001"
                     "00000"
                     "0000000"),
         100},
        {"the reserved block type",
         packed_bits("111"
                     "00000"),
         100},
        {"a stored block whose length's complement is wrong", TBytes{0x01, 0x01, 0x00, 0x00, 0x00, 0x5a}, 100},
        {"nothing at all", {}, 100},
    };
    TDeflateWalk walk;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TDeflateShape shape;
        EXPECT_FALSE(walk.Walk(c.packed.data(), c.packed.size(), c.most, shape));
    }
    TDeflateShape shape;
    // The limit is inclusive: 100000 plain bytes pass here, while a limit of 99999 is refused
    // above.
    EXPECT_TRUE(walk.Walk(good.data(), good.size(), text.size(), shape)) << "a refusal left the walker unusable";
}

} // namespace
