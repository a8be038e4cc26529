#include "platform/zip/stream_join.h"

#include <cstdint>

namespace plat::zip {

TStreamJoin::~TStreamJoin() {
    if (readY)
        inflateEnd(&streaM);
}

size_t TStreamJoin::Open(unsigned char* packed, size_t size, unsigned char* plain, size_t plain_size) {
    if (!readY) {
        if (inflateInit2(&streaM, -15) != Z_OK)
            return 0;
        readY = true;
    } else if (inflateReset(&streaM) != Z_OK) {
        return 0;
    }
    streaM.next_in = packed;
    streaM.avail_in = static_cast<uInt>(size);
    // One byte more than the plain size: a stream that gives more is caught.
    streaM.next_out = plain;
    streaM.avail_out = static_cast<uInt>(plain_size + 1);
    // Deflate's bits run from the lowest bit of each byte up; `header` is the bit the block
    // being walked starts at.
    uint64_t header = 0, end = 0;
    for (;;) {
        // Z_BLOCK stops after each block's end code, before the next header is read, with
        // the unused bits of the last byte taken in the low bits of data_type; 64 says that
        // the block just ended is the final one.
        if (inflate(&streaM, Z_BLOCK) != Z_OK || !(streaM.data_type & 128))
            return 0;
        const uint64_t at = static_cast<uint64_t>(streaM.next_in - packed) * 8 - (streaM.data_type & 7);
        if (streaM.data_type & 64) {
            end = at;
            break;
        }
        header = at;
    }
    if (streaM.total_out != plain_size || streaM.avail_in != 0)
        return 0;
    packed[header / 8] &= static_cast<unsigned char>(~(1u << (header % 8)));
    // The empty stored block: three bits 0 (not final, stored), zeros up to the byte
    // boundary, then its length 0 and the length's complement.
    const size_t aligned = static_cast<size_t>((end + 3 + 7) / 8);
    const size_t tail = static_cast<size_t>(end / 8);
    const unsigned kept = end % 8 == 0 ? 0 : packed[tail] & ((1u << (end % 8)) - 1);
    packed[tail] = static_cast<unsigned char>(kept);
    for (size_t i = tail + 1; i < aligned; ++i)
        packed[i] = 0;
    const unsigned char stored_empty[4] = {0x00, 0x00, 0xff, 0xff};
    for (size_t i = 0; i < 4; ++i)
        packed[aligned + i] = stored_empty[i];
    return aligned + 4;
}

} // namespace plat::zip
