// Random values drawn from the kernel.
#include "crypto/names/kernel_random.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdint>

#include "crypto/bank/random_draws.h"
#include "foundation/diag/debug_msg.h"
#include "foundation/text/tstring.h"

namespace {

void fill_from_kernel(unsigned char* buf, size_t n) {
    size_t done = 0;
    while (done < n) {
        ssize_t got = getrandom(buf + done, n - done, 0);
        if (got > 0) {
            done += static_cast<size_t>(got);
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        // A kernel without getrandom: the bank is better than a constant, and the report
        // tells the user that the values are weaker than they should be.
        debug_msg(u"The kernel's random source failed; using the program's generator", 1);
        random_bytes(buf + done, static_cast<int>(n - done));
        return;
    }
}

TRandomFill filL = nullptr;

} // namespace

void kernel_random_bytes(unsigned char* buf, size_t n) {
    if (n == 0) return;
    if (filL)
        filL(buf, n);
    else
        fill_from_kernel(buf, n);
}

int kernel_random(int lo, int hi) {
    if (hi <= lo) return lo;
    const uint64_t range = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo) + 1;
    // Rejects the top end of the 32-bit space that would make small values likelier.
    const uint64_t limit = (uint64_t{1} << 32) - (uint64_t{1} << 32) % range;
    for (;;) {
        unsigned char b[4];
        kernel_random_bytes(b, sizeof b);
        const uint64_t v = uint64_t{b[0]} | uint64_t{b[1]} << 8 | uint64_t{b[2]} << 16 | uint64_t{b[3]} << 24;
        if (v < limit) return static_cast<int>(lo + static_cast<int64_t>(v % range));
    }
}

void kernel_random_str(TString& out, int min, int max, bool first_ok, const char* set, int size) {
    out = u"";
    if (!set || size < 2) return;
    const int n = kernel_random(min, max);
    for (int i = 0; i < n; ++i)
        out << static_cast<char16_t>(
            static_cast<unsigned char>(set[kernel_random(i == 0 && !first_ok ? 1 : 0, size - 1)]));
}

TRandomFill set_random_fill(TRandomFill fill) {
    TRandomFill previous = filL;
    filL = fill;
    return previous;
}
