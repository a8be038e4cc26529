// The start tells the user of a decrypt into one of their folders that a kill cut off between
// its moves: which folder it was, and whether the sweep put back what it had replaced. The
// real boxes, with a screenshot of each.

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/startup/cut_off_merges.h"
#include "crypto/workfile/merge_rollback.h"
#include "crypto/workfile/work_journal.h"
#include "platform/os/file_faults.h"
#include "platform/os/folder_handle.h"
#include "platform/os/utf.h"
#include "platform/vcl/vcl_testing.h"
#include "tests/app/main_fixture.h"

namespace {

namespace fs = std::filesystem;

class TCutOffMergesTest : public TAppTest {
protected:
    void SetUp() override {
        TAppTest::SetUp();
        if (const char* old = std::getenv("XDG_STATE_HOME"))
            previous_state_ = old;
        ::setenv("XDG_STATE_HOME", (folder / "state").c_str(), 1);
        (void)take_interrupted_merges();
    }
    void TearDown() override {
        (void)take_interrupted_merges();
        if (previous_state_.empty())
            ::unsetenv("XDG_STATE_HOME");
        else
            ::setenv("XDG_STATE_HOME", previous_state_.c_str(), 1);
        TAppTest::TearDown();
    }

    // The journal a killed run left, naming one move of its merge, stamped before the move.
    void journal_of_a_killed_merge(const plat::os::TMergeStepNote& step) {
        fs::create_directories(work_journal_folder());
        std::ofstream(work_journal_folder() + "/killed.list") << merge_step_line(stamped_step(step)) << '\n';
    }

    static plat::os::TEntryId id_of(const fs::path& path) {
        struct stat st {};
        EXPECT_EQ(::lstat(path.c_str(), &st), 0);
        return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
    }

    // Album/notes.txt ("old") about to be exchanged for the unpacked one ("new"): journaled,
    // then exchanged, as a merge killed right after that move leaves it.
    plat::os::TMergeStepNote killed_after_exchange(const fs::path& album) {
        const fs::path work = album / ".zelvane-unzip-KILLED";
        fs::create_directories(work);
        std::ofstream(album / "notes.txt") << "old";
        std::ofstream(work / "notes.txt") << "new";
        const plat::os::TEntryId fresh = id_of(work / "notes.txt"), old = id_of(album / "notes.txt");
        const plat::os::TMergeStepNote step{(album / "notes.txt").string(),
                                            (work / "notes.txt").string(),
                                            album.string(),
                                            work.string(),
                                            fresh.device,
                                            fresh.inode,
                                            true,
                                            old.device,
                                            old.inode};
        journal_of_a_killed_merge(step);
        fs::rename(album / "notes.txt", work / "swap");
        fs::rename(work / "notes.txt", album / "notes.txt");
        fs::rename(work / "swap", work / "notes.txt");
        return step;
    }

    std::string previous_state_;
};

std::string read(const fs::path& path) {
    std::string text;
    std::getline(std::ifstream(path), text);
    return text;
}

TEST_F(TCutOffMergesTest, ACutOffMergeIsToldWithItsFolder) {
    const fs::path album = folder / "Album", stick = folder / "Stick", moved = folder / "Moved";
    const std::u16string cut_off = u"\nwas cut off before it was complete.";
    const auto shown = [](const fs::path& path) { return plat::os::from_utf8(path.string()); };
    struct TCase {
        const char* png;
        std::function<void()> killed; // the journal and the folder a killed merge left
        std::u16string text;
        std::vector<std::pair<fs::path, std::string>> files; // what each holds after the start
        int flush_errno = 0;                                 // the disk's answer to a folder's flush during the start
    };
    const TCase cases[] = {
        {"cut_off_merge_put_back.png",
         [&] { (void)killed_after_exchange(album); },
         u"A decrypt into the folder:\n   " + shown(album) + cut_off +
             u"\n\nEvery file it had replaced is back as it was,\nand what it had added is gone. The encrypted\nfile "
             u"was kept: you can decrypt it again.",
         {{album / "notes.txt", "old"}}},
        {"cut_off_merge_kept_changed.png",
         [&] {
             (void)killed_after_exchange(album);
             std::ofstream(album / "notes.txt", std::ios::app) << ", and a line of mine";
         },
         u"A decrypt into the folder:\n   " + shown(album) + cut_off +
             u"\n\nChanged after the decrypt was cut off, so kept\nas you left it:\n   notes.txt\n\nWhat the decrypt "
             u"had replaced there is kept\nbeside it, under the name:\n   notes (before the cut-off decrypt).txt\n\n"
             u"The encrypted file was kept: you can decrypt it again.",
         {{album / "notes.txt", "new, and a line of mine"}, {album / "notes (before the cut-off decrypt).txt", "old"}}},
        {"cut_off_merge_hidden_kept.png",
         [&] {
             (void)killed_after_exchange(album);
             std::ofstream(album / ".zelvane-unzip-KILLED" / "mine.txt") << "saved into the hidden folder";
         },
         u"A decrypt into the folder:\n   " + shown(album) + cut_off +
             u"\n\nEvery file it had replaced is back as it was,\nand what it had added is gone. The encrypted\nfile "
             u"was kept: you can decrypt it again.\n\nIts hidden folder holds something the program\ndid not make, "
             u"so it was kept:\n   " +
             shown(album / ".zelvane-unzip-KILLED"),
         {{album / "notes.txt", "old"},
          {album / ".zelvane-unzip-KILLED" / "mine.txt", "saved into the hidden folder"}}},
        {"cut_off_merge_not_flushed.png",
         [&] { (void)killed_after_exchange(album); },
         u"A decrypt into the folder:\n   " + shown(album) + cut_off +
             u"\n\nEvery file it had replaced is back as it was,\nand what it had added is gone. The encrypted\nfile "
             u"was kept: you can decrypt it again.\n\nThe disk did not confirm that this is saved, so it\nmay not "
             u"survive a power cut:\n   cannot flush the folder " +
             shown(album) + u" to disk: Input/output error",
         {{album / "notes.txt", "old"}},
         EIO},
        {"cut_off_merge_not_there.png",
         [&] {
             (void)killed_after_exchange(stick);
             fs::remove_all(stick);
         },
         u"A decrypt into the folder:\n   " + shown(stick) + cut_off +
             u"\n\nWhat it had replaced cannot be put back now:\nis its disk there? It is kept in the hidden folder:\n "
             u"  " +
             shown(stick / ".zelvane-unzip-KILLED") + u"\nThis is tried again at the next start.",
         {}},
        {"cut_off_merge_not_found.png",
         [&] {
             (void)killed_after_exchange(moved);
             fs::rename(moved, folder / "Moved-aside");
             fs::create_directories(moved);
         },
         u"A decrypt into the folder:\n   " + shown(moved) + cut_off +
             u"\n\nThe folder there now is not the one it decrypted\ninto: it was moved or replaced. What the decrypt"
             u"\nhad replaced is kept in its hidden folder:\n   " +
             shown(moved / ".zelvane-unzip-KILLED") +
             u"\nin the folder it decrypted into, wherever that is\nnow. This is tried again at the next start.",
         {{folder / "Moved-aside" / ".zelvane-unzip-KILLED" / "notes.txt", "old"},
          {folder / "Moved-aside" / "notes.txt", "new"}}},
    };
    const TRealBoxes real_boxes;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.png);
        fs::remove_all(album);
        c.killed();
        std::optional<plat::os::TFailingFiles> disk;
        if (c.flush_errno != 0) {
            disk.emplace();
            disk->answer_as(plat::os::TDiskAnswers{c.flush_errno, false, false, 0}, album.string());
        }
        (void)sweep_work_files();
        disk.reset();
        TBoxAnswers boxes({{1, (build_folder / c.png).string()}});
        tell_cut_off_merges();
        ASSERT_EQ(boxes.seen().size(), 1u);
        EXPECT_EQ(boxes.seen()[0].title, u"Info:");
        EXPECT_EQ(boxes.seen()[0].text, c.text);
        for (const auto& [path, bytes] : c.files)
            EXPECT_EQ(read(path), bytes) << path;
        fs::remove(work_journal_folder() + "/killed.list");
    }
}

} // namespace
