// What a killed run leaves, and what the next start does with it: the journal names exact
// entries by device and inode, the sweep erases only those, never through a link and never by
// a pattern, and a decrypt killed at any moment leaves no clear text once the sweep has run
// (a single file's output leaves nothing at all, where the file system has unnamed files).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>

#include "crypto/container/container.h"
#include "crypto/workfile/work_journal.h"
#include "platform/os/file_faults.h"
#include "tests/crypto/work_journal_fixture.h"
#include "tests/crypto/zve_container_support.h"
#include "tests/crypto/zve_support.h"

namespace fs = std::filesystem;

namespace {

// Every regular file below folder, by its path relative to it, with its bytes.
std::map<std::string, std::vector<unsigned char>> files_below(const std::string& folder) {
    std::map<std::string, std::vector<unsigned char>> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (!it->is_symlink(ec) && it->is_regular_file(ec))
            files[fs::relative(it->path(), folder, ec).string()] = read_bytes(it->path().string());
    return files;
}

// Every entry below folder (files, folders, links), relative to it.
std::vector<std::string> entries_below(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        names.push_back(fs::relative(e.path(), folder).string());
    std::sort(names.begin(), names.end());
    return names;
}

// Whether a regular file with content lies below folder on a path that holds marker.
bool content_below(const std::string& folder, const char* marker) {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        struct stat st {};
        if (it->path().string().find(marker) != std::string::npos && ::lstat(it->path().c_str(), &st) == 0 &&
            S_ISREG(st.st_mode) && st.st_size > 0)
            return true;
    }
    return false;
}

// Whether a file with content is below a work folder there (a folder being unpacked).
bool clear_text_being_written(const std::string& folder) { return content_below(folder, "/.zve-"); }

// Whether a file with content lies in a private folder of an unpacking below folder.
bool unpacked_file_being_written(const std::string& folder) { return content_below(folder, "/.zelvane-unzip-"); }

// Whether the process holds an unnamed file (one without a name in any folder) with content.
bool unnamed_output_written(pid_t pid) {
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(fds, ec)) {
        const auto target = fs::read_symlink(e.path(), ec);
        struct stat st {};
        if (!ec && target.string().find(" (deleted)") != std::string::npos && ::stat(e.path().c_str(), &st) == 0 &&
            S_ISREG(st.st_mode) && st.st_size > 0)
            return true;
    }
    return false;
}

class WorkJournalTest : public TWorkJournalTest {
protected:
    // Runs the step in a child process and kills it as soon as `seen` holds (looked at every
    // fraction of a millisecond); false when the child ended before it did.
    static bool kill_child_when(const std::function<void()>& step, const std::function<bool(pid_t)>& seen) {
        const pid_t child = ::fork();
        if (child == 0) {
            step();
            ::_exit(0);
        }
        int status = 0;
        bool killed = false;
        while (::waitpid(child, &status, WNOHANG) == 0) {
            if (seen(child)) {
                ::kill(child, SIGKILL);
                killed = true;
                ::waitpid(child, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        return killed;
    }
    // kill_child_when, with the step run again while it ended before `seen` held (a busy
    // machine may let a short moment pass between two looks), a few times at most; what a
    // run that ended whole made at `made` goes first.
    static bool kill_child_in_time(const std::function<void()>& step, const std::function<bool(pid_t)>& seen,
                                   const std::string& made) {
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (kill_child_when(step, seen))
                return true;
            fs::remove_all(made);
        }
        return false;
    }

    // The container of the file or folder at path, encrypted under KEY (the source goes);
    // empty when the encrypt failed.
    std::string encrypted(const std::string& path) {
        TString p = wide(path), key(KEY), err;
        if (!encrypt(p, key, 'S', false, err)) {
            ADD_FAILURE() << "encrypt: " << narrow(err);
            return {};
        }
        return narrow(p);
    }

    // A decrypt of the container, kept, into the folder `to` (empty: beside it), as a child runs it.
    static std::function<void()> decrypt_step(const std::string& container, const std::string& to = {}) {
        return [container, to] {
            TString folder(to.empty() ? TString() : wide(to)), enc = wide(container), k(KEY), e;
            (void)decrypt_file(folder, enc, k, true, e, nullptr);
        };
    }

    // What a killed decrypt of one file left in folder beside the container: the complete file
    // under its name (removed, for the next trial), and else only entries `may_stay` accepts.
    static void expect_whole_file_or(const std::string& folder, const std::string& container, const std::string& name,
                                     const std::vector<unsigned char>& bytes,
                                     const std::function<bool(const std::string&)>& may_stay) {
        auto files = files_below(folder);
        files.erase(fs::path(container).filename().string());
        if (files.count(name)) {
            EXPECT_EQ(files[name], bytes) << "only the complete file is named";
            files.erase(name);
            fs::remove(fs::path(folder) / name);
        }
        for (const auto& entry : files)
            EXPECT_TRUE(may_stay(entry.first)) << "left behind: " << entry.first;
    }

    // The journals of ended runs: all but this process's own.
    std::vector<std::string> ended_journals() const {
        std::vector<std::string> names;
        const std::string own = std::to_string(::getpid()) + "-";
        for (const auto& name : names_in(state_ / "zelvane/work"))
            if (name.rfind(own, 0) != 0)
                names.push_back(name);
        return names;
    }
};

TEST_F(WorkJournalTest, APlantedLinkLeadsTheSweepNowhere) {
    const std::string victim = dir_ / "Documents";
    fs::create_directories(victim + "/taxes");
    write_text(victim + "/letter.txt", "dear");
    write_text(victim + "/taxes/2025.txt", "numbers");
    const std::string shared = dir_ / "shared";
    fs::create_directories(shared);
    const std::string unzip = shared + "/.zelvane-unzip-Ab12Cd", work = shared + "/.zve-000000000007.tmp",
                      noted = shared + "/.zve-000000000008.dir";
    // A run made its private folder and a work file there, noted a third name, and was killed.
    run_child([&] {
        fs::create_directory(unzip);
        note_made_path(unzip);
        write_text(work, "partial");
        note_made_path(work);
        note_work_path(noted);
    });
    // Someone who may write in the shared folder puts links to the victim's files in their place.
    fs::remove_all(unzip);
    fs::remove(work);
    fs::create_directory_symlink(victim, unzip);
    fs::create_symlink(victim + "/letter.txt", work);
    fs::create_directory_symlink(victim, noted);
    // A journal of an earlier version named them by a pattern and by their names.
    write_text(state_ / "zelvane/work/1-early0.list",
               "+" + shared + "/.zelvane-unzip-*\n+" + work + "\n+" + noted + "\n");
    const auto before = files_below(victim);

    EXPECT_EQ(sweep_work_files(), 0);

    EXPECT_EQ(files_below(victim), before);
    EXPECT_EQ(entries_below(victim), (std::vector<std::string>{"letter.txt", "taxes", "taxes/2025.txt"}));
    EXPECT_TRUE(fs::is_symlink(unzip) && fs::is_symlink(work) && fs::is_symlink(noted));
    // What the lines named is not what was made: they are finished, nothing erased, and the
    // journal of the ended run is gone, never kept for a later start to obey.
    EXPECT_TRUE(ended_journals().empty()) << "the journals of ended runs are gone";
}

// The sweep goes on past an entry it finds changed, and finishes its line: the entry is not
// what was made. A work name that shares its file with a finished result loses the name, never
// the content.
TEST_F(WorkJournalTest, AChangedEntryFinishesItsLineAndAResultsContentIsNeverErased) {
    const std::string changed = dir_ / ".zve-00000000000D.tmp", plain = dir_ / ".zve-00000000000E.tmp",
                      linked = dir_ / ".zve-00000000000F.tmp", result = dir_ / "result.txt";
    run_child([&] {
        for (const std::string& path : {changed, plain, linked}) {
            note_work_path(path);
            write_text(path, "clear text");
            note_made_path(path);
        }
        // The result got its name by a link; the kill came before the work name went.
        fs::create_hard_link(linked, result);
    });
    fs::rename(changed, dir_ / "kept-alive"); // its inode is not reused
    write_text(changed, "the user's");

    EXPECT_EQ(sweep_work_files(), 2);

    EXPECT_EQ(names_in(dir_.path()), (std::vector<std::string>{".zve-00000000000D.tmp", "kept-alive", "result.txt"}));
    EXPECT_EQ(read_bytes(changed).size(), 10u) << "the user's file is left alone";
    const auto content = read_bytes(result);
    EXPECT_EQ(std::string(content.begin(), content.end()), "clear text") << "the result keeps its content";
    EXPECT_TRUE(ended_journals().empty()) << "the line of the changed entry is finished";
    EXPECT_EQ(sweep_work_files(), 0);
    EXPECT_EQ(read_bytes(changed).size(), 10u) << "the user's file is left alone by a later start";
}

TEST_F(WorkJournalTest, OnlyTheEntryThatWasMadeIsErased) {
    struct TCase {
        const char* what;
        bool folder;
        bool replaced; // another entry of the user's took the name after the kill
    };
    const TCase cases[] = {
        {"work file as made", false, false},
        {"work file replaced", false, true},
        {"unpacked folder as made", true, false},
        {"unpacked folder replaced", true, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TTempDir dir;
        const std::string path = c.folder ? dir / "Album" : dir / ".zve-000000000009.tmp";
        run_child([&] {
            note_work_path(path);
            if (c.folder) {
                fs::create_directory(path);
                note_made_path(path);
                write_text(path + "/letters.txt", "clear text");
            } else {
                write_text(path, "clear text");
                note_made_path(path);
            }
        });
        if (c.replaced) {
            // The old entry stays alive under another name, so its inode is not reused.
            fs::rename(path, dir / "aside");
            if (c.folder) {
                fs::create_directory(path);
                write_text(path + "/mine.txt", "the user's");
            } else {
                write_text(path, "the user's");
            }
        }

        EXPECT_EQ(sweep_work_files(), c.replaced ? 0 : 1);

        if (c.replaced) {
            EXPECT_EQ(read_bytes(c.folder ? path + "/mine.txt" : path).size(), 10u);
            EXPECT_TRUE(exists(dir / "aside"));
        } else {
            EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{});
        }
    }
}

TEST_F(WorkJournalTest, NamesNotKnownAsMadeAndEarlierJournalsAreObeyedOnlyWhereSafe) {
    const std::string empty = dir_ / ".zve-00000000000A.tmp", full = dir_ / ".zve-00000000000B.tmp",
                      earlier = dir_ / ".zve-00000000000C.tmp", folder = dir_ / ".zelvane-unzip-Zz99Yy";
    // Noted, then made by someone before the identity was written: an empty work file goes,
    // one with content stays (the run never wrote into it).
    run_child([&] {
        note_work_path(empty);
        note_work_path(full);
    });
    write_text(empty, "");
    write_text(full, "not the run's");
    // An earlier version's exact work name is erased; its pattern is never obeyed, even where
    // it matches a folder of the user's own.
    write_text(earlier, "left by an earlier version");
    fs::create_directories(folder);
    write_text(folder + "/kept.txt", "kept");
    write_text(state_ / "zelvane/work/1-early1.list", "+" + earlier + "\n+" + dir_ / ".zelvane-unzip-*" + "\n");

    EXPECT_EQ(sweep_work_files(), 2);

    EXPECT_FALSE(exists(empty));
    EXPECT_TRUE(exists(full));
    EXPECT_FALSE(exists(earlier));
    EXPECT_TRUE(exists(folder + "/kept.txt"));
}

// A folder's decrypt killed at moments spread over its run: after the next start's sweep no
// clear text is left anywhere, only the container and (when the kill came after the end) the
// complete folder. A folder that was there before is never removed.
TEST_F(WorkJournalTest, KilledFolderDecryptLeavesNoClearTextAfterTheSweep) {
    const std::string album = dir_ / "Album";
    fs::create_directories(album + "/2026");
    write_bytes(album + "/letters.txt", noise(3 << 20, 7));
    write_bytes(album + "/2026/trip.bin", noise(2 << 20, 8));
    write_bytes(album + "/notes.txt", repetitive(3 << 20));
    const auto original = files_below(album);
    const std::string container = encrypted(album);
    ASSERT_FALSE(container.empty());
    std::vector<std::string> expected{fs::path(container).filename().string(), "Out"};
    std::sort(expected.begin(), expected.end());
    const std::string out = dir_ / "Out";
    fs::create_directories(out);
    write_text(out + "/mine.txt", "the user's");

    for (const bool into_folder : {false, true}) {
        const std::string target = into_folder ? out + "/Album" : album;
        const auto step = decrypt_step(container, into_folder ? out + "/" : std::string());
        const double whole = run_child(step);
        ASSERT_EQ(files_below(target), original);
        fs::remove_all(target);
        // One kill as soon as clear text is being written, the others spread over the run.
        for (int trial = -1; trial < 8; ++trial) {
            SCOPED_TRACE(std::string(into_folder ? "into a folder" : "beside") + ", trial " + std::to_string(trial));
            if (trial < 0)
                ASSERT_TRUE(kill_child_in_time(
                    step, [&](pid_t) { return clear_text_being_written(dir_.path()); }, target))
                    << "no kill came in the middle of the unpacking";
            else
                (void)run_child(step, whole * (trial + 0.5) / 8);
            (void)sweep_work_files(); // the next start
            if (exists(target)) {
                EXPECT_EQ(files_below(target), original) << "only a complete folder stays";
                fs::remove_all(target);
            }
            EXPECT_EQ(names_in(dir_.path()), expected);
            EXPECT_EQ(entries_below(out), std::vector<std::string>{"mine.txt"});
        }
    }
}

// A folder's decrypt into a folder given relative to the run's own folder: the journal holds
// full paths, so the next start, run from any folder, finds every work entry it left.
TEST_F(WorkJournalTest, KilledFolderDecryptIntoARelativeFolderIsSwept) {
    const std::string album = dir_ / "Album";
    fs::create_directories(album);
    write_bytes(album + "/letters.txt", noise(3 << 20, 7));
    write_bytes(album + "/notes.txt", repetitive(3 << 20));
    const std::string container = encrypted(album);
    ASSERT_FALSE(container.empty());
    const std::string container_name = fs::path(container).filename().string();
    const std::string out = dir_ / "Out";
    fs::create_directories(out);
    const auto step = [&] {
        if (::chdir(dir_.path().c_str()) != 0)
            ::_exit(1);
        TString to(u"./Out/"), enc = wide(container_name), k(KEY), e;
        (void)decrypt_file(to, enc, k, true, e, nullptr);
    };
    for (int trial = 0; trial < 3; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        ASSERT_TRUE(kill_child_in_time(
            step, [&](pid_t) { return clear_text_being_written(out); }, out + "/Album"))
            << "no kill came in the middle of the unpacking";

        (void)sweep_work_files(); // the next start, from this process's own folder

        EXPECT_FALSE(clear_text_being_written(dir_.path()));
        for (const auto& name : names_in(out))
            EXPECT_FALSE(is_work_entry(name)) << name;
        EXPECT_EQ(names_in(dir_.path()), (std::vector<std::string>{container_name, "Out"}));
        fs::remove_all(out + "/Album");
    }
}

// A single file's decrypt killed at any moment leaves no file but its journaled work file
// (never under the target's name unless complete), and nothing at all after the sweep.
TEST_F(WorkJournalTest, KilledFileDecryptLeavesNoFile) {
    struct TKind {
        const char* what;
        std::vector<unsigned char> bytes;
    };
    const TKind kinds[] = {{"unpacked", noise(6 << 20, 5)}};
    for (const TKind& kind : kinds) {
        TTempDir dir;
        const std::string file = dir / "big.bin";
        write_bytes(file, kind.bytes);
        const std::string container = encrypted(file);
        ASSERT_FALSE(container.empty());
        const std::string container_name = fs::path(container).filename().string();
        const auto step = decrypt_step(container);
        const double whole = run_child(step);
        ASSERT_EQ(read_bytes(file), kind.bytes);
        fs::remove(file);
        // One kill as soon as the output holds clear text, the others spread over the run.
        for (int trial = -1; trial < 6; ++trial) {
            SCOPED_TRACE(std::string(kind.what) + ", trial " + std::to_string(trial));
            if (trial < 0)
                ASSERT_TRUE(kill_child_in_time(
                    step,
                    [&](pid_t pid) { return unnamed_output_written(pid) || clear_text_being_written(dir.path()); },
                    file))
                    << "no kill came while the output was written";
            else
                (void)run_child(step, whole * (trial + 0.5) / 6);
            // Before the sweep: only a work file the sweep finds.
            expect_whole_file_or(dir.path(), container, "big.bin", kind.bytes, is_work_entry);
            (void)sweep_work_files();
            EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{container_name});
        }
    }
}

// A packed single file is written under a name in the journaled private folder and renamed
// to its own name when complete: a kill at any moment leaves, once the next start has swept,
// the container and at most the complete file, never a part of it, never the complete file
// erased by a journal line that still named it.
TEST_F(WorkJournalTest, KilledPackedFileDecryptLeavesTheCompleteFileOrNothing) {
    TTempDir dir;
    const std::string file = dir / "big.bin";
    const auto bytes = repetitive(12 << 20);
    write_bytes(file, bytes);
    const std::string container = encrypted(file);
    ASSERT_FALSE(container.empty());
    const std::string container_name = fs::path(container).filename().string();
    const auto step = decrypt_step(container);
    const double whole = run_child(step);
    ASSERT_EQ(read_bytes(file), bytes);
    (void)sweep_work_files();
    ASSERT_EQ(read_bytes(file), bytes) << "the sweep erased a finished decrypt";
    fs::remove(file);
    for (int trial = -1; trial < 6; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        if (trial < 0)
            ASSERT_TRUE(kill_child_in_time(
                step, [&](pid_t) { return unpacked_file_being_written(dir.path()); }, file))
                << "no kill came while the output was written";
        else
            (void)run_child(step, whole * (trial + 0.5) / 6);
        (void)sweep_work_files(); // the next start
        expect_whole_file_or(dir.path(), container, "big.bin", bytes, [](const std::string&) { return false; });
        EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{container_name});
    }
}

// The user makes a file of the target's name while the decrypt writes (it was not there when
// the decrypt looked): when the output is to be named, that file is neither replaced nor
// erased, and the output's clear text goes.
class TTargetAppears : public plat::os::TFileFaults {
public:
    explicit TTargetAppears(std::string target) : target_(std::move(target)) {
        previous_ = plat::os::set_file_faults(this);
    }
    ~TTargetAppears() override { plat::os::set_file_faults(previous_); }
    unsigned before_rename(const std::string& /*from*/, const std::string& to) override {
        if (to == target_ && !exists(target_))
            write_text(target_, "made by the user meanwhile");
        return 0;
    }

private:
    std::string target_;
    plat::os::TFileFaults* previous_ = nullptr;
};

TEST_F(WorkJournalTest, ATargetMadeMeanwhileIsNeitherReplacedNorErased) {
    const std::vector<unsigned char> contents[] = {noise(100000, 9), repetitive(400000)};
    for (const auto& bytes : contents) {
        TTempDir dir;
        const std::string file = dir / "a.bin";
        write_bytes(file, bytes);
        const std::string container = encrypted(file);
        ASSERT_FALSE(container.empty());
        bool done = true;
        TString err;
        {
            TTargetAppears appears(file);
            TString none, path = wide(container), k(KEY);
            done = decrypt_file(none, path, k, false, err, nullptr);
        }
        EXPECT_FALSE(done);
        EXPECT_FALSE(err.IsEmpty());
        EXPECT_EQ(read_bytes(file).size(), 26u) << "the user's file";
        EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"a.bin", "a_bin.zve"}));
    }
}

} // namespace
