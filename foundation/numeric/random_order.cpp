#include "foundation/numeric/random_order.h"

#include "foundation/diag/debug_msg.h"
#include "platform/os/clock.h"
#include "platform/os/state_resets.h"

uint32_t seeD = 0;

namespace {

// A linear congruential generator modulo 2^32; the value is bits 16..30 of the state.
constexpr uint32_t RAND_MULTIPLIER = 22695477u;
constexpr uint32_t RAND_INCREMENT = 1u;

uint32_t rand_statE = 1;
[[maybe_unused]] const bool state_reset = plat::os::keep_initial(seeD, rand_statE);

} // namespace

void sys_srand(uint32_t seed) { rand_statE = seed; }

int sys_rand() {
    rand_statE = rand_statE * RAND_MULTIPLIER + RAND_INCREMENT;
    return static_cast<int>((rand_statE >> 16) & 0x7FFFu);
}

uint32_t seed_from_ticks(uint32_t t) {
    const uint32_t r = t % 9000u;
    return ((r + 31u) % 2u == 1u) ? r + 31u : r + 9032u;
}

void new_seed(unsigned seed) {
    seeD = seed != 0 ? seed : seed_from_ticks(plat::os::tick_count());
    sys_srand(seeD);
}

void random_order(TListN<int>& list, int base) {
    if (seeD == 0) {
        debug_msg(u"Random # seed not initialized.\n   Picking new one.", 1);
        new_seed(0);
    }
    const int n = list.Num_ele();
    for (int k = 1; k <= n; ++k)
        list[k] = base + k - 1;
    for (int k = n; k >= 2; --k) {
        // The product is taken in 64 bits: a list of more than 65,537 elements would
        // overflow a 32-bit one and draw a position outside the list.
        const int j = static_cast<int>(static_cast<long long>(sys_rand()) * k / (SYS_RAND_MAX + 1)) + 1;
        if (j != k)
            list.Swap(k, j);
    }
}
