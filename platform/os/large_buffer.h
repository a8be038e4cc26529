#pragma once

// Buffers of several MiB that the engine fills at once. The kernel gives memory a page of
// 4 KiB at a time as it is first touched, and on a virtual machine each of those faults costs
// far more than filling the page does; such a buffer asks for pages of 2 MiB instead, where
// the system has them (a hint: without them it works as before).

#include <cstddef>
#include <memory>
#include <vector>

namespace plat::os {

// Resizes buf to n bytes; a buffer that has to grow for it gets room for n at once, in large
// pages where there are any.
void size_large_buffer(std::vector<unsigned char>& buf, size_t n);

// Asks for large pages behind the memory at data that nothing has touched yet.
void prefer_large_pages(void* data, size_t n);

// A block that begins and ends on large pages, so that all of it can come in them: one made
// with new shares its first and last pages with other memory and leaves them, and a block of
// less than two large pages often all of it, to be taken a small page at a time.
struct TLargeFree {
    size_t size = 0; // of the mapping
    void operator()(unsigned char* p) const noexcept;
};
using TLargeBlock = std::unique_ptr<unsigned char[], TLargeFree>;
// Room for at least n bytes, not cleared; size gets the room made. Null when there is no memory.
TLargeBlock new_large_block(size_t n, size_t& size);

} // namespace plat::os
