#include "platform/os/large_buffer.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace plat::os {

namespace {

constexpr uintptr_t LARGE_PAGE = 2u << 20;

} // namespace

void prefer_large_pages(void* data, size_t n) {
    // Only whole large pages inside the block can be given as such.
    const auto from = (reinterpret_cast<uintptr_t>(data) + LARGE_PAGE - 1) & ~(LARGE_PAGE - 1);
    const auto to = (reinterpret_cast<uintptr_t>(data) + n) & ~(LARGE_PAGE - 1);
    if (to > from)
        (void)madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

void TLargeFree::operator()(unsigned char* p) const noexcept { std::free(p); }

TLargeBlock new_large_block(size_t n, size_t& size) {
    size = std::max<size_t>(LARGE_PAGE, (n + LARGE_PAGE - 1) & ~(LARGE_PAGE - 1));
    TLargeBlock block(static_cast<unsigned char*>(std::aligned_alloc(LARGE_PAGE, size)));
    if (block)
        prefer_large_pages(block.get(), size);
    else
        size = 0;
    return block;
}

void size_large_buffer(std::vector<unsigned char>& buf, size_t n) {
    if (buf.capacity() < n) {
        std::vector<unsigned char> fresh;
        fresh.reserve(n);
        prefer_large_pages(fresh.data(), n);
        fresh.assign(buf.begin(), buf.end());
        buf.swap(fresh);
    }
    buf.resize(n);
}

} // namespace plat::os
