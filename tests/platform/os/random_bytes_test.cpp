// The kernel's random generator and its failure: nothing predictable ever stands in.
#include "platform/os/random_bytes.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/os/atomic_file.h"
#include "tests/platform/os/temp_folder.h"

using namespace plat::os;

namespace {

// Stands for a generator that cannot deliver: it fills nothing and reports failure.
bool refuse(void*, size_t) { return false; }

class RandomSource : public ::testing::Test {
protected:
    // The source outlives a test, so the destructor takes the refusing one out again, even when an
    // assertion ends the test early.
    ~RandomSource() override { (void)set_random_source(nullptr); }
};

TEST_F(RandomSource, DrawsDifferEveryTimeAndStayInRange) {
    std::array<unsigned char, 32> a{}, b{};
    ASSERT_TRUE(kernel_random_bytes(a.data(), a.size()));
    ASSERT_TRUE(kernel_random_bytes(b.data(), b.size()));
    EXPECT_NE(a, b);
    for (uint64_t n : {1ull, 2ull, 7ull, 1000ull, 0xFFFFFFFFFFFFFFF1ull}) {
        // Starts at n, outside the allowed range, so a draw that reports success without storing a
        // number fails the check. For n = 1 only 0 passes.
        uint64_t v = n;
        ASSERT_TRUE(kernel_random_below(n, v));
        EXPECT_LT(v, n);
    }
}

TEST_F(RandomSource, AFailingSourceFailsEveryDrawAndTheAtomicWrite) {
    (void)set_random_source(refuse);
    unsigned char byte = 0;
    EXPECT_FALSE(kernel_random_bytes(&byte, 1));
    uint64_t v = 0;
    EXPECT_FALSE(kernel_random_below(10, v));
    // The work name of an atomic write is not guessed from anything else.
    TTempFolder tmp;
    EXPECT_FALSE(atomic_write(tmp / "settings.txt", "x"));
    // Nothing may appear under the final name either.
    EXPECT_NE(::access((tmp / "settings.txt").c_str(), F_OK), 0);
}

TEST_F(RandomSource, NoSourceLeftNothingButTheStop) {
    (void)set_random_source(refuse);
    unsigned char byte = 0;
    // The call ends the process, so the death test runs it in a child and matches the text against
    // what that child wrote to stderr.
    EXPECT_DEATH(kernel_random_bytes_or_stop(&byte, 1), "random generator is not available");
}

} // namespace
