// Whole deflate streams opened so that another stream can follow: whatever kind of block a
// stream ends with (coded, stored, fixed codes; ending inside a byte or on its boundary), the
// opened piece and a stream after it inflate as one stream to both plain texts; anything that
// is not a whole stream of the plain size is refused.
#include "platform/zip/stream_join.h"

#include <gtest/gtest.h>
#include <libdeflate.h>
#include <zlib.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/platform/zip/sample_bytes.h"

namespace {

using TBytes = std::vector<unsigned char>;
using plat::zip::JOIN_EXTRA;
using plat::zip::TStreamJoin;

// A whole stream of plain, as libdeflate makes it, with room behind it for opening.
TBytes whole_stream(const TBytes& plain) {
    const std::unique_ptr<libdeflate_compressor, decltype(&libdeflate_free_compressor)> c(
        libdeflate_alloc_compressor(6), libdeflate_free_compressor);
    TBytes out(libdeflate_deflate_compress_bound(c.get(), plain.size()) + JOIN_EXTRA);
    const size_t n = libdeflate_deflate_compress(c.get(), plain.data(), plain.size(), out.data(), out.size());
    out.resize(n);
    return out;
}

// Inflates a raw stream to its end; empty when it is not one whole stream.
TBytes inflate_all(const TBytes& packed, size_t expected) {
    TBytes out(expected + 1);
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK)
        return {};
    z.next_in = const_cast<unsigned char*>(packed.data());
    z.avail_in = static_cast<uInt>(packed.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    const int r = inflate(&z, Z_FINISH);
    out.resize(z.total_out);
    const bool whole = r == Z_STREAM_END && z.avail_in == 0;
    inflateEnd(&z);
    return whole ? out : TBytes{};
}

TEST(StreamJoin, OpenedStreamAndTheNextInflateAsOne) {
    struct TCase {
        const char* what;
        TBytes plain;
    };
    const TCase cases[] = {
        {"text of several coded blocks", sample_text(1u << 20)},
        {"noise: stored blocks, ending on a byte boundary", sample_noise(200000, 7)},
        {"one byte: fixed codes, ending inside a byte", sample_text(1)},
        {"nothing", {}},
    };
    const TBytes after = sample_text(5000);
    TStreamJoin join; // one joiner for every case, as a worker keeps one
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TBytes piece = whole_stream(c.plain);
        const size_t size = piece.size();
        piece.resize(size + JOIN_EXTRA);
        const size_t opened = join.Open(piece.data(), size, c.plain.size());
        ASSERT_GT(opened, 0u);
        ASSERT_LE(opened, size + JOIN_EXTRA);
        piece.resize(opened);
        // Open, and ending as a sync flush ends: on a byte boundary after an empty stored block.
        EXPECT_EQ(TBytes(piece.end() - 4, piece.end()), (TBytes{0x00, 0x00, 0xff, 0xff}));
        EXPECT_TRUE(inflate_all(piece, c.plain.size()).empty()) << "the opened piece still ends the stream";
        TBytes joined = piece;
        const TBytes next = whole_stream(after);
        joined.insert(joined.end(), next.begin(), next.end());
        TBytes expected = c.plain;
        expected.insert(expected.end(), after.begin(), after.end());
        EXPECT_TRUE(inflate_all(joined, expected.size()) == expected);
    }
}

TEST(StreamJoin, WhatIsNotAWholeStreamOfThePlainSizeIsRefused) {
    const TBytes plain = sample_text(100000);
    const TBytes good = whole_stream(plain);
    struct TCase {
        const char* what;
        TBytes packed;
        size_t plain_size;
    };
    TBytes cut(good.begin(), good.end() - 1);
    TBytes longer = good;
    longer.push_back(0x5a);
    const TCase cases[] = {
        {"cut short", cut, plain.size()},
        {"a byte behind the stream", longer, plain.size()},
        {"fewer plain bytes than said", good, plain.size() + 1},
        {"more plain bytes than said", good, plain.size() - 1},
        {"not deflate at all", sample_noise(3000, 7), plain.size()},
    };
    TStreamJoin join;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TBytes piece = c.packed;
        piece.resize(piece.size() + JOIN_EXTRA);
        EXPECT_EQ(join.Open(piece.data(), c.packed.size(), c.plain_size), 0u);
    }
    // And the joiner still serves a good stream after them.
    TBytes piece = good;
    piece.resize(good.size() + JOIN_EXTRA);
    EXPECT_GT(join.Open(piece.data(), good.size(), plain.size()), 0u);
}

} // namespace
