#pragma once

#include <cstddef>
#include <cstdint>

namespace plat::zip {

// The CRC-32 of ZIP entries, continued over data: crc32_update(0, a) then (that, b) gives the
// checksum of a followed by b, the same value as zlib's crc32. On processors with carry-less
// multiplication the bulk of the data is folded 64 or 256 bytes at a time, which is five to
// fifteen times faster than zlib's tables; unpacking a large file spends a good part of its
// time here otherwise.
uint32_t crc32_update(uint32_t crc, const void* data, size_t size);

} // namespace plat::zip
