// A decrypt that merges a folder back into the user's folder of that name, killed between its
// moves: the next start puts every file it replaced back as it was, takes out what it added,
// leaves the container, and says which folder it was. A merge that had completed is left
// complete. A folder merged into that is away at a start (a disk not mounted) is settled by a
// later start that sees it again.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "crypto/container/container.h"
#include "crypto/workfile/merge_rollback.h"
#include "crypto/workfile/work_journal.h"
#include "platform/os/entry_identity.h"
#include "platform/os/file_faults.h"
#include "tests/crypto/disk_seams.h"
#include "tests/crypto/work_journal_fixture.h"
#include "tests/crypto/zve_support.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* UNZIP = ".zelvane-unzip-";

// Ends the process, as a kill would, when the merge is about to make its nth move, or, with
// n past the last, when it flushes the folder it moved into.
class TKillAtMove : public plat::os::TFileFaults {
public:
    explicit TKillAtMove(int n) : n_(n) { plat::os::set_file_faults(this); }
    unsigned before_rename(const std::string& from, const std::string&) override {
        if (from.find(UNZIP) != std::string::npos && ++moves_ == n_)
            ::_exit(0);
        return 0;
    }
    unsigned before_sync(const std::string& path) override {
        if (moves_ >= 3 && path.find(UNZIP) == std::string::npos)
            ::_exit(0);
        return 0;
    }

private:
    int n_;
    int moves_ = 0;
};

// Every name below the folder with its content, the private folder of the unpacking aside:
// what the next start must give back.
std::vector<std::string> snapshot(const std::string& top) {
    std::vector<std::string> seen;
    for (auto e = fs::recursive_directory_iterator(top); e != fs::recursive_directory_iterator(); ++e) {
        const std::string rel = fs::relative(e->path(), top).string();
        if (rel.rfind(UNZIP, 0) == 0) {
            e.disable_recursion_pending();
            continue;
        }
        if (e->is_regular_file()) {
            const std::vector<unsigned char> bytes = read_bytes(e->path().string());
            seen.push_back(rel + " = " + std::string(bytes.begin(), bytes.end()));
        } else {
            seen.push_back(rel + "/");
        }
    }
    std::sort(seen.begin(), seen.end());
    return seen;
}

class MergeCutOffTest : public TWorkJournalTest {
protected:
    void SetUp() override {
        TWorkJournalTest::SetUp();
        (void)take_interrupted_merges();
        // The container holds a.txt, notes.txt and sub/photo.txt; the folder then changed:
        // notes.txt rewritten, old.txt added, a.txt and sub/ gone. The merge moves a.txt,
        // exchanges notes.txt and moves sub/, in that order.
        album_ = dir_ / "Album";
        fs::create_directories(album_ + "/sub");
        write_text(album_ + "/a.txt", "new a");
        write_text(album_ + "/notes.txt", "new notes");
        write_text(album_ + "/sub/photo.txt", "a photo");
        TString path = wide(album_), key(KEY), err, none;
        EXPECT_TRUE(encrypt_file(none, path, key, 'S', true, err, true, nullptr)) << narrow(err);
        container_ = narrow(path);
        container_bytes_ = read_bytes(container_);
        fs::remove(album_ + "/a.txt");
        fs::remove_all(album_ + "/sub");
        write_text(album_ + "/notes.txt", "old notes, newer than the container's");
        write_text(album_ + "/old.txt", "old");
        before_ = snapshot(album_);
    }
    void TearDown() override {
        (void)take_interrupted_merges();
        TWorkJournalTest::TearDown();
    }

    // The decrypt into Album, agreed to, killed at the nth move.
    void decrypt_killed_at(int n) {
        run_child([&] {
            TKillAtMove kill(n);
            TString target, path = wide(container_), key(KEY), err;
            (void)decrypt_file(target, path, key, false, err, nullptr);
        });
    }

    bool work_folder_left() const { return !work_folder_in(album_).empty(); }

    static std::string work_folder_in(const std::string& folder) {
        for (const std::string& name : names_in(folder))
            if (name.rfind(UNZIP, 0) == 0)
                return folder + "/" + name;
        return {};
    }

    std::string album_;
    std::string container_;
    std::vector<unsigned char> container_bytes_;
    std::vector<std::string> before_;
};

TEST_F(MergeCutOffTest, AMergeKilledBetweenItsMovesIsPutBackAtTheNextStart) {
    struct TCase {
        const char* what;
        int kill_at;
        bool changed; // the kill left the folder half merged
    };
    const TCase cases[] = {
        {"before the first move", 1, false},
        {"after the new a.txt moved in", 2, true},
        {"after notes.txt was exchanged", 3, true},
        {"after every move, before the flush", 4, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        decrypt_killed_at(c.kill_at);
        ASSERT_TRUE(work_folder_left());
        EXPECT_EQ(snapshot(album_) != before_, c.changed);

        (void)sweep_work_files();

        EXPECT_EQ(snapshot(album_), before_);
        EXPECT_FALSE(work_folder_left());
        EXPECT_EQ(read_bytes(container_), container_bytes_);
        const std::vector<TInterruptedMerge> told = take_interrupted_merges();
        if (c.changed) {
            ASSERT_EQ(told.size(), 1u);
            EXPECT_EQ(told[0].folder, album_);
            EXPECT_TRUE(told[0].put_back);
        } else {
            EXPECT_TRUE(told.empty());
        }
    }
}

// Killed once every move was made and what they replaced was removed: the merge was complete,
// and the next start leaves it so. A file the user saved into its private folder since stays
// there, and so does the folder, told.
TEST_F(MergeCutOffTest, AMergeThatHadCompletedIsLeftComplete) {
    struct TCase {
        const char* what;
        std::vector<std::string> hidden; // the user's in the private folder
    };
    const TCase cases[] = {{"nothing of the user's", {}}, {"a file saved into the hidden folder", {"mine.txt = mine"}}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        decrypt_killed_at(4);
        const std::string hidden = work_folder_in(album_);
        ASSERT_FALSE(hidden.empty());
        fs::remove(hidden + "/notes.txt"); // as the merge removes it
        if (!c.hidden.empty())
            write_text(hidden + "/mine.txt", "mine");

        (void)sweep_work_files();

        EXPECT_EQ(snapshot(album_), (std::vector<std::string>{"a.txt = new a", "notes.txt = new notes", "old.txt = old",
                                                              "sub/", "sub/photo.txt = a photo"}));
        const std::vector<TInterruptedMerge> told = take_interrupted_merges();
        if (c.hidden.empty()) {
            EXPECT_FALSE(work_folder_left());
            EXPECT_TRUE(told.empty());
        } else {
            EXPECT_EQ(snapshot(hidden), c.hidden);
            ASSERT_EQ(told.size(), 1u);
            EXPECT_TRUE(told[0].complete);
            EXPECT_TRUE(told[0].private_kept);
            EXPECT_EQ(told[0].private_folder, hidden);
        }
        for (const std::string& name : names_in(album_))
            fs::remove_all(album_ + "/" + name);
        write_text(album_ + "/notes.txt", "old notes, newer than the container's");
        write_text(album_ + "/old.txt", "old");
    }
}

// The folder merged into is away at the first start after the kill, as a disk not mounted:
// nothing is settled, nothing erased, and the start that sees it again puts it back.
TEST_F(MergeCutOffTest, AFolderAwayAtTheSweepIsPutBackByTheStartThatSeesItAgain) {
    decrypt_killed_at(3);
    const std::string away = dir_ / "away";
    fs::rename(album_, away);
    const std::vector<std::string> left = snapshot(away);

    (void)sweep_work_files();
    EXPECT_EQ(snapshot(away), left) << "settled while the folder was away";
    fs::rename(away, album_);
    (void)sweep_work_files();

    EXPECT_EQ(snapshot(album_), before_);
    EXPECT_FALSE(work_folder_left());
    const std::vector<TInterruptedMerge> told = take_interrupted_merges();
    ASSERT_EQ(told.size(), 2u);
    EXPECT_FALSE(told[0].put_back);
    EXPECT_TRUE(told[1].put_back);
}

std::string text_of(const std::string& path) {
    const std::vector<unsigned char> bytes = read_bytes(path);
    return std::string(bytes.begin(), bytes.end());
}

void append_text(const std::string& path, const std::string& text) { write_text(path, text_of(path) + text); }

const std::string OLD_NOTES = "notes.txt = old notes, newer than the container's";
const std::string KEPT_NOTES = "notes (before the cut-off decrypt).txt = old notes, newer than the container's";

// Killed once every move was made: whatever the user then did in the half-merged folder stays
// as they left it, every original the merge replaced is kept, and the box says which is which.
TEST_F(MergeCutOffTest, WhatTheUserDidAfterTheCutIsKeptAndNoOriginalIsLost) {
    struct TCase {
        const char* what;
        std::function<void(const std::string& album)> user;
        std::vector<std::string> after;
        std::vector<std::string> restored, kept_changed;
        std::vector<std::pair<std::string, std::string>> beside;
        std::vector<std::string> hidden = {}; // what stays in the private folder, which then stays
    };
    const auto hidden_in = [](const std::string& album) { return work_folder_in(album); };
    const TCase cases[] = {
        {"nothing", [](const std::string&) {}, {OLD_NOTES, "old.txt = old"}, {"sub", "notes.txt", "a.txt"}, {}, {}},
        {"a line added to the new a.txt",
         [](const std::string& a) { append_text(a + "/a.txt", "\nmine"); },
         {"a.txt = new a\nmine", OLD_NOTES, "old.txt = old"},
         {"sub", "notes.txt"},
         {"a.txt"},
         {}},
        {"a line added to notes.txt, which replaced the user's",
         [](const std::string& a) { append_text(a + "/notes.txt", "\nmine"); },
         {KEPT_NOTES, "notes.txt = new notes\nmine", "old.txt = old"},
         {"sub", "a.txt"},
         {"notes.txt"},
         {{"notes.txt", "notes (before the cut-off decrypt).txt"}}},
        {"notes.txt saved by a rename over it",
         [](const std::string& a) {
             write_text(a + "/.notes.txt.swp", "new notes");
             fs::rename(a + "/.notes.txt.swp", a + "/notes.txt");
         },
         {KEPT_NOTES, "notes.txt = new notes", "old.txt = old"},
         {"sub", "a.txt"},
         {"notes.txt"},
         {{"notes.txt", "notes (before the cut-off decrypt).txt"}}},
        {"notes.txt deleted",
         [](const std::string& a) { fs::remove(a + "/notes.txt"); },
         {OLD_NOTES, "old.txt = old"},
         {"sub", "notes.txt", "a.txt"},
         {},
         {}},
        {"the new a.txt deleted",
         [](const std::string& a) { fs::remove(a + "/a.txt"); },
         {OLD_NOTES, "old.txt = old"},
         {"sub", "notes.txt"},
         {"a.txt"},
         {}},
        {"a new file saved into the new sub/",
         [](const std::string& a) { write_text(a + "/sub/mine.txt", "mine"); },
         {OLD_NOTES, "old.txt = old", "sub/", "sub/mine.txt = mine", "sub/photo.txt = a photo"},
         {"notes.txt", "a.txt"},
         {"sub"},
         {}},
        {"a photo in the new sub/ edited",
         [](const std::string& a) { append_text(a + "/sub/photo.txt", " of mine"); },
         {OLD_NOTES, "old.txt = old", "sub/", "sub/photo.txt = a photo of mine"},
         {"notes.txt", "a.txt"},
         {"sub"},
         {}},
        {"a file deleted from the new sub/",
         [](const std::string& a) { fs::remove(a + "/sub/photo.txt"); },
         {OLD_NOTES, "old.txt = old", "sub/"},
         {"notes.txt", "a.txt"},
         {"sub"},
         {}},
        {"a file saved into the hidden folder",
         [&](const std::string& a) { write_text(hidden_in(a) + "/mine.txt", "mine, saved there"); },
         {OLD_NOTES, "old.txt = old"},
         {"sub", "notes.txt", "a.txt"},
         {},
         {},
         {"mine.txt = mine, saved there"}},
        {"a folder made in the hidden folder, a file in it",
         [&](const std::string& a) {
             fs::create_directory(hidden_in(a) + "/mine");
             write_text(hidden_in(a) + "/mine/letter.txt", "a letter of mine");
         },
         {OLD_NOTES, "old.txt = old"},
         {"sub", "notes.txt", "a.txt"},
         {},
         {},
         {"mine/", "mine/letter.txt = a letter of mine"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        decrypt_killed_at(4);
        const std::string hidden = work_folder_in(album_);
        ASSERT_FALSE(hidden.empty());
        c.user(album_);

        (void)sweep_work_files();

        EXPECT_EQ(snapshot(album_), c.after);
        if (c.hidden.empty()) {
            EXPECT_FALSE(work_folder_left()) << "the private folder holds nothing of the user's and is gone";
        } else {
            EXPECT_EQ(snapshot(hidden), c.hidden) << "only what the unpacking made went from the private folder";
        }
        EXPECT_EQ(read_bytes(container_), container_bytes_);
        const std::vector<TInterruptedMerge> told = take_interrupted_merges();
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].state, TInterruptedMerge::TState::PutBack);
        EXPECT_EQ(told[0].private_kept, !c.hidden.empty());
        EXPECT_EQ(told[0].private_folder, hidden);
        EXPECT_EQ(told[0].restored, c.restored);
        EXPECT_EQ(told[0].kept_changed, c.kept_changed);
        EXPECT_EQ(told[0].beside, c.beside);
        // The next start finds nothing left to settle, and leaves the user's where it is.
        (void)sweep_work_files();
        if (!c.hidden.empty()) {
            EXPECT_EQ(snapshot(hidden), c.hidden) << "at the next start";
        }
        EXPECT_TRUE(take_interrupted_merges().empty());
        // The next row starts from the folder as it was before the merge.
        for (const std::string& name : names_in(album_))
            fs::remove_all(album_ + "/" + name);
        write_text(album_ + "/notes.txt", "old notes, newer than the container's");
        write_text(album_ + "/old.txt", "old");
    }
}

// The half-merged folder is moved aside and another is put at its name: nothing is moved or
// erased in either, the user is told where the private folder is, and the line waits for the
// start that finds the folder again.
TEST_F(MergeCutOffTest, AFolderReplacedAtItsNameIsToldAndWaits) {
    decrypt_killed_at(3);
    const std::string moved = dir_ / "Album-moved";
    fs::rename(album_, moved);
    fs::create_directories(album_);
    write_text(album_ + "/other.txt", "another folder");
    const std::vector<std::string> left = snapshot(moved);
    const std::string hidden = work_folder_in(moved);
    ASSERT_FALSE(hidden.empty());
    const std::string original = text_of(hidden + "/notes.txt");

    (void)sweep_work_files();

    EXPECT_EQ(snapshot(moved), left);
    EXPECT_EQ(text_of(hidden + "/notes.txt"), original) << "the original in the private folder is kept";
    EXPECT_EQ(snapshot(album_), (std::vector<std::string>{"other.txt = another folder"}));
    std::vector<TInterruptedMerge> told = take_interrupted_merges();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].state, TInterruptedMerge::TState::NotFound);
    EXPECT_EQ(told[0].folder, album_);
    EXPECT_EQ(told[0].private_folder, album_ + hidden.substr(moved.size()));

    fs::remove_all(album_);
    fs::rename(moved, album_);
    (void)sweep_work_files();
    EXPECT_EQ(snapshot(album_), before_);
    EXPECT_FALSE(work_folder_left());
    told = take_interrupted_merges();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].state, TInterruptedMerge::TState::PutBack);
}

// A disk that comes back under another number (a stick in another port, a loop image on
// another loop device) is the same disk: its cut-off merge is put back.
TEST_F(MergeCutOffTest, ADiskUnderAnotherNumberIsPutBack) {
    decrypt_killed_at(3);
    {
        const TOtherDeviceNumber other;
        (void)sweep_work_files();
    }
    EXPECT_EQ(snapshot(album_), before_);
    EXPECT_FALSE(work_folder_left());
    const std::vector<TInterruptedMerge> told = take_interrupted_merges();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(told[0].put_back);
}

// Another user who may write where the folder lies swaps it for a link to a folder of the
// user's between the undo's moves: the undo goes on in the folder it holds, and nothing behind
// the link is touched.
class TSwapAtFirstMove : public plat::os::TFileFaults {
public:
    TSwapAtFirstMove(std::string album, std::string aside, std::string victim)
        : album_(std::move(album)), aside_(std::move(aside)), victim_(std::move(victim)),
          previous_(plat::os::set_file_faults(this)) {}
    ~TSwapAtFirstMove() override { (void)plat::os::set_file_faults(previous_); }
    unsigned before_rename(const std::string&, const std::string&) override {
        if (!swapped_) {
            swapped_ = true;
            fs::rename(album_, aside_);
            fs::create_directory_symlink(victim_, album_);
        }
        return 0;
    }

private:
    std::string album_, aside_, victim_;
    plat::os::TFileFaults* previous_;
    bool swapped_ = false;
};

TEST_F(MergeCutOffTest, AFolderSwappedBetweenTheUndosMovesLeadsNowhere) {
    const std::string victim = dir_ / "Documents", taken = dir_ / "Album-taken";
    fs::create_directories(victim + "/sub");
    write_text(victim + "/notes.txt", "the victim's notes");
    write_text(victim + "/a.txt", "the victim's a");
    const std::vector<std::string> victim_before = snapshot(victim);
    decrypt_killed_at(4);
    {
        const TSwapAtFirstMove swap(album_, taken, victim);
        (void)sweep_work_files();
    }
    EXPECT_EQ(snapshot(victim), victim_before);
    EXPECT_TRUE(fs::is_symlink(album_));
    EXPECT_EQ(snapshot(taken), before_) << "the undo went on in the folder it held";
    EXPECT_TRUE(work_folder_in(taken).empty()) << "what was unpacked went, through the folder held";
    EXPECT_EQ(take_interrupted_merges().size(), 1u);
}

// After a killed decrypt, another user removes its work file, and the inode number is given to
// a new file of the user's, which then gets the work name: born later, it is not what the run
// made, and the next start leaves it, and finishes the line.
class TInodeGivenAgain : public plat::os::TDiskFaults {
public:
    TInodeGivenAgain(uint64_t now, uint64_t then)
        : now_(now), then_(then), previous_(plat::os::set_disk_faults(this)) {}
    ~TInodeGivenAgain() override { (void)plat::os::set_disk_faults(previous_); }
    uint64_t inode_seen(uint64_t inode) override { return inode == now_ ? then_ : inode; }

private:
    uint64_t now_, then_;
    plat::os::TDiskFaults* previous_;
};

uint64_t inode_of(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0);
    return st.st_ino;
}

TEST_F(MergeCutOffTest, AnInodeNumberGivenAgainIsNotTheWorkFile) {
    const std::string work = dir_ / ".zve-00000000000A.tmp", mine = dir_ / "mine.txt";
    run_child([&] {
        note_work_path(work);
        write_text(work, "clear text");
        note_made_path(work);
    });
    plat::os::TEntryStamp made;
    ASSERT_TRUE(plat::os::stamp_of(work, made));
    const uint64_t then = inode_of(work);
    fs::remove(work);
    // Born after the work file: the file system's clock ticks coarsely.
    plat::os::TEntryStamp born;
    do {
        write_text(mine, "the user's own");
        ASSERT_TRUE(plat::os::stamp_of(mine, born));
    } while (born.birth == made.birth && born.birth != 0);
    fs::rename(mine, work);
    {
        const TInodeGivenAgain again(inode_of(work), then);
        EXPECT_EQ(sweep_work_files(), 0);
    }
    EXPECT_EQ(text_of(work), "the user's own");
    for (const std::string& name : names_in(state_.path() + "/zelvane/work"))
        EXPECT_EQ(name.rfind(std::to_string(::getpid()) + "-", 0), 0u) << "the line is finished: " << name;
}

// The journal of an earlier version named a merge's entries by the kernel's numbers alone:
// nothing is moved by them, the private folder and all in it stay, and the user is told where.
TEST_F(MergeCutOffTest, AMergeOfAnEarlierVersionMovesNothingAndIsTold) {
    decrypt_killed_at(3);
    const std::string folder = state_.path() + "/zelvane/work";
    for (const std::string& name : names_in(folder)) {
        const std::vector<unsigned char> bytes = read_bytes(folder + "/" + name);
        std::string text(bytes.begin(), bytes.end()), earlier;
        for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
            std::string line = text.substr(at, end - at);
            if (TMergeStep step; line[0] == 'M' && parse_merge_step('M', line.substr(2), step)) {
                step.earlier = true;
                line = merge_step_line(step);
            }
            earlier += line + '\n';
        }
        write_text(folder + "/" + name, earlier);
    }
    const std::vector<std::string> left = snapshot(album_);
    const std::string hidden = work_folder_in(album_);

    (void)sweep_work_files();

    EXPECT_EQ(snapshot(album_), left);
    EXPECT_EQ(work_folder_in(album_), hidden) << "the private folder is kept";
    EXPECT_EQ(text_of(hidden + "/notes.txt"), "old notes, newer than the container's");
    const std::vector<TInterruptedMerge> told = take_interrupted_merges();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].state, TInterruptedMerge::TState::Earlier);
    EXPECT_EQ(told[0].private_folder, hidden);
    (void)sweep_work_files();
    EXPECT_TRUE(take_interrupted_merges().empty()) << "told once";
}

} // namespace
