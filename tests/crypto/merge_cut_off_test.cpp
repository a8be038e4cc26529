// A decrypt that merges a folder back into the user's folder of that name, killed between its
// moves: the next start puts every file it replaced back as it was, takes out what it added,
// leaves the container, and says which folder it was. A merge that had completed is left
// complete. A folder merged into that is away at a start (a disk not mounted) is settled by a
// later start that sees it again.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "crypto/container/container.h"
#include "crypto/workfile/work_journal.h"
#include "platform/os/file_faults.h"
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

    bool work_folder_left() const {
        for (const std::string& name : names_in(album_))
            if (name.rfind(UNZIP, 0) == 0)
                return true;
        return false;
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
// and the next start leaves it so.
TEST_F(MergeCutOffTest, AMergeThatHadCompletedIsLeftComplete) {
    decrypt_killed_at(4);
    for (const std::string& name : names_in(album_))
        if (name.rfind(UNZIP, 0) == 0)
            fs::remove(album_ + "/" + name + "/notes.txt"); // as the merge removes it
    (void)sweep_work_files();
    EXPECT_EQ(snapshot(album_), (std::vector<std::string>{"a.txt = new a", "notes.txt = new notes", "old.txt = old",
                                                          "sub/", "sub/photo.txt = a photo"}));
    EXPECT_FALSE(work_folder_left());
    EXPECT_TRUE(take_interrupted_merges().empty());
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

} // namespace
