// Draws for random polynomials: the generator bank or the kernel's generator.
#include "crypto/pubkey/keypair/draw_source.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdlib>

#include "crypto/bank/generator_bank.h"
#include "crypto/bank/random_draws.h"

TDrawSource poly_draW = TDrawSource::kernel;

namespace {

unsigned long long kernel_word() {
    unsigned long long w = 0;
    auto* at = reinterpret_cast<unsigned char*>(&w);
    size_t got = 0;
    while (got < sizeof w) {
        const ssize_t r = ::getrandom(at + got, sizeof w - got, 0);
        if (r > 0)
            got += static_cast<size_t>(r);
        else if (errno != EINTR)
            std::abort(); // without the kernel's generator no key may be made at all
    }
    return w;
}

} // namespace

unsigned long long kernel_below(unsigned long long n) {
    // Rejection keeps every value equally likely.
    const unsigned long long threshold = (0ULL - n) % n; // 2^64 mod n
    for (;;) {
        const unsigned long long w = kernel_word();
        if (w >= threshold) return w % n;
    }
}

long long draw_value(long long lo, long long hi) {
    if (hi <= lo) return lo;
    if (poly_draW == TDrawSource::bank) return random(lo, hi);
    return lo + static_cast<long long>(kernel_below(static_cast<unsigned long long>(hi - lo) + 1));
}

bool draw_seq(TListN<int>& out, int n, TListN<int>& pool) {
    if (poly_draW == TDrawSource::bank) return random_seq(out, n, pool);
    const int size = pool.Num_ele();
    if (size < n || n < 0) return false;
    out.Stretch(n);
    int k = size;
    for (int t = 1; t <= n; ++t) {
        const int r = static_cast<int>(draw_value(1, k));
        out[t] = pool[r];
        if (r != k) pool.Swap(r, k);
        --k;
    }
    pool.Stretch(size - n);
    return true;
}
