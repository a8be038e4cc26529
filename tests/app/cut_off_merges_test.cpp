// The start tells the user of a decrypt into one of their folders that a kill cut off between
// its moves: which folder it was, and whether the sweep put back what it had replaced. The
// real boxes, with a screenshot of each.

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/main/cut_off_merges.h"
#include "app/main/main_globals.h"
#include "app/startup/startup.h"
#include "crypto/workfile/merge_rollback.h"
#include "crypto/workfile/settle_progress.h"
#include "crypto/workfile/work_journal.h"
#include "forms/progress/progress_window.h"
#include "platform/os/file_faults.h"
#include "platform/os/folder_handle.h"
#include "platform/os/utf.h"
#include "platform/vcl/tlabel.h"
#include "platform/vcl/vcl_testing.h"
#include "records/program/profile.h"
#include "records/program/settings_record.h"
#include "tests/app/main_fixture.h"
#include "tests/support/form_control.h"
#include "tests/support/ui_double.h"

namespace {

namespace fs = std::filesystem;

// Rebuilds on disk what a killed decrypt leaves and runs the start's own code over it. The helpers
// write old and new files, note the planned moves in a journal and only then make them;
// sweep_work_files settles what the journal names, and tell_cut_off_merges shows the box. What the
// sweep found is held between those two calls, so the tests empty it with take_interrupted_merges
// to keep one test's merge out of the next. XDG_STATE_HOME points below the working folder
// meanwhile, which keeps the journals of the user running the tests out of it.
class TCutOffMergesTest : public TAppTest {
protected:
    void SetUp() override {
        TAppTest::SetUp();
        // Copied at once, because the pointer from getenv may no longer hold after the setenv
        // below.
        if (const char* old = std::getenv("XDG_STATE_HOME"))
            previous_state_ = old;
        ::setenv("XDG_STATE_HOME", (folder / "state").c_str(), 1);
        (void)take_interrupted_merges();
    }
    void TearDown() override {
        (void)take_interrupted_merges();
        // An empty text stands for a variable that was not set. One that was set but empty is
        // unset too, which the XDG rules treat alike.
        if (previous_state_.empty())
            ::unsetenv("XDG_STATE_HOME");
        else
            ::setenv("XDG_STATE_HOME", previous_state_.c_str(), 1);
        TAppTest::TearDown();
    }

    // The journal a killed run left, naming the moves of its merge, stamped before the moves.
    void journal_of_a_killed_merge(const std::vector<plat::os::TMergeStepNote>& steps) {
        // An output stream makes no folders and would fail without a word, so the journal's folder
        // has to exist first.
        fs::create_directories(work_journal_folder());
        std::ofstream journal(work_journal_folder() + "/killed.list");
        for (const plat::os::TMergeStepNote& step : steps)
            journal << merge_step_line(stamped_step(step)) << '\n';
    }

    // lstat gives a symbolic link's own identity and not its target's. Device and inode stay with
    // a file through a rename on one file system, so a file can still be recognised after it was
    // moved.
    static plat::os::TEntryId id_of(const fs::path& path) {
        struct stat st {};
        EXPECT_EQ(::lstat(path.c_str(), &st), 0);
        return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
    }

    // Album/notes.txt ("old") about to be exchanged for the unpacked one ("new"): journaled,
    // then exchanged, as a merge killed right after that move leaves it.
    void killed_after_exchange(const fs::path& album) { killed_after_exchanges(album, {"notes.txt"}); }

    // The same for each of the names, in their order.
    void killed_after_exchanges(const fs::path& album, const std::vector<std::string>& names) {
        // The work folder lies inside the album, so the moves between the two stay on one file
        // system and are plain renames.
        const fs::path work = album / ".zelvane-unzip-KILLED";
        fs::create_directories(work);
        std::vector<plat::os::TMergeStepNote> steps;
        for (const std::string& name : names) {
            std::ofstream(album / name) << "old";
            std::ofstream(work / name) << "new";
            // Both identities are read before the exchange: "fresh" is the file that will end up
            // in the album, "old" the one that will end up in the work folder.
            const plat::os::TEntryId fresh = id_of(work / name), old = id_of(album / name);
            steps.push_back({(album / name).string(), (work / name).string(), album.string(), work.string(),
                             fresh.device, fresh.inode, true, old.device, old.inode});
        }
        journal_of_a_killed_merge(steps);
        for (const std::string& name : names) {
            // Three renames exchange the files by way of a third name. Afterwards the album's name
            // holds "new" and the same name in the work folder holds "old", which is what the
            // sweep has to turn round.
            fs::rename(album / name, work / "swap");
            fs::rename(work / name, album / name);
            fs::rename(work / "swap", work / name);
        }
    }

    std::string previous_state_;
};

// The boxes shown when the login was asked for, through the double in force.
size_t boxes_at_logiN = 0;
// The lambda put into run_login captures nothing, so it can reach the test's double only through a
// global.
TUiDouble* current_uI = nullptr;

// Reads the first line only, which is enough for the one-line files made here. A missing or empty
// file gives an empty text, so a lost file shows up as a mismatch.
std::string read(const fs::path& path) {
    std::string text;
    std::getline(std::ifstream(path), text);
    return text;
}

TEST_F(TCutOffMergesTest, ACutOffMergeIsToldWithItsFolder) {
    // Album is wiped before each case. The cases that move a folder away or delete it use a folder
    // of their own instead.
    const fs::path album = folder / "Album", stick = folder / "Stick", moved = folder / "Moved",
                   mount = folder / "Mount";
    // A name of 255 bytes: its kept original's name is shortened to fit.
    const std::string longest = std::string(251, 'n') + ".txt",
                      longest_kept = std::string(222, 'n') + " (before the cut-off decrypt).txt";
    const std::u16string cut_off = u"\nwas cut off before it was complete.";
    const auto shown = [](const fs::path& path) { return plat::os::from_utf8(path.string()); };
    struct TCase {
        const char* png;
        std::function<void()> killed; // the journal and the folder a killed merge left
        std::u16string text;
        std::vector<std::pair<fs::path, std::string>> files; // what each holds after the start
        int flush_errno = 0;                                 // the disk's answer to a folder's flush during the start
        const char* refused_move = nullptr;                  // the start cannot move what has this in its path back
    };
    const TCase cases[] = {
        {"cut_off_merge_put_back.png",
         [&] { killed_after_exchange(album); },
         u"A decrypt into the folder:\n   " + shown(album) + cut_off +
             u"\n\nEvery file it had replaced is back as it was,\nand what it had added is gone. The encrypted\nfile "
             u"was kept: you can decrypt it again.",
         {{album / "notes.txt", "old"}}},
        {"cut_off_merge_kept_changed.png",
         [&] {
             // Appending changes the content but keeps the inode, so the sweep finds the very file
             // the merge put there, altered since. It must not overwrite the user's line, so the
             // old file goes beside it under another name.
             killed_after_exchange(album);
             std::ofstream(album / "notes.txt", std::ios::app) << ", and a line of mine";
         },
         u"A decrypt into the folder:\n   " + shown(album) + cut_off +
             u"\n\nChanged after the decrypt was cut off, so kept\nas you left it:\n   notes.txt\n\nWhat the decrypt "
             u"had replaced there is kept\nbeside it, under the name:\n   notes (before the cut-off decrypt).txt\n\n"
             u"The encrypted file was kept: you can decrypt it again.",
         {{album / "notes.txt", "new, and a line of mine"}, {album / "notes (before the cut-off decrypt).txt", "old"}}},
        {"cut_off_merge_long_name.png",
         [&] {
             // 251 letters and ".txt" make 255 bytes. The added " (before the cut-off decrypt)"
             // takes 29, so the kept original retains 222 of its letters: 222 + 29 + 4 = 255
             // again.
             killed_after_exchanges(album, {longest});
             std::ofstream(album / longest, std::ios::app) << ", and a line of mine";
         },
         u"A decrypt into the folder:\n   " + shown(album) + cut_off +
             u"\n\nChanged after the decrypt was cut off, so kept\nas you left it:\n   " + shown(longest) +
             u"\n\nWhat the decrypt had replaced there is kept\nbeside it, under the name:\n   " + shown(longest_kept) +
             u"\n\nThe encrypted file was kept: you can decrypt it again.",
         {{album / longest, "new, and a line of mine"}, {album / longest_kept, "old"}}},
        {"cut_off_merge_hidden_kept.png",
         [&] {
             // This file is named in no journal, so the sweep keeps it, and the hidden folder with
             // it, while notes.txt is still put back.
             killed_after_exchange(album);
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
         [&] { killed_after_exchange(album); },
         u"A decrypt into the folder:\n   " + shown(album) + cut_off +
             u"\n\nEvery file it had replaced is back as it was,\nand what it had added is gone. The encrypted\nfile "
             u"was kept: you can decrypt it again.\n\nThe disk did not confirm that this is saved, so it\nmay not "
             u"survive a power cut:\n   cannot flush the folder " +
             shown(album) + u" to disk: Input/output error",
         {{album / "notes.txt", "old"}},
         EIO},
        {"cut_off_merge_not_there.png",
         [&] {
             // The parent goes as well, and that sets this case apart from the next: with no
             // parent the disk may be missing, whereas a parent without the folder means the
             // folder was moved or deleted.
             killed_after_exchange(mount / "Stick");
             fs::remove_all(mount);
         },
         u"A decrypt into the folder:\n   " + shown(mount / "Stick") + cut_off +
             u"\n\nWhat it had replaced cannot be put back now:\nis its disk there? It is kept in the hidden folder:\n "
             u"  " +
             shown(mount / "Stick" / ".zelvane-unzip-KILLED") + u"\nThis is tried again at the next start.",
         {}},
        {"cut_off_merge_moved_away.png",
         [&] {
             // The hidden folder lies inside Stick and moves along with it, so the old file can
             // still be checked under the new name.
             killed_after_exchange(stick);
             fs::rename(stick, folder / "Stick-elsewhere");
         },
         u"A decrypt into the folder:\n   " + shown(stick) + cut_off +
             u"\n\nNothing is at that name now: the folder was moved\naway or deleted, and its hidden work folder\n   "
             u".zelvane-unzip-KILLED\nwent with it. What the decrypt had replaced is kept\nthere, inside the folder, "
             u"wherever that is now.\nIf the folder comes back to its name, the next\nstart puts it back.",
         {{folder / "Stick-elsewhere" / ".zelvane-unzip-KILLED" / "notes.txt", "old"}}},
        {"cut_off_merge_stuck.png",
         [&] {
             // Three files with three outcomes. The move of a.txt is refused, yet b.txt is put
             // back and the changed notes.txt is kept with its original beside it; only the old
             // a.txt stays in the hidden folder for the next start.
             killed_after_exchanges(album, {"notes.txt", "b.txt", "a.txt"});
             std::ofstream(album / "notes.txt", std::ios::app) << ", and a line of mine";
         },
         u"A decrypt into the folder:\n   " + shown(album) + cut_off +
             u"\n\nPut back as it was before the decrypt:\n   b.txt\n\nChanged after the decrypt was cut off, so "
             u"kept\nas you left it:\n   notes.txt\n\nWhat the decrypt had replaced there is kept\nbeside it, under "
             u"the "
             u"name:\n   notes (before the cut-off decrypt).txt\n\nWhat it had replaced cannot all be put back now."
             u"\nWhat is left is kept in its hidden folder:\n   " +
             shown(album / ".zelvane-unzip-KILLED") + u"\nThis is tried again at the next start.",
         {{album / "b.txt", "old"},
          {album / "notes.txt", "new, and a line of mine"},
          {album / "notes (before the cut-off decrypt).txt", "old"},
          {album / "a.txt", "new"},
          {album / ".zelvane-unzip-KILLED" / "a.txt", "old"}},
         0,
         "/a.txt"},
        {"cut_off_merge_not_found.png",
         [&] {
             // An empty folder takes the old name, so the path exists again but is another folder.
             // The one that was decrypted into stays as the kill left it, with "new" at the name
             // and "old" in its hidden folder.
             killed_after_exchange(moved);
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
        // Earlier cases leave kept originals or a hidden folder in Album, which would spoil what
        // the next one expects to find.
        fs::remove_all(album);
        c.killed();
        // The faults are in force for the sweep alone. They come after the killed state was laid
        // down, since that needs working renames, and are gone before the box is shown.
        std::optional<plat::os::TFailingFiles> disk;
        if (c.flush_errno != 0 || c.refused_move) {
            disk.emplace();
            if (c.flush_errno != 0)
                disk->answer_as(plat::os::TDiskAnswers{c.flush_errno, false, false, 0}, album.string());
            if (c.refused_move)
                disk->fail_next_rename(EACCES, c.refused_move);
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
        // A case that is to be tried again may still have its journal, and the next case has to
        // start without it. Removing a file that is already gone is no error.
        fs::remove(work_journal_folder() + "/killed.list");
    }
}

// What is on the screen at each move of the start's settle in Album: the progress window's
// texts, and how many moves came while no window was up.
class TProgressSeen : public plat::os::TFileFaults {
public:
    TProgressSeen() : previous_(plat::os::set_file_faults(this)) {}
    ~TProgressSeen() override { (void)plat::os::set_file_faults(previous_); }
    TProgressSeen(const TProgressSeen&) = delete;
    TProgressSeen& operator=(const TProgressSeen&) = delete;
    // Called before each move and answers 0 throughout, so it only looks on and stops nothing.
    // Moves from outside Album are no part of the settle being watched and are not counted.
    unsigned before_rename(const std::string& from, const std::string&) override {
        if (from.find("/Album/") == std::string::npos)
            return 0;
        // The pointer alone is not enough: the window may already be destroyed or not yet be
        // shown. Whether it is alive has to be asked before it is used.
        if (progress_dialoGP && object_alive(progress_dialoGP) && progress_dialoGP->Visible()) {
            std::u16string text = control<TLabel>(progress_dialoGP, u"pMessage")->Caption();
            std::erase(text, u'\r'); // the label's own line ends
            texts.insert(text);
        } else {
            ++unseen;
        }
        return 0;
    }
    // A set, so a text that stays up over many moves is kept once.
    std::set<std::u16string> texts;
    int unseen = 0;

private:
    plat::os::TFileFaults* previous_;
};

// A long settle shows the progress window, on the real widgets, from its first move to its
// last, with a count and without a name of the user's (it comes before the login); a short one
// shows none. The window goes once the settle has ended.
TEST_F(TCutOffMergesTest, ALongSettleShowsItsProgressWithoutNamingTheFolder) {
    const fs::path album = folder / "Album";
    const TRealBoxes real_boxes;
    // Three files lie below the limit and SETTLE_SHOWN_FROM is the first number that shows the
    // window, so both sides of the limit are tried.
    for (const size_t files : {size_t{3}, SETTLE_SHOWN_FROM}) {
        SCOPED_TRACE(files);
        fs::remove_all(album);
        std::vector<std::string> names;
        for (size_t i = 0; i < files; ++i)
            names.push_back("f" + std::to_string(i) + ".txt");
        killed_after_exchanges(album, names);
        std::set<std::u16string> texts;
        int unseen = 0;
        {
            // The watcher lives just for the sweep, so its findings are copied out before it goes
            // and the previous hook is back in place.
            TProgressSeen seen;
            (void)sweep_work_files();
            texts = seen.texts;
            unseen = seen.unseen;
        }
        EXPECT_EQ(read(album / "f0.txt"), "old");
        EXPECT_FALSE(fs::exists(album / ".zelvane-unzip-KILLED"));
        if (files < SETTLE_SHOWN_FROM) {
            // The number of unseen moves is not checked here: for a short settle, moves without a
            // window are what is wanted.
            EXPECT_TRUE(texts.empty());
            EXPECT_EQ(progress_dialoGP, nullptr);
            continue;
        }
        EXPECT_EQ(unseen, 0) << "a move with no window up";
        const std::u16string count = u" of 1,000 files";
        // Putting back and erasing are counted separately, each from 0. The watcher looks before a
        // move is made, so the first text of either part still says 0.
        EXPECT_TRUE(texts.count(u"Putting back what a cut-off decrypt replaced:\n0" + count));
        EXPECT_TRUE(texts.count(u"Erasing what a cut-off decrypt had unpacked:\n0" + count));
        for (const std::u16string& text : texts) {
            EXPECT_NE(text.find(count), std::u16string::npos) << to_utf8(text);
            EXPECT_EQ(text.find(u"Album"), std::u16string::npos) << to_utf8(text);
        }
        // Waited for and not checked once, since the window may go only after the sweep has
        // returned.
        EXPECT_TRUE(settle([] { return progress_dialoGP == nullptr; }));
        (void)take_interrupted_merges();
    }
}

// The start settles a cut-off merge before the login, but tells of it, naming the folder and
// its files, only once the master password was given: nothing of it while the login is asked
// for, nor when it is refused.
TEST_F(TCutOffMergesTest, TheCutOffBoxComesOnlyAfterTheLogin) {
    struct TCase {
        const char* what;
        bool login;
        size_t boxes_after; // the cut-off box is the only one
    };
    const TCase cases[] = {{"the login is refused", false, 0}, {"the login succeeds", true, 1}};
    make_program_records(folder);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        killed_after_exchange(folder / "Album");
        // The sweep runs in here: afterwards notes.txt already holds "old", while no box has been
        // shown yet.
        ASSERT_TRUE(start_checks((folder / "zelvane").string(), {})) << shown();
        EXPECT_TRUE(ui_->boxes.empty()) << shown();
        EXPECT_EQ(read(folder / "Album" / "notes.txt"), "old") << "settled before the login";
        // No real count can be SIZE_MAX, so a login that was never asked for fails the check for 0
        // below, where a value left from the round before would pass.
        boxes_at_logiN = SIZE_MAX;
        login_answer = c.login;
        run_login = [](TForm* owner, char mode, HWND& window) {
            boxes_at_logiN = current_uI->boxes.size();
            return scripted_login(owner, mode, window);
        };
        current_uI = &*ui_;
        TZVMainForm* form = make_main();
        // Taken while the form is alive. After a refused login the form goes, and its address
        // alone could not tell it from a later object in the same place.
        const std::uint64_t serial = form->Serial();
        form->Show();
        // What the show has queued is handled here, so that the login and the box after it are
        // over before the checks.
        Application->ProcessMessages();
        EXPECT_EQ(boxes_at_logiN, 0u) << shown();
        ASSERT_EQ(ui_->boxes.size(), c.boxes_after) << shown();
        if (c.boxes_after > 0) {
            EXPECT_NE(ui_->boxes[0].text.find(u"A decrypt into the folder:"), std::u16string::npos) << shown();
        }
        // A refused login ends the main form; waiting for that keeps it out of the next round.
        if (!c.login) {
            EXPECT_TRUE(settle([&] { return !object_alive(form, serial); }));
        }
        ui_->boxes.clear();
        (void)take_interrupted_merges();
        // Both files are closed before the records are written anew, so that the next round starts
        // from fresh files and not from ones still open.
        zelvane_perM.file.Close();
        close_profile();
        make_program_records(folder);
    }
}

} // namespace
