// What a disk can do is learnt by trying it in a private folder there, which goes again with
// everything made in it; a disk that lacks a rename flag, hard links or modes is seen to lack
// them (each stood in for at the seam of file faults), and the local disk is tried once per
// run, not once per folder.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/os/disk_probe.h"
#include "platform/os/file_faults.h"
#include "platform/os/owned_fd.h"
#include "tests/platform/os/temp_folder.h"
#include "tests/platform/zip/told_journal.h"

namespace fs = std::filesystem;
using plat::os::TDiskAbilities;
using plat::os::TDiskAnswers;

namespace {

plat::os::TOwnedFd open_folder(const std::string& path) {
    return plat::os::TOwnedFd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

struct TProbeCase {
    const char* what;
    TDiskAnswers disk;
    bool rename_flags, links_one_file, modes_kept;
};

const TProbeCase PROBE_CASES[] = {
    {"no_rename_flags", {0, true, false, 0}, false, true, true},
    {"no_rename_flags_nor_links_nor_modes", {0, true, true, 0777}, false, false, false},
};

class DiskProbe : public ::testing::TestWithParam<TProbeCase> {};

TEST_P(DiskProbe, SeesWhatTheDiskLacksAndLeavesNothing) {
    const TProbeCase& c = GetParam();
    TTempFolder tmp;
    write_all(tmp / "mine.txt", "mine");
    plat::os::TFailingFiles faults;
    faults.answer_as(c.disk);
    const plat::os::TOwnedFd folder = open_folder(tmp.path());
    const TDiskAbilities disk = plat::os::disk_abilities(folder.Get(), tmp.path());
    ASSERT_TRUE(disk.probed);
    EXPECT_EQ(disk.rename_flags, c.rename_flags);
    EXPECT_EQ(disk.links_one_file, c.links_one_file);
    EXPECT_EQ(disk.modes_kept, c.modes_kept);
    EXPECT_FALSE(plat::os::swaps_undetectable(disk)) << "this disk's numbers belong to its files";
    EXPECT_EQ(listing(tmp.path()), "mine.txt");
}

INSTANTIATE_TEST_SUITE_P(Answers, DiskProbe, ::testing::ValuesIn(PROBE_CASES),
                         [](const auto& row) { return std::string(row.param.what); });

// The trial folder is in the journal of work files before it is made and while it holds the
// trials, and struck out once it is gone: a kill during the trials leaves what the next start
// removes.
TEST(DiskProbeJournal, TheTrialFolderIsJournaledFromBeforeItExistsUntilItIsGone) {
    TTempFolder tmp;
    std::vector<std::string> told;
    bool existed_when_named = false;
    TToldJournal journal(
        {},
        [&](const std::string& path) { told.push_back("named " + path), existed_when_named = fs::is_directory(path); },
        [&](const std::string& path) { told.push_back("gone " + path + (fs::exists(path) ? " (still there)" : "")); },
        [&](const std::string& path) {
            told.push_back("noted " + path + (fs::exists(path) ? " (already there)" : ""));
        });
    plat::os::TWorkPathJournal* previous = plat::os::set_work_path_journal(&journal);
    plat::os::TFailingFiles faults; // tried each time, never kept
    const plat::os::TOwnedFd folder = open_folder(tmp.path());
    EXPECT_TRUE(plat::os::disk_abilities(folder.Get(), tmp.path()).probed);
    (void)plat::os::set_work_path_journal(previous);
    ASSERT_EQ(told.size(), 3u);
    const std::string trial = told[0].substr(6);
    EXPECT_EQ(fs::path(trial).parent_path(), fs::path(tmp.path()));
    EXPECT_EQ(told, (std::vector<std::string>{"noted " + trial, "named " + trial, "gone " + trial}));
    EXPECT_TRUE(existed_when_named);
    EXPECT_EQ(listing(tmp.path()), "");
}

// Without faults, the disk's answer is kept for its mount: a second folder there is not tried
// again, so its entries and its time of change stay as they were.
TEST(DiskProbeKept, OneTrialPerMount) {
    TTempFolder tmp;
    fs::create_directories(tmp / "first");
    fs::create_directories(tmp / "second");
    const plat::os::TOwnedFd first = open_folder(tmp / "first");
    const TDiskAbilities once = plat::os::disk_abilities(first.Get(), tmp / "first");
    ASSERT_TRUE(once.probed);
    EXPECT_EQ(listing(tmp / "first"), "");
    // Long ago: a trial there would make it now.
    const timespec old[2] = {{946684800, 0}, {946684800, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (tmp / "second").c_str(), old, 0), 0);
    const plat::os::TOwnedFd second = open_folder(tmp / "second");
    const TDiskAbilities again = plat::os::disk_abilities(second.Get(), tmp / "second");
    EXPECT_TRUE(again.probed);
    EXPECT_EQ(again.links_one_file, once.links_one_file);
    EXPECT_EQ(again.lasting_inodes, once.lasting_inodes);
    struct stat st {};
    ASSERT_EQ(::stat((tmp / "second").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, old[1].tv_sec) << "the second folder of the mount was tried again";
}

} // namespace
