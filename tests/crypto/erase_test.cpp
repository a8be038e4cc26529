// Secure erase: overwritten in place, renamed, deleted; folders depth first; links and
// read-only files are never written through.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string_view>

#include "crypto/erase/erase_plain.h"
#include "crypto/erase/secure_erase.h"
#include "foundation/ui/program_globals.h"
#include "platform/os/file_faults.h"
#include "platform/os/user_dirs.h"
#include "tests/crypto/engine_fixture.h"
#include "tests/crypto/zve_support.h"

namespace fs = std::filesystem;

namespace {

class EraseTest : public EngineTest {
protected:
    // A second name for the file's data: after the erase it shows what is left on disk.
    std::string witness(const std::string& file) {
        const std::string link = dir_ / "witness";
        EXPECT_EQ(::link(file.c_str(), link.c_str()), 0);
        return link;
    }
    TTempDir dir_;
};

TEST_F(EraseTest, FileIsOverwrittenEveryPassInBlocksThenRemoved) {
    ERASE_passes = 3;
    const std::string file = dir_ / "report.txt";
    const auto plain = noise(40000);
    write_bytes(file, plain);
    const std::string seen = witness(file);
    TFixedRandom fixed;
    TString path = wide(file);

    EXPECT_TRUE(erase_file(path));

    EXPECT_EQ(names_in(dir_.path()), std::vector<std::string>{"witness"});
    const auto left = read_bytes(seen);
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
    const std::string seen = witness(file);
    TString path = wide(file);

    EXPECT_TRUE(erase_file(path));

    EXPECT_FALSE(exists(file));
    EXPECT_NE(read_bytes(seen), plain);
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
    const std::string left = witness(file);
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
    EXPECT_EQ(read_bytes(left).back(), 'S');

    TString none;
    EXPECT_TRUE(erase_plain(wide(dir_ / "gone.zip"), none)); // nothing there: nothing to tell
    EXPECT_TRUE(none.IsEmpty());
}

} // namespace
