// The test programs' entry point: GoogleTest with the environment that resets the
// process-wide state around every test.
#include "tests/support/state/fresh_state.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

void reset_all() { plat::os::reset_process_state(); }

// Before the fixture is made and after it is gone, so that neither a fixture's own set-up
// nor its clean-up is undone.
class TResetAroundTests final : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { reset_all(); }
    void OnTestEnd(const ::testing::TestInfo&) override { reset_all(); }
};

class TFreshStateEnvironment final : public ::testing::Environment {
public:
    void SetUp() override {
        reset_all();
        ::testing::UnitTest::GetInstance()->listeners().Append(new TResetAroundTests);
    }
};

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleMock(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new TFreshStateEnvironment);
    return RUN_ALL_TESTS();
}
