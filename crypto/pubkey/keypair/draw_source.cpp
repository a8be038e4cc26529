// Draws for random polynomials: the generator bank or the kernel's generator.
#include "crypto/pubkey/keypair/draw_source.h"

#include <cstdint>

#include "crypto/bank/generator_bank.h"
#include "crypto/bank/random_draws.h"
#include "platform/os/random_bytes.h"

TDrawSource poly_draW = TDrawSource::kernel;

unsigned long long kernel_below(unsigned long long n) {
    uint64_t v = 0;
    // Without the kernel's generator no key may be made at all.
    if (!plat::os::kernel_random_below(n, v))
        plat::os::stop_without_random();
    return v;
}

long long draw_value(long long lo, long long hi) {
    if (hi <= lo)
        return lo;
    if (poly_draW == TDrawSource::bank)
        return random(lo, hi);
    return lo + static_cast<long long>(kernel_below(static_cast<unsigned long long>(hi - lo) + 1));
}

bool draw_seq(TListN<int>& out, int n, TListN<int>& pool) {
    // The bank's own draw keeps a pair made from a creation key the same as ever: random(1, 1)
    // takes a value of the bank where draw_value would take none.
    if (poly_draW == TDrawSource::bank)
        return random_seq(out, n, pool);
    return draw_from_pool(out, n, pool, draw_value);
}
