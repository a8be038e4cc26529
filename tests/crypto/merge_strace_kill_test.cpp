// The merge of a real process killed by the kernel at the nth of one of its system calls
// (strace's fault injection: a write, a rename, a removal or a flush), for n sampled across the
// whole run: the next start leaves the user's folder as it was or as merged, no clear entry and
// no line in the journal. Needs root and strace: without them the test says so and is skipped.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "crypto/container/container.h"
#include "crypto/workfile/work_journal.h"
#include "tests/crypto/work_journal_fixture.h"
#include "tests/crypto/zve_support.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* CONTAINER_VARIABLE = "ZELVANE_KILLED_MERGE_OF";

// What the kernel lets the program do to the disk; each has its own count under strace.
const char* const CALLS[] = {"write", "renameat2", "unlinkat", "fsync", "fdatasync"};

// The decrypt that the test below runs in a process of its own, under strace.
class KilledMergeDriver : public ZveTest {};

TEST_F(KilledMergeDriver, DISABLED_DecryptsTheContainerItIsGiven) {
    const char* container = std::getenv(CONTAINER_VARIABLE);
    ASSERT_NE(container, nullptr);
    TString target, path = wide(container), key(KEY), err;
    EXPECT_TRUE(decrypt_file(target, path, key, true, err, nullptr)) << narrow(err);
}

// The path as one word of a shell's command line, whatever spaces it holds.
std::string quoted(const std::string& path) {
    std::string word = "'";
    for (const char c : path)
        word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return word + "'";
}

class MergeKilledByTheKernel : public TWorkJournalTest {
protected:
    void SetUp() override {
        TWorkJournalTest::SetUp();
        if (::geteuid() != 0)
            GTEST_SKIP() << "strace's fault injection is tried as root only";
        if (std::system("strace -V >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "strace is not installed (scripts/setup installs it)";
        album_ = dir_ / "Album";
        user_folder(true);
        TString folder = wide(album_), key(KEY), err, none;
        ASSERT_TRUE(encrypt_file(none, folder, key, 'S', true, err, true, nullptr)) << narrow(err);
        container_ = narrow(folder);
        ::setenv(CONTAINER_VARIABLE, container_.c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv(CONTAINER_VARIABLE);
        (void)take_interrupted_merges();
        TWorkJournalTest::TearDown();
    }

    void user_folder(bool container) { write_merge_album(album_, 10, container); }

    // The driver under strace, killed at the nth call of `call` (0: traced, not killed); the
    // calls of that kind it made.
    long run_driver(const std::string& call, long n) {
        const std::string trace = dir_ / "trace.txt";
        // What a killed driver leaves of its own work folder goes with this test's.
        std::string command =
            "ZELVANE_TEST_ROOT=" + quoted(dir_.path()) + " strace -f -qq -o " + quoted(trace) + " -e trace=" + call;
        if (n > 0)
            command += " -e inject=" + call + ":signal=KILL:when=" + std::to_string(n);
        command += " /proc/" + std::to_string(::getpid()) +
                   "/exe --gtest_also_run_disabled_tests "
                   "--gtest_filter=KilledMergeDriver.DISABLED_DecryptsTheContainerItIsGiven >/dev/null 2>&1";
        (void)std::system(command.c_str());
        std::ifstream lines(trace);
        long calls = 0;
        for (std::string line; std::getline(lines, line);)
            calls += line.find(call + "(") != std::string::npos ? 1 : 0;
        return calls;
    }

    std::string album_;
    std::string container_;
};

TEST_F(MergeKilledByTheKernel, AMergeKilledAtAnyCallIsSettledByTheNextStart) {
    user_folder(false);
    const std::vector<std::string> before = tree_snapshot(album_);
    std::vector<long> totals;
    for (const char* call : CALLS) {
        user_folder(false);
        totals.push_back(run_driver(call, 0));
    }
    const std::vector<std::string> merged = tree_snapshot(album_);
    ASSERT_NE(merged, before) << "the driver did not merge";
    bool cut_half_way = false; // the kills do land inside the merge
    for (size_t c = 0; c < std::size(CALLS); ++c) {
        // About a dozen instants of each kind, spread over the whole run.
        const long step = std::max(1L, totals[c] / 12);
        for (long n = 1; n <= totals[c]; n += step) {
            SCOPED_TRACE(std::string(CALLS[c]) + " " + std::to_string(n) + " of " + std::to_string(totals[c]));
            user_folder(false);
            (void)run_driver(CALLS[c], n);
            cut_half_way = cut_half_way || (tree_snapshot(album_) != before && tree_snapshot(album_) != merged);
            (void)sweep_work_files();
            const std::vector<std::string> now = tree_snapshot(album_);
            EXPECT_TRUE(now == before || now == merged) << ::testing::PrintToString(now);
            EXPECT_EQ(work_entries_in(album_), std::vector<std::string>{});
            for (const std::string& left : names_in(work_journal_folder()))
                EXPECT_TRUE(read_bytes(work_journal_folder() + "/" + left).empty()) << "a line waits in " << left;
            for (const TInterruptedMerge& merge : take_interrupted_merges()) {
                EXPECT_TRUE(merge.put_back);
                EXPECT_TRUE(merge.kept_changed.empty()) << "nobody changed anything";
                EXPECT_FALSE(merge.private_kept);
            }
        }
    }
    EXPECT_TRUE(cut_half_way);
}

} // namespace
