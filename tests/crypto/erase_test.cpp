// Secure erase: overwritten in place, renamed, deleted; folders depth first; links and
// read-only files are never written through.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string_view>

#include "crypto/charset/character_sets.h"
#include "crypto/erase/erase_plain.h"
#include "crypto/erase/secure_erase.h"
#include "crypto/names/random_text.h"
#include "foundation/ui/program_globals.h"
#include "platform/os/file_faults.h"
#include "platform/os/last_error.h"
#include "platform/os/user_dirs.h"
#include "platform/os/utf.h"
#include "tests/crypto/engine_fixture.h"
#include "tests/crypto/zve_support.h"

namespace fs = std::filesystem;

namespace {

// The file's data held open from before the erase: afterwards it shows what is left on disk.
// (A second name would not do: the erase leaves a file of two names whole.)
class TWitness {
public:
    explicit TWitness(const std::string& file) : fd_(::open(file.c_str(), O_RDONLY | O_CLOEXEC)) {
        EXPECT_GE(fd_, 0) << file;
    }
    ~TWitness() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    TWitness(const TWitness&) = delete;
    TWitness& operator=(const TWitness&) = delete;
    std::vector<unsigned char> bytes() const {
        struct stat st {};
        EXPECT_EQ(::fstat(fd_, &st), 0);
        std::vector<unsigned char> out(static_cast<size_t>(st.st_size));
        EXPECT_EQ(::pread(fd_, out.data(), out.size(), 0), static_cast<ssize_t>(out.size()));
        return out;
    }

private:
    int fd_;
};

class EraseTest : public EngineTest {
protected:
    std::unique_ptr<TWitness> witness(const std::string& file) { return std::make_unique<TWitness>(file); }
    TTempDir dir_;
};

TEST_F(EraseTest, FileIsOverwrittenEveryPassInBlocksThenRemoved) {
    ERASE_passes = 3;
    const std::string file = dir_ / "report.txt";
    const auto plain = noise(40000);
    write_bytes(file, plain);
    const auto seen = witness(file);
    TFixedRandom fixed;
    TString path = wide(file);

    EXPECT_TRUE(erase_file(path));

    EXPECT_EQ(names_in(dir_.path()), std::vector<std::string>{});
    const auto left = seen->bytes();
    ASSERT_EQ(left.size(), plain.size());
    EXPECT_NE(left, plain);
    std::vector<size_t> blocks;
    for (size_t n : TFixedRandom::requests())
        if (n > 4) // the rename draws its characters four bytes at a time
            blocks.push_back(n);
    EXPECT_EQ(blocks, (std::vector<size_t>{16384, 16384, 7232, 16384, 16384, 7232, 16384, 16384, 7232}));
}

TEST_F(EraseTest, NoPassesSettingStillOverwritesOnce) {
    ERASE_passes = 0; // the settings have not been read
    const std::string file = dir_ / "a.bin";
    const auto plain = repetitive(5000);
    write_bytes(file, plain);
    const auto seen = witness(file);
    TString path = wide(file);

    EXPECT_TRUE(erase_file(path));

    EXPECT_FALSE(exists(file));
    EXPECT_NE(seen->bytes(), plain);
}

TEST_F(EraseTest, ShortAndEmptyNamesAreErasedToo) {
    ERASE_passes = 1;
    for (const char* name : {"ab", "abcd", "e.xyz", "empty"}) {
        const std::string file = dir_ / name;
        write_text(file, std::string(name) == "empty" ? "" : "secret");
        TString path = wide(file);
        EXPECT_TRUE(erase_file(path)) << name;
        EXPECT_FALSE(exists(file)) << name;
    }
    EXPECT_TRUE(names_in(dir_.path()).empty());
}

TEST_F(EraseTest, MissingFileIsReported) {
    TString path = wide(dir_ / "nothing.txt");
    EXPECT_FALSE(erase_file(path));
    EXPECT_TRUE(reported(u"Cannot open file: "));
}

TEST_F(EraseTest, NestedFolderIsErasedDepthFirst) {
    ERASE_passes = 2;
    const std::string top = dir_ / "Photos";
    fs::create_directories(top + "/2024/summer");
    fs::create_directories(top + "/empty");
    write_text(top + "/index.txt", "index");
    write_text(top + "/2024/a.jpg", "a");
    write_text(top + "/2024/summer/b.jpg", "b");
    write_text(top + "/.hidden", "hidden");
    TString path = wide(top);

    EXPECT_TRUE(erase_folder(path));

    EXPECT_EQ(narrow(path), top + "/");
    EXPECT_FALSE(exists(top));
    EXPECT_EQ(boxes(), 0u);
}

TEST_F(EraseTest, ReadOnlyFileStopsTheFolderAndIsLeftAlone) {
    ERASE_passes = 1;
    const std::string top = dir_ / "keep";
    fs::create_directories(top);
    write_text(top + "/locked.txt", "locked");
    ::chmod((top + "/locked.txt").c_str(), 0444);
    TString path = wide(top);

    EXPECT_FALSE(erase_file(path));

    EXPECT_TRUE(exists(top));
    EXPECT_EQ(read_bytes(top + "/locked.txt"), (std::vector<unsigned char>{'l', 'o', 'c', 'k', 'e', 'd'}));
}

// A folder the erase cannot list to its end is not taken for one it has emptied: it stays,
// with what is in it, and the erase says so, naming it.
TEST_F(EraseTest, AFolderThatCannotBeListedStaysAndIsNamed) {
    ERASE_passes = 1;
    const std::string top = dir_ / "Photos";
    fs::create_directories(top + "/2024");
    write_text(top + "/2024/a.jpg", "a");
    write_text(top + "/2024/b.jpg", "b");
    plat::os::TFailingFiles faults;
    faults.fail_next_listing(EIO, top + "/2024");
    TString path = wide(top);
    EXPECT_FALSE(erase_folder(path));
    EXPECT_EQ(read_bytes(top + "/2024/a.jpg"), (std::vector<unsigned char>{'a'}));
    EXPECT_EQ(read_bytes(top + "/2024/b.jpg"), (std::vector<unsigned char>{'b'}));
    EXPECT_TRUE(reported(u"Cannot open file: " + plat::os::from_utf8(top + "/2024/")));
}

// At the first file opened inside the folder being erased, someone moves the folder away and
// puts a link to another folder in its place.
class TSwapForLink : public plat::os::TFileFaults {
public:
    TSwapForLink(std::string folder, std::string moved, std::string victim)
        : folder_(std::move(folder)), moved_(std::move(moved)), victim_(std::move(victim)) {
        previous_ = plat::os::set_file_faults(this);
    }
    ~TSwapForLink() override { plat::os::set_file_faults(previous_); }
    unsigned before_open(const std::string& path, std::string_view /*mode*/) override {
        if (!swapped_ && path.rfind(folder_ + "/", 0) == 0) {
            swapped_ = true;
            fs::rename(folder_, moved_);
            fs::create_directory_symlink(victim_, folder_);
        }
        return 0;
    }

private:
    std::string folder_, moved_, victim_;
    bool swapped_ = false;
    plat::os::TFileFaults* previous_ = nullptr;
};

TEST_F(EraseTest, AFolderSwappedForALinkMidwayIsErasedWhereItIs) {
    ERASE_passes = 1;
    const std::string work = dir_ / "work", victim = dir_ / "victim";
    for (const std::string& folder : {work, victim}) {
        fs::create_directories(folder + "/sub");
        for (const char* name : {"a.txt", "b.txt", "sub/c.txt"})
            write_text(folder + "/" + name, folder == victim ? "the victim's" : "to be erased");
    }
    bool erased = true;
    {
        TSwapForLink swap(work, dir_ / "moved", victim);
        TString path = wide(work);
        erased = erase_folder(path);
    }
    EXPECT_FALSE(erased) << "the folder's name is now a link, which is not removed";
    for (const char* name : {"a.txt", "b.txt", "sub/c.txt"})
        EXPECT_EQ(read_bytes(victim + "/" + name).size(), 12u) << name;
    EXPECT_TRUE(fs::is_symlink(work));
    EXPECT_EQ(names_in(dir_ / "moved"), std::vector<std::string>{}) << "erased where it was walked";
}

TEST_F(EraseTest, LinksAreNeverFollowed) {
    ERASE_passes = 1;
    const std::string outside = dir_ / "outside.txt";
    write_text(outside, "not yours to erase");
    const std::string top = dir_ / "folder";
    fs::create_directories(top);
    write_text(top + "/mine.txt", "mine");
    fs::create_symlink(outside, top + "/link.txt");
    fs::create_symlink(outside, dir_ / "direct-link");

    TString link = wide(dir_ / "direct-link");
    EXPECT_FALSE(erase_file(link));
    TString folder = wide(top);
    EXPECT_FALSE(erase_file(folder)); // the link keeps the folder from being removed

    EXPECT_EQ(read_bytes(outside).size(), 18u);
    EXPECT_FALSE(exists(top + "/mine.txt"));
    EXPECT_TRUE(exists(top + "/link.txt"));
    EXPECT_TRUE(reported(u"Cannot delete folder: "));
}

} // namespace

namespace {

// A plain-text leftover whose overwrite fails part-way goes all the same, and the user and
// the log hear of it by name, never by content.
TEST_F(EraseTest, PlainLeftoverThatCannotBeOverwrittenIsRemovedAndTold) {
    ERASE_passes = 1;
    const std::string file = dir_ / ".zve-123456789012.zip";
    const std::string secret(3 * ERASE_BLOCK, 'S');
    write_text(file, secret);
    const auto left = witness(file);
    const std::string cwd = plat::os::current_folder();
    ASSERT_TRUE(plat::os::change_folder(dir_.path())); // the log is written in the current folder
    TString told;
    {
        plat::os::TFailingFiles faults;
        faults.disk_full_after(ERASE_BLOCK + 100); // in the middle of the pass
        EXPECT_FALSE(erase_plain(wide(file), told));
    }
    ASSERT_TRUE(plat::os::change_folder(cwd));
    EXPECT_FALSE(exists(file));
    const std::string log(reinterpret_cast<const char*>(read_bytes(dir_ / "Debug.txt").data()),
                          read_bytes(dir_ / "Debug.txt").size());
    const std::string line = "A clear-text copy could not be overwritten before it was removed: .zve-123456789012.zip";
    EXPECT_NE(log.find(line), std::string::npos) << log;
    EXPECT_NE(narrow(told).find(line), std::string::npos) << narrow(told);
    EXPECT_EQ(narrow(told).find("SSS"), std::string::npos);
    // What the failed pass did not reach is still on the disk: that is what the user is told.
    EXPECT_EQ(left->bytes().back(), 'S');

    TString none;
    EXPECT_TRUE(erase_plain(wide(dir_ / "gone.zip"), none)); // nothing there: nothing to tell
    EXPECT_TRUE(none.IsEmpty());
}

} // namespace

// How an erase ended, by name in a failure's message.
void PrintTo(TEraseResult result, std::ostream* os) {
    *os << (result == TEraseResult::Erased         ? "Erased"
            : result == TEraseResult::ContentsKept ? "ContentsKept"
                                                   : "Failed");
}

namespace {

// What a file's other names hold before the erase, to hold them against afterwards.
std::map<std::string, std::vector<unsigned char>> contents_of(const TTempDir& dir,
                                                              const std::vector<std::string>& names) {
    std::map<std::string, std::vector<unsigned char>> out;
    for (const std::string& name : names)
        out[name] = read_bytes(dir / name);
    return out;
}

// A file of several names is someone's data under each of them: the erase removes the names
// it was given and overwrites a file only when none is left outside what it erases.
TEST_F(EraseTest, AFileWithAnotherNameLosesOnlyThisName) {
    ERASE_passes = 1;
    struct TCase {
        const char* what;
        const char* erased;                                     // what is given to the erase
        std::vector<std::string> files;                         // made with their own contents
        std::vector<std::pair<std::string, std::string>> links; // a second name: {new, existing}
        TEraseResult result;
        std::vector<std::string> untouched;   // other names: not a byte changes
        std::vector<std::string> overwritten; // held open before: their data no longer the same
    };
    const TCase cases[] = {
        {"a second name beside a single file",
         "a.txt",
         {"a.txt"},
         {{"b.txt", "a.txt"}},
         TEraseResult::ContentsKept,
         {"b.txt"},
         {}},
        {"a folder holding a name of a file outside",
         "f",
         {"outside.txt", "f/mine.txt"},
         {{"f/inside.txt", "outside.txt"}},
         TEraseResult::ContentsKept,
         {"outside.txt"},
         {"f/mine.txt"}},
        {"a folder holding both names",
         "f",
         {"f/x.txt"},
         {{"f/y.txt", "f/x.txt"}},
         TEraseResult::Erased,
         {},
         {"f/x.txt"}},
        {"a name that is no UTF-8, in a folder",
         "f",
         {"outside.txt", "f/caf\xE9.txt"},
         {{"f/caf\xE9-2.txt", "outside.txt"}},
         TEraseResult::ContentsKept,
         {"outside.txt"},
         {"f/caf\xE9.txt"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TTempDir dir;
        fs::create_directories(dir / "f");
        for (const std::string& file : c.files)
            write_text(dir / file, "the data of " + file);
        for (const auto& [name, existing] : c.links)
            ASSERT_EQ(::link((dir / existing).c_str(), (dir / name).c_str()), 0);
        const auto before = contents_of(dir, c.untouched);
        std::vector<std::unique_ptr<TWitness>> seen;
        for (const std::string& name : c.overwritten)
            seen.push_back(witness(dir / name));

        EXPECT_EQ(erase_path(dir / c.erased), c.result);

        EXPECT_FALSE(fs::exists(fs::symlink_status(dir / c.erased)));
        EXPECT_EQ(contents_of(dir, c.untouched), before);
        for (size_t i = 0; i < seen.size(); ++i) {
            const std::string was = "the data of " + c.overwritten[i];
            EXPECT_NE(seen[i]->bytes(), std::vector<unsigned char>(was.begin(), was.end())) << c.overwritten[i];
        }
        std::vector<std::string> left = c.untouched;
        left.push_back("f");
        std::sort(left.begin(), left.end());
        left.erase(std::unique(left.begin(), left.end()), left.end());
        if (std::string(c.erased) == "f")
            left.erase(std::find(left.begin(), left.end(), "f"));
        EXPECT_EQ(names_in(dir.path()), left);
        EXPECT_EQ(boxes(), 0u);
    }
}

// The older call answers only whether everything is gone: a file whose contents stay under
// another name is not, though this name of it is.
TEST_F(EraseTest, EraseFileSaysNoWhenTheContentsStayUnderAnotherName) {
    ERASE_passes = 1;
    const std::string file = dir_ / "a.txt", other = dir_ / "b.txt";
    write_text(file, "shared");
    ASSERT_EQ(::link(file.c_str(), other.c_str()), 0);
    TString path = wide(file);
    EXPECT_FALSE(erase_file(path));
    EXPECT_FALSE(exists(file));
    EXPECT_EQ(read_bytes(other), (std::vector<unsigned char>{'s', 'h', 'a', 'r', 'e', 'd'}));
}

// Records the new name of every rename the erase makes.
class TRenameSeen : public plat::os::TFileFaults {
public:
    TRenameSeen() { previous_ = plat::os::set_file_faults(this); }
    ~TRenameSeen() override { plat::os::set_file_faults(previous_); }
    TRenameSeen(const TRenameSeen&) = delete;
    TRenameSeen& operator=(const TRenameSeen&) = delete;
    unsigned before_rename(const std::string& /*from*/, const std::string& to) override {
        names.push_back(to.substr(to.rfind('/') + 1));
        return 0;
    }
    std::vector<std::string> names;

private:
    plat::os::TFileFaults* previous_ = nullptr;
};

// Before it goes, a file takes a random name of its own length in its folder: the old name
// less four characters, drawn from the URL set with every '.' made '_', then ".ZVX"; a name
// of four characters or fewer becomes ".ZVX" alone. Empty files, so that the name is the
// first thing drawn from the fixed stream.
TEST_F(EraseTest, TheRandomNameKeepsTheLengthAndLosesTheExtension) {
    ERASE_passes = 1;
    struct TCase {
        std::string name;
        int random; // characters drawn before ".ZVX"
    };
    const TCase cases[] = {
        {"report.txt", 6},
        {"e.xyz", 1},
        {"abcd", 0},
        {"ab", 0},
        {"x", 0},
        {"caf\xC3\xA9.txt", 4},                                      // é is one character of two bytes
        {"caf\xE9.txt", 4},                                          // a byte that is no UTF-8 counts as one
        {"the.longest.name." + std::string(234, 'n') + ".old", 251}, // 255 bytes: the draw holds a '.'
        {"e.xyz.txt", 5},
    };
    bool dot_drawn = false;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name.substr(0, 20));
        TString drawn;
        {
            TFixedRandom fixed; // the stream the erase will see
            ASSERT_TRUE(random_text(drawn, c.random, c.random, true, url_charS, URL_SIZE));
        }
        dot_drawn = dot_drawn || drawn.Contains(u".");
        drawn.ReplaceAll(u".", u"_");
        const std::string expected = narrow(drawn) + ".ZVX";
        const std::string file = dir_ / c.name;
        write_text(file, "");
        TRenameSeen seen;
        TFixedRandom fixed;

        EXPECT_EQ(erase_path(file), TEraseResult::Erased);

        ASSERT_EQ(seen.names.size(), 1u);
        EXPECT_EQ(seen.names[0], expected);
        EXPECT_EQ(seen.names[0].find('.'), seen.names[0].size() - 4) << "no dot but the one of .ZVX";
        EXPECT_FALSE(exists(file));
    }
    EXPECT_TRUE(dot_drawn) << "the long name's draw shows the '.' made '_'";
    EXPECT_TRUE(names_in(dir_.path()).empty());
}

// Refuses every rename of a name in one folder, as a folder the user may not write to would.
class TRenameRefused : public plat::os::TFileFaults {
public:
    explicit TRenameRefused(std::string folder) : folder_(std::move(folder)) {
        previous_ = plat::os::set_file_faults(this);
    }
    ~TRenameRefused() override { plat::os::set_file_faults(previous_); }
    TRenameRefused(const TRenameRefused&) = delete;
    TRenameRefused& operator=(const TRenameRefused&) = delete;
    unsigned before_rename(const std::string& from, const std::string& /*to*/) override {
        return from.rfind(folder_ + "/", 0) == 0 ? unsigned{plat::os::ERROR_ACCESS_DENIED} : 0u;
    }

private:
    std::string folder_;
    plat::os::TFileFaults* previous_ = nullptr;
};

// Each report of a failed erase says below the path what the system gave as the reason,
// never one label for every cause.
TEST_F(EraseTest, AFailureIsReportedWithTheSystemsReason) {
    ERASE_passes = 1;
    struct TCase {
        const char* what;
        std::function<std::string(const TTempDir&)> make; // what to erase
        std::function<std::string(const std::string&)> text;
    };
    const TCase cases[] = {
        {"a file that is not there", [](const TTempDir& d) { return d / "nothing.txt"; },
         [](const std::string& p) {
             return "Cannot open file: " + p + "\n   cannot read " + p + ": No such file or directory";
         }},
        {"a read-only file in a folder",
         [](const TTempDir& d) {
             fs::create_directories(d / "keep");
             write_text(d / "keep/locked.txt", "locked");
             ::chmod((d / "keep/locked.txt").c_str(), 0444);
             return d / "keep";
         },
         [](const std::string& p) {
             return "Cannot open file: " + p + "/locked.txt\n   cannot open " + p +
                    "/locked.txt for writing: the file is read-only";
         }},
        {"a link given itself",
         [](const TTempDir& d) {
             write_text(d / "target.txt", "not followed");
             fs::create_symlink(d / "target.txt", d / "link.txt");
             return d / "link.txt";
         },
         [](const std::string& p) { return "Cannot open file: " + p + "\n   it is not a regular file or a folder"; }},
        {"a folder a FIFO keeps",
         [](const TTempDir& d) {
             fs::create_directories(d / "pipes");
             ::mkfifo((d / "pipes/fifo").c_str(), 0600);
             return d / "pipes";
         },
         [](const std::string& p) {
             return "Cannot delete folder: " + p + "/\n   cannot remove " + p + "/: Directory not empty";
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        ui_->boxes.clear();
        TTempDir dir;
        const std::string path = c.make(dir);
        EXPECT_EQ(erase_path(path), TEraseResult::Failed);
        ASSERT_EQ(boxes(), 1u);
        EXPECT_EQ(narrow(TString(ui_->boxes[0].text.c_str())), c.text(path));
        // An ordinary condition: a plain box, never a debugging report.
        EXPECT_EQ(ui_->boxes[0].title, u"Problem:");
    }
    {
        SCOPED_TRACE("a rename refused");
        ui_->boxes.clear();
        const std::string file = dir_ / "report.txt";
        write_text(file, "overwritten, not renamed");
        TRenameRefused refused(dir_.path());
        EXPECT_EQ(erase_path(file), TEraseResult::Failed);
        ASSERT_EQ(boxes(), 1u);
        const std::string text = narrow(TString(ui_->boxes[0].text.c_str()));
        EXPECT_EQ(text.rfind("Cannot rename file: " + file + "\n   cannot rename " + file + " to ", 0), 0u) << text;
        EXPECT_TRUE(text.ends_with(".ZVX: Permission denied")) << text;
    }
}

// A message names a file by its real bytes, shown as the user can find it.
TEST_F(EraseTest, AFileThatIsNoUtf8IsNamedByItsOwnBytes) {
    ERASE_passes = 1;
    const std::string file = dir_ / "caf\xE9.txt";
    write_text(file, "locked");
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);

    EXPECT_EQ(erase_path(file), TEraseResult::Failed);

    EXPECT_TRUE(reported(plat::os::from_utf8("Cannot open file: " + dir_.path() + "/caf") + u"\\xE9.txt"));
    EXPECT_EQ(read_bytes(file).size(), 6u);
}

} // namespace
