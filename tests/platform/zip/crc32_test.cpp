/*
 * Checks crc32_update and each available kernel against a known check value, against zlib's crc32,
 * and against its own result when the input is cut into pieces. The test data comes from fixed
 * formulas, so a failure at some length or offset repeats on the next run. A checksum starts from
 * 0, and each result can be passed in as the start of the next call.
 */
#include "platform/zip/crc32.h"

#include "platform/zip/crc32_kernels.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

using plat::zip::crc32_update;

TEST(Crc32, GivesTheStandardCheckValue) {
    EXPECT_EQ(crc32_update(0, "123456789", 9), 0xCBF43926u);
    EXPECT_EQ(crc32_update(0, "", 0), 0u);
}

// Every kernel this processor has, at every length around the folds' steps of 16, 64 and 256
// bytes, at every alignment, continued from a running value, gives what zlib gives.
TEST(Crc32, EveryKernelAgreesWithZlibAtEveryLengthAndAlignment) {
    std::vector<unsigned char> data(1200);
    uint32_t x = 2463534242u;
    for (unsigned char& c : data) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        c = static_cast<unsigned char>(x);
    }
    for (const auto kernel : plat::zip::crc32_kernels::available())
        for (size_t offset = 0; offset < 16; ++offset)
            for (size_t n = 0; n + offset <= data.size(); n += n < 600 ? 1 : 61) {
                // Offset 0 gives 0, a fresh checksum; the other offsets give distinct non-zero
                // starts.
                const auto before = static_cast<uint32_t>(offset * 0x9E3779B9u);
                ASSERT_EQ(plat::zip::crc32_kernels::update_with(kernel, before, data.data() + offset, n),
                          crc32(before, data.data() + offset, static_cast<uInt>(n)))
                    << "kernel " << static_cast<int>(kernel) << ", offset " << offset << ", " << n << " bytes";
            }
}

TEST(Crc32, ContinuesOverPiecesAsOverTheWhole) {
    std::vector<unsigned char> data(1 << 20);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<unsigned char>(i * 7 + (i >> 9));
    const uint32_t whole = crc32_update(0, data.data(), data.size());
    EXPECT_EQ(whole, crc32(0, data.data(), static_cast<uInt>(data.size())));
    uint32_t pieces = 0;
    // Pieces of 1, 4, 13, 40 bytes and so on begin at 0, 1, 5, 18, so the cuts fall at uneven
    // places; min trims the last piece to the data's end.
    for (size_t at = 0, step = 1; at < data.size(); at += step, step = step * 3 + 1)
        pieces = crc32_update(pieces, data.data() + at, std::min(step, data.size() - at));
    EXPECT_EQ(pieces, whole);
}

} // namespace
