// The test programs' entry point: GoogleTest with the environment that resets the
// process-wide state around every test.
#include "tests/support/state/fresh_state.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<TStateReset>& resets() {
    static std::vector<TStateReset> list;
    return list;
}

void reset_all() {
    for (TStateReset reset : resets())
        reset();
}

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

bool add_state_reset(TStateReset reset) {
    resets().push_back(reset);
    return true;
}

int main(int argc, char** argv) {
    ::testing::InitGoogleMock(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new TFreshStateEnvironment);
    return RUN_ALL_TESTS();
}
