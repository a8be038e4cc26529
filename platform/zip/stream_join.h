#pragma once

// libdeflate deflates a block in about half zlib's time, to the same size, but only as a whole
// stream: its last deflate block is marked final, and the stream ends on whatever bit that
// block ends. A block that is to be followed by more of the same stream must instead leave
// the stream open and end on a byte boundary, as zlib's sync flush leaves it.
//
// TStreamJoin turns a whole stream into such a piece. It walks the stream's codes (see
// deflate_walk.h, which copies no bytes and so costs a fraction of an inflate) to find where
// the final block starts and where it ends, and to check that the stream stands for exactly
// the plain size; then it clears the final flag and appends the empty stored block of a sync
// flush.

#include <cstddef>

#include "platform/zip/deflate_walk.h"

namespace plat::zip {

// Room an opened stream needs beyond the whole one: the empty stored block and its padding.
constexpr size_t JOIN_EXTRA = 5;

class TStreamJoin {
public:
    // `packed` holds a whole raw deflate stream of `size` bytes, with room for JOIN_EXTRA
    // more, that should inflate to `plain_size` bytes. Returns the length of the opened
    // stream, or 0 when it is not such a stream (nothing else is then promised of `packed`).
    size_t Open(unsigned char* packed, size_t size, size_t plain_size);

private:
    TDeflateWalk walK;
};

} // namespace plat::zip
