// A merge of a few dozen entries back into the user's folder, cut at every write, flush, rename
// and removal it makes, and the next start's undo of it cut at every one of its own: whatever
// instant the kill lands, a complete start afterwards leaves every byte of the user's as it was
// before the decrypt or as the complete merge left it, no clear entry in the hidden folder nor
// a line in the journal, and tells only what happened.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "crypto/container/container.h"
#include "crypto/workfile/work_journal.h"
#include "platform/os/file_faults.h"
#include "tests/crypto/cut_at_operation.h"
#include "tests/crypto/work_journal_fixture.h"
#include "tests/crypto/zve_support.h"

namespace {

namespace fs = std::filesystem;
using ::testing::PrintToString;

constexpr const char* UNZIP = ".zelvane-unzip-";

// The name of the trial folder a disk's probe makes, as the probe gives it.
constexpr const char* TRIAL = ".zve-0123456789ab.probe";

// Cuts the run as a kill at its nth write, flush, rename or removal, but first leaves in each
// hidden folder in `folder` a work folder of the run's own, journaled as a disk's probe
// journals its trial folder (tried in the folder a move goes to): as a probe cut off there.
class TKillLeavingWork : public plat::os::TFileFaults {
public:
    TKillLeavingWork(long n, std::string folder) : n_(n), folder_(std::move(folder)) {
        plat::os::set_file_faults(this);
    }
    size_t before_write(const std::string& path, size_t n) override {
        count(path);
        return n;
    }
    unsigned before_sync(const std::string& path) override { return count(path); }
    unsigned before_rename(const std::string& from, const std::string&) override { return count(from); }
    unsigned before_remove(const std::string& path) override { return count(path); }

private:
    unsigned count(const std::string& path) {
        // Not at a line of the journal, which is written with the journal held: the trial
        // folder's own lines wait for it.
        if (leaving_ || ++seen_ < n_ || path.rfind(work_journal_folder(), 0) == 0)
            return 0;
        leaving_ = true;
        for (const std::string& name : names_in(folder_))
            if (name.rfind(UNZIP, 0) == 0) {
                const std::string trial = folder_ + "/" + name + "/" + TRIAL;
                note_work_path(trial);
                fs::create_directory(trial);
                note_made_path(trial);
                write_text(trial + "/c", "tried");
            }
        ::_exit(0);
    }
    long n_;
    long seen_ = 0;
    bool leaving_ = false;
    std::string folder_;
};

class MergeEveryCutTest : public TWorkJournalTest {
protected:
    void SetUp() override {
        TWorkJournalTest::SetUp();
        (void)take_interrupted_merges();
        album_ = dir_ / "Album";
        // The container's version: two dozen files, a read-only one, a folder of its own.
        user_folder(true);
        TString path = wide(album_), key(KEY), err, none;
        ASSERT_TRUE(encrypt_file(none, path, key, 'S', true, err, true, nullptr)) << narrow(err);
        container_ = narrow(path);
        user_folder(false);
        before_ = tree_snapshot(album_);
        // What the complete merge gives: a count of the operations of a merge that is not cut.
        TSharedCount seen;
        decrypt_cut_at(0, seen);
        total_ = *seen.get();
        merged_ = tree_snapshot(album_);
        EXPECT_TRUE(take_interrupted_merges().empty());
        user_folder(false);
    }
    void TearDown() override {
        (void)take_interrupted_merges();
        TWorkJournalTest::TearDown();
    }

    // The folder as the container holds it, or as the user has it when the decrypt starts: some
    // files changed since (a read-only one among them), some gone, the container's own folder
    // not there, and files of the user's that the container does not know.
    void user_folder(bool container) {
        if (fs::exists(album_)) {
            for (auto e = fs::recursive_directory_iterator(album_); e != fs::recursive_directory_iterator(); ++e)
                fs::permissions(e->path(), fs::perms::owner_all, fs::perm_options::add);
            fs::remove_all(album_);
        }
        fs::create_directories(album_ + "/docs");
        const std::string version = container ? "container's" : "user's";
        for (int i = 0; i < files_; ++i) {
            const std::string name = (i < files_ / 2 ? "/f" : "/docs/d") + std::to_string(i) + ".txt";
            if (container || i % 3 != 0)
                write_text(album_ + name, (i % 3 == 1 && !container ? "user's " : "container's ") + name);
        }
        write_text(album_ + "/ro.txt", "read-only, the " + version);
        fs::permissions(album_ + "/ro.txt", fs::perms::owner_read);
        if (container) {
            fs::create_directories(album_ + "/newsub/deep");
            for (int i = 0; i < 6; ++i)
                write_text(album_ + "/newsub/" + (i % 2 ? "deep/" : "") + "n" + std::to_string(i) + ".bin", "new");
        } else {
            write_text(album_ + "/mine.txt", "only the user's");
        }
    }

    // The decrypt into the folder, merged as agreed, cut at the nth operation (0: not cut).
    void decrypt_cut_at(long n, TSharedCount& seen) {
        run_child([&] {
            TKillAtOperation kill(n, seen.get());
            TString target, path = wide(container_), key(KEY), err;
            (void)decrypt_file(target, path, key, true, err, nullptr);
        });
    }

    // The start's sweep, cut at its nth operation (0: not cut); the operations it made.
    long sweep_cut_at(long n) {
        TSharedCount seen;
        run_child([&] {
            TKillAtOperation kill(n, seen.get());
            (void)sweep_work_files();
        });
        return *seen.get();
    }

    // What a run leaves after a complete start, judged in full; `what` names the run.
    void judge(const std::string& what, const std::vector<TInterruptedMerge>& told) {
        SCOPED_TRACE(what);
        const std::vector<std::string> now = tree_snapshot(album_);
        const bool back = now == before_;
        EXPECT_TRUE(back || now == merged_)
            << "the user's folder is neither as it was nor as merged: " << PrintToString(now);
        EXPECT_EQ(work_entries_in(album_), std::vector<std::string>{});
        // This process's own journal stays, empty: it runs on.
        for (const std::string& left : names_in(work_journal_folder()))
            if (const std::vector<unsigned char> text = read_bytes(work_journal_folder() + "/" + left); !text.empty())
                ADD_FAILURE() << "a journal is left: " << std::string(text.begin(), text.end());
        for (const TInterruptedMerge& merge : told) {
            EXPECT_EQ(merge.folder, album_);
            EXPECT_TRUE(merge.put_back);
            EXPECT_EQ(merge.kept_changed, std::vector<std::string>{}) << "nobody changed anything";
            EXPECT_TRUE(merge.beside.empty());
            EXPECT_FALSE(merge.private_kept);
            EXPECT_EQ(merge.complete, !back);
        }
    }

    int files_ = 24;
    std::string album_;
    std::string container_;
    std::vector<std::string> before_, merged_;
    long total_ = 0;
};

// The undo erases every file it takes out, each flushed: fewer files keep its every cut quick.
class MergeUndoEveryCutTest : public MergeEveryCutTest {
protected:
    MergeUndoEveryCutTest() { files_ = 9; }
};

TEST_F(MergeEveryCutTest, AMergeCutAtAnyOperationIsSettledByTheNextStart) {
    ASSERT_GT(total_, 40);
    for (long n = 1; n <= total_; ++n) {
        TSharedCount seen;
        decrypt_cut_at(n, seen);
        (void)sweep_work_files();
        judge("the merge cut at operation " + std::to_string(n) + " of " + std::to_string(total_),
              take_interrupted_merges());
        user_folder(false);
    }
}

// A work folder of the run's own that the kill left in the hidden folder goes with the
// hidden folder: it is none of the user's, and no reason to keep the hidden folder.
TEST_F(MergeEveryCutTest, AWorkFolderOfTheRunLeftInTheHiddenFolderGoesWithIt) {
    // Cut while the merge notes its moves, while it moves, and once every move was made.
    for (const long cut : {total_ / 2, total_ - total_ / 4, total_ - 2}) {
        run_child([&] {
            TKillLeavingWork kill(cut, album_);
            TString target, path = wide(container_), key(KEY), err;
            (void)decrypt_file(target, path, key, true, err, nullptr);
        });
        bool left = false;
        for (const std::string& name : names_in(album_))
            left = left || (name.rfind(UNZIP, 0) == 0 && fs::exists(album_ + "/" + name + "/" + TRIAL));
        EXPECT_TRUE(left) << "the cut lands inside the merge";
        (void)sweep_work_files();
        judge("the merge cut at " + std::to_string(cut) + " of " + std::to_string(total_), take_interrupted_merges());
        user_folder(false);
    }
}

// The folder not there at all: the decrypt makes it new, in a work folder of its own. Cut at
// any operation, the next start leaves the folder whole as the container holds it, or nothing
// of it and no work entry beside it.
TEST_F(MergeEveryCutTest, ANewFolderDecryptCutAtAnyOperationLeavesItWholeOrNothing) {
    const auto remove_album = [this] {
        user_folder(false);
        for (auto e = fs::recursive_directory_iterator(album_); e != fs::recursive_directory_iterator(); ++e)
            fs::permissions(e->path(), fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(album_);
    };
    remove_album();
    TSharedCount whole;
    decrypt_cut_at(0, whole);
    const std::vector<std::string> made = tree_snapshot(album_);
    ASSERT_FALSE(made.empty());
    for (long n = 1; n <= *whole.get(); ++n) {
        SCOPED_TRACE("the decrypt cut at operation " + std::to_string(n) + " of " + std::to_string(*whole.get()));
        remove_album();
        TSharedCount seen;
        decrypt_cut_at(n, seen);
        (void)sweep_work_files();
        if (fs::exists(album_)) {
            EXPECT_EQ(tree_snapshot(album_), made);
        }
        for (const std::string& name : names_in(dir_.path()))
            EXPECT_FALSE(is_work_entry(name)) << name;
        for (const std::string& left : names_in(work_journal_folder()))
            if (const std::vector<unsigned char> text = read_bytes(work_journal_folder() + "/" + left); !text.empty())
                ADD_FAILURE() << "a journal is left: " << std::string(text.begin(), text.end());
        EXPECT_TRUE(take_interrupted_merges().empty());
    }
}

// The undo a start makes of a cut-off merge is itself cut at each of its operations; the next
// start goes on from there, and tells what the two of them put back.
TEST_F(MergeUndoEveryCutTest, AnUndoCutAtAnyOperationIsFinishedByTheNextStart) {
    // Cut while the merge notes its moves, while it moves, and once every move was made.
    for (const long merge_cut : {total_ / 2, total_ - total_ / 4, total_ - 2}) {
        TSharedCount probe;
        decrypt_cut_at(merge_cut, probe);
        const long undo_total = sweep_cut_at(0);
        std::vector<std::string> restored_whole = {};
        for (const TInterruptedMerge& merge : take_interrupted_merges())
            restored_whole = merge.restored;
        std::sort(restored_whole.begin(), restored_whole.end());
        user_folder(false);
        for (long n = 1; n <= undo_total; ++n) {
            TSharedCount seen;
            decrypt_cut_at(merge_cut, seen);
            (void)sweep_cut_at(n);
            (void)sweep_work_files();
            const std::vector<TInterruptedMerge> told = take_interrupted_merges();
            judge("the merge cut at " + std::to_string(merge_cut) + ", its undo at " + std::to_string(n) + " of " +
                      std::to_string(undo_total),
                  told);
            user_folder(false);
        }
    }
}

} // namespace
