#pragma once

// Blocks that deflate cannot shorten (packed pictures, archives, noise) are stored as they
// are instead: deflating noise costs as much time as deflating text and gains nothing. The
// judgement is cheap: only a block whose bytes look like noise is tried, with the fastest
// deflate there is, and one that this does not shorten is stored; any other block is deflated.

#include <cstddef>
#include <vector>

namespace plat::zip {

// Whether the block of `size` bytes should be stored rather than deflated. `scratch` is room
// the judgement may use; it keeps it for the next block.
bool store_rather(const unsigned char* data, size_t size, std::vector<unsigned char>& scratch);

// Writes data as stored deflate blocks from a byte boundary, the last of them closing the
// stream when `last`; returns the bytes written to out, which has room for stored_bound(size).
size_t put_stored(const unsigned char* data, size_t size, bool last, unsigned char* out);
size_t stored_bound(size_t size);

} // namespace plat::zip
