// How a finished work file takes its target's name: only while its work name is still the
// very file that was written (a name swapped for a link or another file between the create
// and the publish fails the run, writes nothing else and keeps the source), and a replace
// that a kill cut between its two renames is undone or completed by the next start.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "crypto/container/container.h"
#include "crypto/workfile/clear_output.h"
#include "crypto/workfile/work_file.h"
#include "crypto/workfile/work_journal.h"
#include "foundation/diag/messages.h"
#include "platform/os/file_faults.h"
#include "tests/crypto/disk_seams.h"
#include "tests/crypto/work_journal_fixture.h"
#include "tests/crypto/zve_container_support.h"
#include "tests/crypto/zve_support.h"

namespace fs = std::filesystem;

namespace {

bool is_work_path(const std::string& path, const char* suffix) {
    const std::string name = fs::path(path).filename().string();
    const std::string end = std::string(".") + suffix;
    return name.rfind(".zve-", 0) == 0 && name.size() > end.size() &&
           name.compare(name.size() - end.size(), end.size(), end) == 0;
}

// What someone who may write in the folder puts at the work file's name.
enum class TSwap { link, other_file };
// When: at the first write into it, or when it is flushed, just before it is published.
enum class TWhen { first_write, flush };

// Takes the work file's name away from it once and puts a link to the victim, or a file of
// someone else's, in its place; the file that was written lives on under another name.
class TSwapper : public plat::os::TFileFaults {
public:
    TSwapper(TSwap swap, TWhen when, std::string victim, std::string moved)
        : swap_(swap), when_(when), victim_(std::move(victim)), moved_(std::move(moved)) {
        previous_ = plat::os::set_file_faults(this);
    }
    ~TSwapper() override { plat::os::set_file_faults(previous_); }
    TSwapper(const TSwapper&) = delete;
    TSwapper& operator=(const TSwapper&) = delete;

    size_t before_write(const std::string& path, size_t n) override {
        if (when_ == TWhen::first_write)
            take(path);
        return n;
    }
    unsigned before_sync(const std::string& path) override {
        if (when_ == TWhen::flush)
            take(path);
        return 0;
    }
    std::string swapped; // the work name that was taken

private:
    void take(const std::string& path) {
        if (!swapped.empty() || !is_work_path(path, "tmp"))
            return;
        swapped = path;
        fs::rename(path, moved_);
        if (swap_ == TSwap::link)
            fs::create_symlink(victim_, path);
        else
            write_text(path, "someone else's");
    }
    TSwap swap_;
    TWhen when_;
    std::string victim_, moved_;
    plat::os::TFileFaults* previous_ = nullptr;
};

struct TSwapCase {
    const char* what;
    TSwap swap;
    TWhen when;
};

const TSwapCase SWAPS[] = {
    {"a link, at the first write", TSwap::link, TWhen::first_write},
    {"a link, before the publish", TSwap::link, TWhen::flush},
    {"another file, at the first write", TSwap::other_file, TWhen::first_write},
    {"another file, before the publish", TSwap::other_file, TWhen::flush},
};

using WorkPublishTest = TWorkJournalTest;

// What the swap left at the work name is as the swapper made it.
void expect_swap_untouched(const TSwapCase& c, const std::string& swapped, const std::string& victim) {
    ASSERT_FALSE(swapped.empty()) << "the work file was never swapped";
    if (c.swap == TSwap::link) {
        EXPECT_TRUE(fs::is_symlink(swapped));
        EXPECT_EQ(fs::read_symlink(swapped).string(), victim);
    } else {
        EXPECT_EQ(read_bytes(swapped).size(), 14u) << "someone else's file";
    }
}

TEST_F(WorkPublishTest, AMoveEncryptWhoseWorkFileIsSwappedFailsAndKeepsItsSource) {
    const std::string other = dir_ / "other";
    fs::create_directories(other);
    const std::string victim = other + "/theirs.txt";
    for (const TSwapCase& c : SWAPS) {
        SCOPED_TRACE(c.what);
        TTempDir dir;
        write_text(victim, "another user's file");
        const std::string source = dir / "report.bin";
        const auto bytes = noise(100000, 3);
        write_bytes(source, bytes);
        TString path = wide(source), key(KEY), err;
        bool done = true;
        std::string swapped;
        {
            TSwapper swapper(c.swap, c.when, victim, dir / "moved");
            done = encrypt(path, key, 'S', false, err);
            swapped = swapper.swapped;
        }
        EXPECT_FALSE(done);
        EXPECT_FALSE(err.IsEmpty()) << "the failure is told";
        EXPECT_EQ(read_bytes(source), bytes) << "the source is kept";
        EXPECT_EQ(read_bytes(victim).size(), 19u) << "no other file is written";
        EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "report_bin.zve"))) << "no container took the name";
        expect_swap_untouched(c, swapped, victim);
    }
}

TEST_F(WorkPublishTest, ADecryptWhoseOutputIsSwappedFailsAndKeepsTheContainer) {
    const std::string other = dir_ / "other";
    fs::create_directories(other);
    const std::string victim = other + "/theirs.txt";
    for (const TSwapCase& c : SWAPS) {
        SCOPED_TRACE(c.what);
        TTempDir dir;
        const std::string source = dir / "letter.bin";
        const auto bytes = noise(100000, 4);
        write_bytes(source, bytes);
        TString path = wide(source), key(KEY), err;
        ASSERT_TRUE(encrypt(path, key, 'S', false, err)) << narrow(err);
        const auto container = read_bytes(narrow(path));
        write_text(victim, "another user's file");
        bool done = true;
        std::string swapped;
        {
            TSwapper swapper(c.swap, c.when, victim, dir / "moved");
            TString none, k(KEY);
            done = decrypt_file(none, path, k, false, err, nullptr);
            swapped = swapper.swapped;
        }
        EXPECT_FALSE(done);
        EXPECT_FALSE(err.IsEmpty()) << "the failure is told";
        EXPECT_EQ(read_bytes(dir / "letter_bin.zve"), container) << "the container is kept";
        EXPECT_EQ(read_bytes(victim).size(), 19u) << "no other file is written";
        EXPECT_FALSE(fs::exists(fs::symlink_status(source))) << "no output took the name";
        expect_swap_untouched(c, swapped, victim);
        // What was written went on under the other name: its clear text is overwritten.
        const auto written = read_bytes(dir / "moved");
        EXPECT_TRUE(std::search(written.begin(), written.end(), bytes.begin(), bytes.begin() + 64) == written.end());
    }
}

// A run that ends the moment it meets the named step, as a kill there would.
class TEndAt : public plat::os::TFileFaults {
public:
    TEndAt(std::string target, bool after_new) : target_(std::move(target)), after_new_(after_new) {
        (void)plat::os::set_file_faults(this);
    }
    unsigned before_rename(const std::string& from, const std::string& to) override {
        // The second rename of a replace: the new version to the target's name.
        if (!after_new_ && to == target_ && is_work_path(from, "tmp"))
            ::_exit(0);
        return 0;
    }
    unsigned before_remove(const std::string& path) override {
        // The new version is in place; the old one, set aside, is about to go.
        if (after_new_ && is_work_path(path, "old"))
            ::_exit(0);
        return 0;
    }

private:
    std::string target_;
    bool after_new_;
};

TEST_F(WorkPublishTest, AReplaceCutBetweenItsRenamesIsSettledByTheNextStart) {
    struct TCase {
        const char* what;
        bool decrypting;
        bool after_new; // the kill came once the new version had its name
    };
    const TCase cases[] = {
        {"encrypt over a container, before the new one arrived", false, false},
        {"encrypt over a container, after the new one arrived", false, true},
        {"decrypt over a file, before the new one arrived", true, false},
        {"decrypt over a file, after the new one arrived", true, true},
    };
    // The start may see the disk under another number, or with its inodes numbered anew.
    enum class TDisk { same, other_number, inodes_anew };
    for (const TDisk disk : {TDisk::same, TDisk::other_number, TDisk::inodes_anew})
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (disk == TDisk::same           ? ""
                                                : disk == TDisk::other_number ? ", another device number"
                                                                              : ", inodes numbered anew"));
            std::optional<TInodesNumberedAnew> no_lasting_inodes;
            if (disk == TDisk::inodes_anew)
                no_lasting_inodes.emplace(0);
            TTempDir dir;
            const std::string source = dir / "notes.bin", container = dir / "notes_bin.zve";
            const auto fresh = noise(70000, 5), old = noise(5000, 6);
            write_bytes(source, fresh);
            if (c.decrypting) {
                TString path = wide(source), key(KEY), err;
                ASSERT_TRUE(encrypt(path, key, 'S', true, err)) << narrow(err);
                ASSERT_EQ(narrow(path), container);
            }
            const std::string target = c.decrypting ? source : container;
            write_bytes(target, old);
            const auto new_container = c.decrypting ? read_bytes(container) : std::vector<unsigned char>{};
            run_child([&] {
                TEndAt end(target, c.after_new);
                TString none, key(KEY), err;
                if (c.decrypting) {
                    ui_->answers.push_back(mb::IDYES); // the user agrees to replace it
                    TString enc = wide(container);
                    (void)decrypt_file(none, enc, key, true, err, nullptr);
                } else {
                    TString from = wide(source);
                    (void)encrypt_file(none, from, key, 'S', true, err, true, nullptr);
                }
            });
            ASSERT_EQ(c.after_new, exists(target)) << "the kill came where it was meant to";

            {
                std::optional<TOtherDeviceNumber> other_number;
                if (disk == TDisk::other_number)
                    other_number.emplace();
                if (disk == TDisk::inodes_anew) {
                    no_lasting_inodes.reset();
                    no_lasting_inodes.emplace(1000);
                }
                (void)sweep_work_files(); // the next start
            }

            ASSERT_TRUE(exists(target));
            if (!c.after_new) {
                EXPECT_EQ(read_bytes(target), old) << "the old version is back under its name";
            } else if (c.decrypting) {
                EXPECT_EQ(read_bytes(target), fresh) << "the new version stays";
            } else {
                EXPECT_NE(read_bytes(target), old) << "the new container stays";
            }
            for (const auto& name : names_in(dir.path()))
                EXPECT_FALSE(is_work_entry(name)) << name;
            if (c.decrypting) {
                EXPECT_EQ(read_bytes(container), new_container);
            }
        }
}

// A work file made from a folder given relatively is journaled by its full path, so that the
// next start, whatever its own folder, finds and erases it.
TEST_F(WorkPublishTest, AWorkFileBesideARelativeTargetIsSweptFromAnyFolder) {
    const char* targets[] = {"a.txt", "./a.txt", "sub/a.txt", "./sub/./a.txt"};
    fs::create_directories(dir_ / "sub");
    for (const char* target : targets) {
        SCOPED_TRACE(target);
        run_child([&] {
            if (::chdir(dir_.path().c_str()) != 0)
                ::_exit(1);
            TWorkFile work(true);
            const std::vector<unsigned char> clear(4096, 'c');
            if (!work.Create(wide(target), "tmp") || !work.Write(clear.data(), static_cast<unsigned>(clear.size())) ||
                !work.Finish())
                ::_exit(1);
            ::_exit(0); // killed: nothing is struck out or removed
        });
        const std::string folder = fs::path(dir_ / target).parent_path().string();
        size_t left = 0;
        for (const auto& name : names_in(folder))
            left += is_work_entry(name);
        ASSERT_EQ(left, 1u) << "the killed run left its work file";

        EXPECT_EQ(sweep_work_files(), 1);

        for (const auto& name : names_in(folder))
            EXPECT_FALSE(is_work_entry(name)) << name;
    }
}

TEST_F(WorkPublishTest, TheJournalKeepsPathsInFull) {
    const std::string here = fs::current_path().string();
    struct TCase {
        std::string given, kept;
    };
    const TCase cases[] = {
        {"/tmp/x/.zve-a.tmp", "/tmp/x/.zve-a.tmp"},
        {".zve-a.tmp", here + "/.zve-a.tmp"},
        {"./.zve-a.dir", here + "/.zve-a.dir"},
        {"././sub/.zve-a.tmp", here + "/sub/.zve-a.tmp"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(journal_path_of(c.given), c.kept) << c.given;
}

// A single file's decrypt that ends before its output is complete leaves the clear text under
// a journaled work name (0600); the next start overwrites it in place before it removes it.
TEST_F(WorkPublishTest, AKilledFileDecryptsOutputIsOverwrittenByTheNextStart) {
    const std::string source = dir_ / "diary.bin";
    const auto bytes = noise(300000, 8);
    write_bytes(source, bytes);
    TString path = wide(source), key(KEY), err;
    ASSERT_TRUE(encrypt(path, key, 'S', false, err)) << narrow(err);
    const std::string container = narrow(path);

    class TEndAtFlush : public plat::os::TFileFaults {
    public:
        TEndAtFlush() { (void)plat::os::set_file_faults(this); }
        unsigned before_sync(const std::string& path) override {
            if (is_work_path(path, "tmp"))
                ::_exit(0); // every byte written, nothing flushed nor named
            return 0;
        }
    };
    run_child([&] {
        TEndAtFlush end;
        TString none, enc = wide(container), k(KEY), e;
        (void)decrypt_file(none, enc, k, true, e, nullptr);
    });
    std::string work;
    for (const auto& name : names_in(dir_.path()))
        if (is_work_entry(name))
            work = dir_ / name;
    ASSERT_FALSE(work.empty()) << "the output has a name the next start can find";
    struct stat st {};
    ASSERT_EQ(::lstat(work.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(read_bytes(work), bytes);
    // Held open, the file's blocks can be read after the sweep: they must no longer hold it.
    const int held = ::open(work.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);

    EXPECT_EQ(sweep_work_files(), 1);

    EXPECT_FALSE(fs::exists(fs::symlink_status(work)));
    EXPECT_EQ(names_in(dir_.path()), std::vector<std::string>{fs::path(container).filename().string()});
    std::vector<unsigned char> after(bytes.size());
    const ssize_t n = ::pread(held, after.data(), after.size(), 0);
    ::close(held);
    after.resize(n > 0 ? static_cast<size_t>(n) : 0);
    EXPECT_TRUE(std::search(after.begin(), after.end(), bytes.begin(), bytes.begin() + 64) == after.end())
        << "clear text is still in the file's blocks";
}

// The folder of a work entry is away when the next start sweeps (a stick pulled out, a disk
// not mounted, a folder moved away): the journal keeps its line and nothing there is touched;
// the start that sees the folder again settles it. A decrypt's clear work file is erased, an
// old version set aside by a replace is back under its name.
TEST_F(WorkPublishTest, AWorkEntryWhoseFolderIsAwayIsSettledByTheStartThatSeesItAgain) {
    struct TCase {
        const char* what;
        bool replacing;
    };
    for (const TCase& c : {TCase{"a decrypt's clear work file", false}, TCase{"an old version set aside", true}}) {
        SCOPED_TRACE(c.what);
        TTempDir dir;
        const std::string stick = dir / "stick", away = dir / "away";
        fs::create_directories(stick);
        const std::string source = stick + "/notes.bin", container = stick + "/notes_bin.zve";
        const auto fresh = noise(70000, 5), old = noise(5000, 6);
        write_bytes(source, fresh);
        TString path = wide(source), key(KEY), err;
        ASSERT_TRUE(encrypt(path, key, 'S', c.replacing, err)) << narrow(err);
        if (c.replacing)
            write_bytes(source, old);
        class TEndAtFlushOrNewName : public plat::os::TFileFaults {
        public:
            explicit TEndAtFlushOrNewName(std::string target) : target_(std::move(target)) {
                (void)plat::os::set_file_faults(this);
            }
            unsigned before_sync(const std::string& path) override {
                if (is_work_path(path, "tmp"))
                    ::_exit(0);
                return 0;
            }
            unsigned before_rename(const std::string& from, const std::string& to) override {
                if (to == target_ && is_work_path(from, "tmp"))
                    ::_exit(0);
                return 0;
            }

        private:
            std::string target_;
        };
        run_child([&] {
            // Replacing, the kill comes between the two renames; else once every byte is written.
            TEndAtFlushOrNewName end(c.replacing ? source : std::string());
            if (c.replacing)
                ui_->answers.push_back(mb::IDYES);
            TString none, enc = wide(container), k(KEY), e;
            (void)decrypt_file(none, enc, k, true, e, nullptr);
        });
        fs::rename(stick, away);
        const std::vector<std::string> left = names_in(away);
        ASSERT_EQ(std::count_if(left.begin(), left.end(), is_work_entry), 1) << "the kill left its work entry";

        (void)sweep_work_files(); // a start without the folder
        EXPECT_EQ(names_in(away), left) << "settled while its folder was away";
        fs::rename(away, stick);
        (void)sweep_work_files(); // a start that sees it again

        const std::vector<std::string> now = names_in(stick);
        EXPECT_EQ(std::count_if(now.begin(), now.end(), is_work_entry), 0);
        if (c.replacing)
            EXPECT_EQ(read_bytes(source), old) << "the old version is back under its name";
        else
            EXPECT_FALSE(exists(source));
        EXPECT_TRUE(exists(container));
    }
}

} // namespace
