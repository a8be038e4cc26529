// The registry of resets that puts the process-wide state back between tests.
#include "platform/os/state_resets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/os/clock.h"
#include "platform/os/random_bytes.h"
#include "platform/os/worker_pool.h"

namespace {

// Variables of every kind a seam comes in, kept as they start.
int counT = 7;
std::string namE = "start";
char digitS[4] = {'1', '2', '3', 0};
std::optional<unsigned> choicE;
bool (*hooK)() = nullptr;
[[maybe_unused]] const bool kept = plat::os::keep_initial(counT, namE, digitS, choicE, hooK);

// Two resets registered one after the other, which say when they ran.
std::vector<int> ran_in_order;
[[maybe_unused]] const bool first = plat::os::add_state_reset([] { ran_in_order.push_back(1); });
[[maybe_unused]] const bool second = plat::os::add_state_reset([] { ran_in_order.push_back(2); });

bool always() { return true; }

TEST(StateResets, PutBackTheValuesTheVariablesStartedWith) {
    counT = 9;
    namE = "changed by a test";
    digitS[0] = 'x';
    digitS[2] = 0;
    choicE = 3u;
    hooK = always;
    plat::os::reset_process_state();
    EXPECT_EQ(counT, 7);
    EXPECT_EQ(namE, "start");
    EXPECT_STREQ(digitS, "123");
    EXPECT_FALSE(choicE.has_value());
    EXPECT_EQ(hooK, nullptr);
}

TEST(StateResets, RunInTheOrderTheyWereRegisteredAndEveryTime) {
    ran_in_order.clear();
    plat::os::reset_process_state();
    plat::os::reset_process_state();
    EXPECT_EQ(ran_in_order, (std::vector<int>{1, 2, 1, 2}));
}

// The platform's own seams register theirs where they are defined.
TEST(StateResets, ThePlatformSeamsGoBackToTheRealOnes) {
    const unsigned machine_workers = plat::os::worker_count();
    plat::os::set_test_now(1773151620);
    plat::os::set_test_tick_count(5u);
    plat::os::set_worker_count(1u);
    (void)plat::os::set_random_source([](void* buf, size_t n) {
        std::fill_n(static_cast<unsigned char*>(buf), n, 0);
        return true;
    });
    plat::os::reset_process_state();
    EXPECT_NE(plat::os::now(), 1773151620);
    EXPECT_EQ(plat::os::set_random_source(nullptr), nullptr);
    EXPECT_EQ(plat::os::worker_count(), machine_workers);
    // The machine has run for longer than 5 ms.
    EXPECT_GT(plat::os::tick_count(), 5u);
}

} // namespace
