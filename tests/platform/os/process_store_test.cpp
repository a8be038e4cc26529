/*
 * Exercises three things against the real system: cutting a command line into arguments, running
 * child processes, and keeping settings on disk. The splitting cases are a table of lines and
 * expected arguments. The process tests start programs such as sh and sleep, then wait for them or
 * end them, and judge the outcome by exit codes, process ids and files the children leave in a
 * temporary folder. Where a signal's effect matters, the child first creates a marker file and the
 * test polls for it. The settings tests send the store to a temporary folder through an
 * environment variable.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/os/process.h"
#include "platform/os/settings_store.h"
#include "tests/platform/os/temp_folder.h"

using namespace plat::os;

namespace {

struct TSplitCase {
    const char* line;
    std::vector<std::string> args;
};

class SplitCommandLine : public ::testing::TestWithParam<TSplitCase> {};

TEST_P(SplitCommandLine, SplitsIntoArgumentsAtBlanksAndQuotes) {
    EXPECT_EQ(split_command_line(GetParam().line), GetParam().args);
}

// Backslashes are special only before a quote: a\\"b c" gives a\b c, a\"b gives a"b, and
// c:\path\file keeps its own. Inside quotes a doubled quote stands for one. A pair of empty quotes
// is one empty argument, while an empty line gives none.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitCommandLine,
    ::testing::Values(TSplitCase{"prog a b", {"prog", "a", "b"}}, TSplitCase{"  prog\t a  ", {"prog", "a"}},
                      TSplitCase{"\"/opt/my app/run\" \"two words\"", {"/opt/my app/run", "two words"}},
                      TSplitCase{"a\"b c\"d", {"ab cd"}}, TSplitCase{"\"\"", {""}},
                      TSplitCase{"x \"say \"\"hi\"\"\"", {"x", "say \"hi\""}}, TSplitCase{"a\\\\\"b c\"", {"a\\b c"}},
                      TSplitCase{"a\\\"b", {"a\"b"}}, TSplitCase{"c:\\path\\file", {"c:\\path\\file"}},
                      TSplitCase{"x; rm -rf / $(id)", {"x;", "rm", "-rf", "/", "$(id)"}}, TSplitCase{"", {}}),
    [](const ::testing::TestParamInfo<TSplitCase>& c) { return "case" + std::to_string(c.index); });

TEST(Process, StartsWithoutAShellAndReadsTheExitCode) {
    TTempFolder tmp;
    TProcess p;
    ASSERT_TRUE(start_process("sh", {"-c", "pwd > out; exit 7"}, tmp.path(), p));
    int code = -1;
    ASSERT_TRUE(wait_process(p, -1, code));
    EXPECT_EQ(code, 7);
    // The relative redirection and the output of pwd both show that the child began in the folder
    // it was given.
    EXPECT_EQ(read_all(tmp / "out"), tmp.path() + "\n");
    // Shell syntax in an argument stays text.
    ASSERT_TRUE(start_process("/bin/echo", {"$(touch " + tmp.path() + "/pwned)"}, tmp.path(), p));
    ASSERT_TRUE(wait_process(p, 30000, code));
    EXPECT_EQ(code, 0);
    // Had a shell expanded the argument, touch would have left a second file here.
    EXPECT_EQ(listing(tmp.path()), "out");
}

TEST(Process, MissingProgramFailsAsNotFound) {
    TProcess p;
    // The start itself must report the missing program, both for a full path and for a bare name;
    // an exit code from a child would come too late for the caller.
    EXPECT_EQ(start_process("/no/such/program", {}, "", p).code, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(start_process("no-such-program-zelvane", {}, "", p).code, ERROR_FILE_NOT_FOUND);
}

TEST(Process, TimeLimitEndsTheGroup) {
    TProcess p;
    ASSERT_TRUE(start_process("sleep", {"30"}, "", p, true));
    int code = 0;
    EXPECT_EQ(wait_process(p, 30, code).code, ERROR_WAIT_TIMEOUT);
    // Copied first, because end_process sets p.pid to -1 and the last check still needs the
    // number.
    pid_t pid = p.pid;
    EXPECT_TRUE(end_process(p, 0));
    EXPECT_EQ(p.pid, -1);
    EXPECT_FALSE(process_alive(pid));
}

// Running, not a zombie waiting for a parent that may never collect it.
bool running(pid_t pid) {
    const std::string stat = read_all("/proc/" + std::to_string(pid) + "/stat");
    // The name in parentheses may itself hold blanks or parentheses, so the last one is the anchor
    // and the state letter stands two places on. In "42 (sleep) Z 1" the anchor is at 9 and Z at
    // 11. An empty text has no anchor and counts as not running.
    const size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

// Whether `done` came true before the bound (generous: the machine may be busy).
template <typename TDone> bool within_seconds(int seconds, TDone done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    // The condition is tested before the clock, so one that came true during the last sleep still
    // counts even if the bound has passed.
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        ::usleep(10000);
    }
    return true;
}

// A group whose leader saves on SIGTERM and whose member ignores it: the leader ends within
// the grace period, the member is killed with the group.
TEST(Process, EndingAsksWithTermFirstThenKillsWhatStaysOn) {
    TTempFolder tmp;
    TProcess p;
    // Each shell says when its trap is set: a TERM sent before would end it at once.
    ASSERT_TRUE(start_process("sh",
                              {"-c", "(trap '' TERM; : > member_ready; exec sleep 30) & echo $! > member; "
                                     "trap 'echo saved > saved; exit 0' TERM; : > ready; while :; do sleep 0.05; done"},
                              tmp.path(), p, true));
    const auto exists = [&](const char* name) { return ::access((tmp / name).c_str(), F_OK) == 0; };
    ASSERT_TRUE(within_seconds(30, [&] { return exists("ready") && exists("member_ready"); }))
        << "the shells never started";
    // The shell writes this file before it creates ready, so the number is complete by now. atoi
    // gives 0 for an empty text, which the next line refuses.
    const pid_t member = std::atoi(read_all(tmp / "member").c_str());
    ASSERT_GT(member, 0);
    const pid_t leader = p.pid;
    EXPECT_TRUE(end_process(p));
    // The trap writes this file, so its presence proves that the leader got TERM and had time to
    // act before any KILL.
    EXPECT_EQ(read_all(tmp / "saved"), "saved\n");
    EXPECT_FALSE(process_alive(leader));
    // The member is the leader's child, not the test's, so the test cannot collect it. It may
    // linger as a zombie, which running() counts as ended.
    EXPECT_TRUE(within_seconds(30, [&] { return !running(member); }));
}

TEST(Process, ATermIgnoredEndsWithKillAfterTheGrace) {
    TTempFolder tmp;
    TProcess p;
    // The shell says when it ignores TERM: a TERM sent before would end it at once.
    ASSERT_TRUE(
        start_process("sh", {"-c", "trap '' TERM; : > ready; while :; do sleep 0.05; done"}, tmp.path(), p, true));
    ASSERT_TRUE(within_seconds(30, [&] { return ::access((tmp / "ready").c_str(), F_OK) == 0; }))
        << "the shell never started";
    // Taken only after the shell is ready, so a slow start cannot pass for the grace period.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(end_process(p, 300));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, std::chrono::milliseconds(300)); // the grace was given
    EXPECT_EQ(p.pid, -1);
}

// The store finds its folder through XDG_CONFIG_HOME, so each test works in a temporary folder of
// its own and leaves the user's settings alone.
class SettingsStore : public ::testing::Test {
protected:
    void SetUp() override { ::setenv("XDG_CONFIG_HOME", config.path().c_str(), 1); }
    void TearDown() override { ::unsetenv("XDG_CONFIG_HOME"); }
    TTempFolder config;
};

TEST_F(SettingsStore, MissingKeyIsSilentMissingValueIsEmpty) {
    // Both start with the opposite of what is expected, so the checks show that found was written
    // and value was left as it was.
    std::string value = "untouched";
    bool found = true;
    ASSERT_TRUE(read_setting("Software\\Quenor", "x", value, found));
    EXPECT_FALSE(found);
    EXPECT_EQ(value, "untouched");
    ASSERT_TRUE(write_setting("Software\\Quenor\\Zelvane", "Folder", "/home/ann"));
    // Key and value names are found whatever their letter case.
    ASSERT_TRUE(read_setting("software\\quenor\\zelvane", "FOLDER", value, found));
    EXPECT_TRUE(found);
    EXPECT_EQ(value, "/home/ann");
    // A key that exists without the value asked for counts as found and empties the text, unlike a
    // missing key, which leaves it alone.
    ASSERT_TRUE(read_setting("Software\\Quenor\\Zelvane", "Other", value, found));
    EXPECT_TRUE(found);
    EXPECT_EQ(value, "");
    ASSERT_TRUE(read_setting("Software\\Quenor", "", value, found)); // a parent exists too
    EXPECT_TRUE(found);
}

TEST_F(SettingsStore, StoresAwkwardTextsAndDefaultValuesPrivately) {
    // Holds the characters a line-based file could trip over: the equals sign, backslash, brackets
    // and line ends.
    const std::string awkward = "a=b\\c\n[x]\r\nend";
    ASSERT_TRUE(write_setting("K\\with=sign]", "na=me", awkward));
    ASSERT_TRUE(write_setting("K\\with=sign]", "", "default"));
    ASSERT_TRUE(write_setting("K\\with=sign]", "NA=ME", "second")); // same name, other case
    std::string value;
    bool found = false;
    ASSERT_TRUE(read_setting("K\\with=sign]", "na=me", value, found));
    EXPECT_EQ(value, "second");
    ASSERT_TRUE(read_setting("K\\with=sign]", "", value, found));
    EXPECT_EQ(value, "default");
    // The awkward text under the first key was replaced by "second", so its round trip is checked
    // under a key of its own.
    ASSERT_TRUE(write_setting("K2", "v", awkward));
    ASSERT_TRUE(read_setting("K2", "v", value, found));
    EXPECT_EQ(value, awkward);
    struct stat st {};
    ASSERT_EQ(::stat(settings_store_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Only the store and its lock may remain, so a leftover work file from any of the writes would
    // show here.
    EXPECT_EQ(listing(config / "zelvane"), "registry.conf registry.lock");
}

} // namespace
