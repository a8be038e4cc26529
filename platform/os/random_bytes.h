#pragma once

// The one source of values that must be unpredictable and that no stored format fixes:
// random file keys, the random polynomials of key pairs and key wraps, random output and
// work names, the overwrite data of the secure erase. They come from the kernel's generator
// (getrandom), never from anything a user's key or the clock could give away. It fails
// closed: when the kernel gives nothing, the caller is told and must give up what it was
// making; nothing predictable ever stands in.

#include <cstddef>
#include <cstdint>

namespace plat::os {

// Fills buf with n random bytes; false (buf then holds no usable value) when the kernel's
// generator is not available.
[[nodiscard]] bool kernel_random_bytes(void* buf, size_t n);

// A value uniform in 0..n-1 (n > 0), without bias; false as above.
[[nodiscard]] bool kernel_random_below(uint64_t n, uint64_t& value);

// Where no result can carry the failure (a name must be drawn), the program stops instead
// of going on with a predictable value.
void kernel_random_bytes_or_stop(void* buf, size_t n);
[[noreturn]] void stop_without_random();

// Tests replace the kernel by a fixed stream so that outputs can be frozen, or by a failing
// one; null restores the kernel. Returns the previous source.
using TRandomSource = bool (*)(void* buf, size_t n);
TRandomSource set_random_source(TRandomSource source);

} // namespace plat::os
