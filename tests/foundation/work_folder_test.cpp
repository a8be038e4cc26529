/*
 * Checks where the tests may put their files: a root is chosen from environment values, private
 * folders are made below it, and temporary space is refused. The fixture points TMPDIR at an
 * ordinary system folder, so that the refusal can be told apart from a fixed test for /tmp. The
 * choice is tested as a plain function of three values, and the effect on the program as a whole
 * by starting this executable again through a shell.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "foundation/files/temp_space.h"
#include "tests/support/work_folder.h"

namespace {

namespace fs = std::filesystem;

class WorkFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // The value is copied because setenv may invalidate the pointer from getenv. The optional
        // keeps an unset variable apart from an empty one, so that TearDown can restore either
        // state.
        if (const char* t = std::getenv("TMPDIR"))
            saved_tmpdir_ = t;
        ::setenv("TMPDIR", "/usr/share", 1); // any existing folder outside /tmp
    }
    void TearDown() override {
        if (saved_tmpdir_)
            ::setenv("TMPDIR", saved_tmpdir_->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }

private:
    std::optional<std::string> saved_tmpdir_;
};

TEST_F(WorkFolder, RootFollowsTheVariablesInOrderAndRefusesTemporarySpace) {
    struct Case {
        const char* test_root;
        const char* cache_home;
        const char* home;
        const char* root; // "" when refused
    } const cases[] = {
        {"/srv/zt", "/srv/cache", "/srv/home", "/srv/zt"},
        {"", "/srv/cache", "/srv/home", "/srv/cache/zelvane-tests"},
        {nullptr, "", "/srv/home", "/srv/home/.cache/zelvane-tests"},
        {nullptr, nullptr, "/srv/home", "/srv/home/.cache/zelvane-tests"},
        {"/srv/a/../zt", nullptr, "/srv/home", "/srv/zt"},
        {"/tmp/zt", "/srv/cache", "/srv/home", ""},
        {nullptr, "/srv/TEMP/cache", "/srv/home", ""},
        {nullptr, nullptr, "/usr/share/home", ""}, // below $TMPDIR
        {nullptr, nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.test_root ? c.test_root : "(unset)") + " " + (c.cache_home ? c.cache_home : "-") +
                     " " + (c.home ? c.home : "-"));
        // The first value that is set and not empty decides: the test root as it stands, the cache
        // folder with "zelvane-tests" added, or the home folder with ".cache/zelvane-tests". A
        // refused value is not passed over: "/tmp/zt" fails although the cache folder after it
        // would do. The path is normalised, so "/srv/a/../zt" becomes "/srv/zt", and TEMP is
        // recognised in capitals.
        const TWorkRootChoice choice = choose_work_root(c.test_root, c.cache_home, c.home);
        if (*c.root) {
            EXPECT_EQ(choice.root, fs::path(c.root));
            EXPECT_EQ(choice.problem, "");
        } else {
            EXPECT_NE(choice.problem.find("ZELVANE_TEST_ROOT"), std::string::npos) << choice.problem;
        }
    }
}

TEST_F(WorkFolder, FoldersAreNewPrivateAndOutsideTemporarySpace) {
    const fs::path a = make_work_folder("probe");
    const fs::path b = make_work_folder("probe");
    EXPECT_NE(a, b);
    ::unsetenv("TMPDIR");
    for (const fs::path& f : {a, b}) {
        EXPECT_TRUE(fs::is_directory(f));
        EXPECT_TRUE(fs::is_empty(f));
        EXPECT_EQ(f.parent_path(), test_work_root());
        // Owner rights alone means that no bit for group or others is set.
        EXPECT_EQ((fs::status(f).permissions() & fs::perms::all), fs::perms::owner_all);
        EXPECT_FALSE(in_temp_space(f.string()));
        fs::remove_all(f);
    }
}

// The whole program, started again with a root in temporary space: it stops before any test
// and says which variable to set.
TEST_F(WorkFolder, RootInTemporarySpaceStopsTheProgramWithAHint) {
    // readlink writes no terminator; the length it returns marks the end, and one byte of the
    // buffer is kept back.
    char self[4096] = {};
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    // The path goes through a shell, so it is put in single quotes. A quote inside it closes the
    // string, adds an escaped quote and opens the string again.
    std::string quoted = "'";
    for (char ch : std::string(self, static_cast<size_t>(n)))
        quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    quoted += "'";
    const std::string command =
        "ZELVANE_TEST_ROOT=/tmp/zelvane-tests-refused " + quoted + " --gtest_filter=WorkFolder.* 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[512];
    // The output is read to its end before pclose, so the child cannot block on a full pipe or
    // lose its reader.
    while (size_t got = std::fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, got);
    const int status = ::pclose(pipe);
    // The exit code has a meaning only if the child ended by itself and not by a signal.
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(WEXITSTATUS(status), 2) << output;
    EXPECT_NE(output.find("temporary space"), std::string::npos) << output;
    EXPECT_NE(output.find("set ZELVANE_TEST_ROOT"), std::string::npos) << output;
    // Google Test prints this mark when it starts a test, so its absence shows that the program
    // stopped earlier.
    EXPECT_EQ(output.find("[ RUN"), std::string::npos) << "no test may run: " << output;
    EXPECT_FALSE(fs::exists("/tmp/zelvane-tests-refused"));
}

} // namespace
