/*
 * Draws every value through one path: the bounded draw and the stopping variant both go through
 * kernel_random_bytes, which asks the source held in sourcE or, when that is null, getrandom. A
 * failure travels back as false, except in the stopping variant, which aborts.
 */
#include "platform/os/random_bytes.h"

#include "platform/os/state_resets.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace plat::os {

namespace {

bool from_kernel(void* buf, size_t n) {
    auto* at = static_cast<unsigned char*>(buf);
    size_t done = 0;
    while (done < n) {
        const ssize_t got = ::getrandom(at + done, n - done, 0);
        // getrandom may return fewer bytes than asked, so the loop goes on from what is done; a
        // signal only repeats the call.
        if (got > 0)
            done += static_cast<size_t>(got);
        else if (got < 0 && errno == EINTR)
            continue;
        else
            return false;
    }
    return true;
}

TRandomSource sourcE = nullptr;
[[maybe_unused]] const bool source_reset = keep_initial(sourcE);

} // namespace

bool kernel_random_bytes(void* buf, size_t n) {
    if (n == 0)
        return true;
    return sourcE ? sourcE(buf, n) : from_kernel(buf, n);
}

bool kernel_random_below(uint64_t n, uint64_t& value) {
    // n = 0 has no valid result and fails; n = 1 can only give 0, so nothing is drawn.
    if (n <= 1) {
        value = 0;
        return n == 1;
    }
    // Rejects the top end of the 64-bit space that would make small values likelier.
    const uint64_t threshold = (0 - n) % n; // 2^64 mod n
    for (;;) {
        uint64_t w = 0;
        if (!kernel_random_bytes(&w, sizeof w))
            return false;
        // With n = 10 the threshold is 6: draws 0 to 5 are thrown away, which leaves a multiple of
        // 10 values, so each remainder is equally likely.
        if (w >= threshold) {
            value = w % n;
            return true;
        }
    }
}

void kernel_random_bytes_or_stop(void* buf, size_t n) {
    if (!kernel_random_bytes(buf, n))
        stop_without_random();
}

void stop_without_random() {
    std::fputs("The kernel's random generator is not available; stopping rather than use a predictable value.\n",
               stderr);
    std::abort();
}

TRandomSource set_random_source(TRandomSource source) {
    const TRandomSource previous = sourcE;
    sourcE = source;
    return previous;
}

} // namespace plat::os
