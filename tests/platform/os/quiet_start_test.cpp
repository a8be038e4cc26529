// A quiet start: the child's streams on /dev/null, its own process group, its folder, and
// no search along PATH.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/os/quiet_start.h"
#include "tests/platform/os/temp_folder.h"

using namespace plat::os;

namespace {

TEST(QuietStart, TheChildRunsInItsFolderInAGroupOfItsOwnWithItsStreamsOnNothing) {
    TTempFolder tmp;
    TProcess p;
    // The shell's own descriptors are read from substitutions, which leave them as they are;
    // the report is written last.
    const std::string script = "a=$(readlink /proc/$$/fd/0); b=$(readlink /proc/$$/fd/1); "
                               "c=$(readlink /proc/$$/fd/2); g=$(cut -d' ' -f5 /proc/$$/stat); echo loud; "
                               "printf '%s\\n' \"$a\" \"$b\" \"$c\" \"$g\" $$ \"$(pwd)\" > report; exit 3";
    ASSERT_TRUE(start_quiet_process("/bin/sh", {"-c", script}, tmp.path(), p));
    EXPECT_TRUE(p.own_group);
    int code = -1;
    ASSERT_TRUE(wait_process(p, 30000, code));
    EXPECT_EQ(code, 3);
    std::vector<std::string> lines;
    std::istringstream report(read_all(tmp / "report"));
    for (std::string line; std::getline(report, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "/dev/null");
    EXPECT_EQ(lines[1], "/dev/null");
    EXPECT_EQ(lines[2], "/dev/null");
    EXPECT_EQ(lines[3], lines[4]) << "its process group is its own process id";
    EXPECT_EQ(lines[5], tmp.path());
}

TEST(QuietStart, AProgramIsNeverLookedForAlongThePath) {
    TProcess p;
    EXPECT_FALSE(start_quiet_process("sh", {"-c", "exit 0"}, "", p));
    EXPECT_FALSE(start_quiet_process("/no/such/program", {}, "", p));
    EXPECT_EQ(start_quiet_process("", {}, "", p).code, ERROR_FILE_NOT_FOUND);
    EXPECT_LE(p.pid, 0);
}

} // namespace
