#include "platform/os/large_buffer.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>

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

void TLargeFree::operator()(unsigned char* p) const noexcept {
    if (p)
        (void)munmap(p, size);
}

// Mapped for itself rather than taken from the heap: the heap hands a large block out of
// memory that it trims back and faults in again, and what it last trimmed to depends on
// what the process did before, so the same unpacking ran at times at half its speed.
TLargeBlock new_large_block(size_t n, size_t& size) {
    size = std::max<size_t>(LARGE_PAGE, (n + LARGE_PAGE - 1) & ~(LARGE_PAGE - 1));
    // Mapped a large page longer, then cut to begin and end on large pages.
    void* const whole = mmap(nullptr, size + LARGE_PAGE, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (whole == MAP_FAILED) {
        size = 0;
        return TLargeBlock(nullptr, TLargeFree{0});
    }
    const auto at = reinterpret_cast<uintptr_t>(whole);
    const auto from = (at + LARGE_PAGE - 1) & ~(LARGE_PAGE - 1);
    if (from > at)
        (void)munmap(whole, from - at);
    if (const uintptr_t end = at + size + LARGE_PAGE; end > from + size)
        (void)munmap(reinterpret_cast<void*>(from + size), end - (from + size));
    auto* const block = reinterpret_cast<unsigned char*>(from);
    prefer_large_pages(block, size);
    return TLargeBlock(block, TLargeFree{size});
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
