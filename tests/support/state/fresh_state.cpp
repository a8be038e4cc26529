// The test programs' entry point: GoogleTest with the environment that resets the
// process-wide state around every test.
#include "tests/support/state/fresh_state.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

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

// The per-user runtime folder lists the windows of every running copy of the programs, and
// the per-user state folder holds the journal of cut-off work that a start puts back: a copy
// the user or another test run has open, or work another run left, must not count as the
// run's own, and the run must leave nothing in the user's. So the test program keeps both in
// a folder of its own, below the tests' work root where one is given, removed at the end.
class TOwnUserFolders {
public:
    TOwnUserFolders() {
        // A test that starts the test program again as its child shares its folders with it.
        if (std::getenv(INHERITED) != nullptr)
            return;
        const char* root = std::getenv("ZELVANE_TEST_ROOT");
        std::string pattern = std::string(root && root[0] == '/' ? root : "/tmp") + "/user-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr)
            return;
        folder_ = pattern;
        std::error_code ignored;
        std::filesystem::create_directory(folder_ + "/state", ignored);
        ::setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
        ::setenv("XDG_STATE_HOME", (folder_ + "/state").c_str(), 1);
        ::setenv(INHERITED, folder_.c_str(), 1);
    }
    TOwnUserFolders(const TOwnUserFolders&) = delete;
    TOwnUserFolders& operator=(const TOwnUserFolders&) = delete;
    ~TOwnUserFolders() {
        std::error_code ignored;
        if (!folder_.empty())
            std::filesystem::remove_all(folder_, ignored);
    }

private:
    static constexpr const char* INHERITED = "ZELVANE_TEST_USER_FOLDERS";
    std::string folder_;
};

} // namespace

int main(int argc, char** argv) {
    const TOwnUserFolders user_folders;
    ::testing::InitGoogleMock(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new TFreshStateEnvironment);
    return RUN_ALL_TESTS();
}
