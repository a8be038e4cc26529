#include "platform/zip/stored_blocks.h"

#include <isa-l.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace plat::zip {

namespace {

// Below this the byte counts say little about the block, and little time is at stake.
constexpr size_t LEAST_JUDGED = size_t{64} * 1024;
// Text and programs stay well below this many bits per byte; packed data comes close to 8.
constexpr double NOISE_BITS = 7.5;
constexpr size_t STORED_MOST = 65535;

// The byte counts are taken from pieces spread over the block: enough to tell noise from
// text, at a small part of the cost of counting every byte of every block of text.
constexpr size_t SAMPLE_PIECES = 16;
constexpr size_t SAMPLE_PIECE = 4096;

double bits_per_byte(const unsigned char* data, size_t size) {
    // Four tables side by side, so that runs of one byte value do not wait on each other.
    uint32_t counts[4][256] = {};
    const size_t step = size / SAMPLE_PIECES;
    size_t counted = 0;
    for (size_t k = 0; k < SAMPLE_PIECES; ++k) {
        const unsigned char* piece = data + k * step;
        const size_t n = std::min(SAMPLE_PIECE, step);
        size_t i = 0;
        for (; i + 4 <= n; i += 4) {
            ++counts[0][piece[i]];
            ++counts[1][piece[i + 1]];
            ++counts[2][piece[i + 2]];
            ++counts[3][piece[i + 3]];
        }
        for (; i < n; ++i)
            ++counts[0][piece[i]];
        counted += n;
    }
    double bits = 0;
    const double n = static_cast<double>(counted);
    for (int v = 0; v < 256; ++v) {
        const uint32_t c = counts[0][v] + counts[1][v] + counts[2][v] + counts[3][v];
        if (c > 0) {
            const double p = c / n;
            bits -= p * std::log2(p);
        }
    }
    return bits;
}

// Whether ISA-L's fastest deflate gets the block below its size.
bool fast_deflate_shortens(const unsigned char* data, size_t size, std::vector<unsigned char>& scratch) {
    const size_t room = size + ISAL_DEF_LVL1_DEFAULT;
    if (scratch.size() < room)
        scratch.resize(room);
    isal_zstream z;
    isal_deflate_stateless_init(&z);
    z.level = 1;
    z.level_buf = scratch.data() + size;
    z.level_buf_size = ISAL_DEF_LVL1_DEFAULT;
    z.next_in = const_cast<unsigned char*>(data);
    z.avail_in = static_cast<uint32_t>(size);
    z.next_out = scratch.data();
    z.avail_out = static_cast<uint32_t>(size); // no room for more than the block: then it does not shorten
    z.end_of_stream = 1;
    return isal_deflate_stateless(&z) == COMP_OK && z.avail_out > 0;
}

} // namespace

bool store_rather(const unsigned char* data, size_t size, std::vector<unsigned char>& scratch) {
    if (size < LEAST_JUDGED || size > UINT32_MAX)
        return false;
    return bits_per_byte(data, size) >= NOISE_BITS && !fast_deflate_shortens(data, size, scratch);
}

size_t stored_bound(size_t size) { return size + 5 * (size / STORED_MOST + 1); }

size_t put_stored(const unsigned char* data, size_t size, bool last, unsigned char* out) {
    unsigned char* at = out;
    size_t done = 0;
    do {
        const size_t n = std::min(STORED_MOST, size - done);
        const bool final = last && done + n == size;
        // The block's three header bits start on a byte boundary; the rest of that byte is padding.
        *at++ = final ? 1 : 0;
        *at++ = static_cast<unsigned char>(n);
        *at++ = static_cast<unsigned char>(n >> 8);
        *at++ = static_cast<unsigned char>(~n);
        *at++ = static_cast<unsigned char>(~n >> 8);
        if (n > 0) // an empty last block has no data, and may have no buffer
            std::memcpy(at, data + done, n);
        at += n;
        done += n;
    } while (done < size);
    return static_cast<size_t>(at - out);
}

} // namespace plat::zip
