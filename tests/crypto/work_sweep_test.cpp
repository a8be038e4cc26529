// Work files left by a run killed at a random moment: the next start finds them through the
// journal of the dead process and erases them; the journals of live processes are left alone.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "crypto/container/container.h"
#include "crypto/erase/erase_plain.h"
#include "crypto/workfile/work_journal.h"
#include "foundation/ui/program_globals.h"
#include "platform/os/file_faults.h"
#include "platform/os/user_dirs.h"
#include "tests/crypto/work_journal_fixture.h"
#include "tests/crypto/zve_container_support.h"
#include "tests/crypto/zve_support.h"

namespace fs = std::filesystem;

namespace {

using WorkSweepTest = TWorkJournalTest;

TEST_F(WorkSweepTest, NextStartErasesWhatAKilledRunLeft) {
    struct TKind {
        const char* what;
        std::vector<unsigned char> bytes;
    };
    const TKind kinds[] = {{"unpacked", noise(2 << 20)}, {"packed", repetitive(8 << 20)}};
    unsigned state = 31;
    int left_by_kills = 0;
    for (const auto& kind : kinds) {
        for (bool decrypting : {false, true}) {
            const std::string file = dir_ / "big.bin", zve = dir_ / "big_bin.zve";
            const auto prepare = [&] {
                fs::remove_all(file);
                fs::remove_all(zve);
                write_bytes(file, kind.bytes);
                if (decrypting) {
                    TString path = wide(file), key(KEY), err;
                    ASSERT_TRUE(encrypt(path, key, 'S', false, err)) << narrow(err);
                }
            };
            const auto step = [&] {
                TString key(KEY), err, none;
                TString path = wide(decrypting ? zve : file);
                if (decrypting)
                    (void)decrypt_file(none, path, key, true, err, nullptr);
                else
                    (void)encrypt(path, key, 'S', true, err);
            };
            prepare();
            const double whole = run_child(step, -1);
            for (int trial = 0; trial < 5; ++trial) {
                SCOPED_TRACE(std::string(kind.what) + (decrypting ? " decrypt" : " encrypt") + " trial " +
                             std::to_string(trial));
                prepare();
                const auto before = read_bytes(decrypting ? zve : file);
                state = state * 1103515245u + 12345u;
                (void)run_child(step, whole * ((state >> 8) % 1000) / 1000.0);
                for (const auto& name : names_in(dir_.path()))
                    left_by_kills += is_work_entry(name);
                (void)sweep_work_files(); // the next start
                for (const auto& name : names_in(dir_.path()))
                    EXPECT_FALSE(is_work_entry(name)) << name;
                EXPECT_EQ(read_bytes(decrypting ? zve : file), before); // the source is untouched
            }
        }
    }
    // The kills did leave work files for the sweep to find (else it was not tested).
    EXPECT_GT(left_by_kills, 0);
    // Only the journal of this process, which lives, is left.
    EXPECT_LE(names_in(state_ / "zelvane/work").size(), 1u);
}

TEST_F(WorkSweepTest, JournalsOfLiveProcessesAndOtherNamesAreLeftAlone) {
    // A work file of this (live) process is not swept from under it.
    const std::string mine = dir_ / ".zve-000000000001.tmp";
    note_work_path(mine);
    write_text(mine, "in use");
    // A dead process's journal that names a file of the user is not obeyed.
    fs::create_directories(state_ / "zelvane/work");
    write_text(state_ / "zelvane/work/1-dead00.list", "+" + dir_ / "letter.txt" + "\n");
    write_text(dir_ / "letter.txt", "mine");
    EXPECT_EQ(sweep_work_files(), 0);
    EXPECT_TRUE(exists(mine));
    EXPECT_TRUE(exists(dir_ / "letter.txt"));
    EXPECT_FALSE(exists(state_ / "zelvane/work/1-dead00.list"));
    drop_work_path(mine);
    fs::remove(mine);
}

// Refuses the removal of what the secure erase renamed, as a file held open elsewhere would.
class TRefusedErasedRemoval : public plat::os::TFailingFiles {
public:
    unsigned before_remove(const std::string& path) override {
        return path.size() > 4 && path.compare(path.size() - 4, 4, ".ZVX") == 0 ? 5 : 0;
    }
};

// A copy that was overwritten but whose removal is refused is told as what it is, and the
// next start, not this run, finds it by its erased name and removes it.
TEST_F(WorkSweepTest, OverwrittenCopyThatCannotBeRemovedIsToldTrulyAndSweptNextStart) {
    ERASE_passes = 1;
    // The log of what was refused is written in the current folder.
    const std::string cwd = plat::os::current_folder();
    ASSERT_TRUE(plat::os::change_folder(dir_.path()));
    struct TBack {
        std::string to;
        ~TBack() { (void)plat::os::change_folder(to); }
    } back{cwd};
    const std::string secret(40000, 'S');
    const auto leftover = [&] { return work_entries_in(dir_.path()); };
    const std::string file = dir_ / ".zve-000000000042.zip";
    write_text(file, secret);
    TString told;
    {
        TRefusedErasedRemoval faults;
        EXPECT_FALSE(erase_plain(wide(file), told));
    }
    EXPECT_NE(narrow(told).find("A copy was overwritten but could not be removed: "), std::string::npos)
        << narrow(told);
    EXPECT_EQ(narrow(told).find("clear-text"), std::string::npos) << narrow(told);
    const auto left = leftover();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_NE(narrow(told).find(left[0]), std::string::npos);
    const auto bytes = read_bytes(dir_ / left[0]);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()).find("SSSS"), std::string::npos);
    (void)erase_plain(wide(dir_ / left[0]), told);
    ASSERT_TRUE(leftover().empty());

    // The same refused removal in a run that then ends: the next start removes what it left.
    write_text(file, secret);
    (void)run_child(
        [&] {
            TRefusedErasedRemoval faults;
            TString t;
            (void)erase_plain(wide(file), t);
        },
        -1);
    ASSERT_EQ(leftover().size(), 1u);
    EXPECT_GE(sweep_work_files(), 1);
    EXPECT_TRUE(leftover().empty());
}

} // namespace

TEST_F(WorkSweepTest, AJournalFolderIsMadeWhereTheAccountHasNoStateFolderYet) {
    const fs::path fresh = fs::path(state_.path()) / "home/.local/state";
    ::setenv("XDG_STATE_HOME", fresh.c_str(), 1);
    const std::string work = dir_ / ".zve-fresh";
    note_work_path(work);
    const fs::path folder = work_journal_folder();
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_FALSE(fs::is_empty(folder)) << "the journal of this process";
    drop_work_path(work);
}
