#include "platform/zip/stream_join.h"

#include <cstdint>

namespace plat::zip {

size_t TStreamJoin::Open(unsigned char* packed, size_t size, size_t plain_size) {
    TDeflateShape shape;
    if (!walK.Walk(packed, size, plain_size, shape) || shape.plain != plain_size)
        return 0;
    const uint64_t header = shape.final_header, end = shape.end;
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
