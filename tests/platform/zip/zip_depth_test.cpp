// Deep trees: every folder is made once, from its parent, however many entries lie below it;
// a path the system cannot take is refused while the archive is judged, before anything is
// written; what a failure leaves is removed by descriptor, never through a link.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/os/folder_walk.h"
#include "platform/os/work_paths.h"
#include "platform/zip/private_folder.h"
#include "platform/zip/zip_file.h"
#include "tests/platform/zip/told_journal.h"
#include "tests/support/work_folder.h"

namespace {

namespace fs = std::filesystem;
using plat::zip::TZipFile;
using testing::HasSubstr;
using TMode = TZipFile::TMode;

std::string repeat(const std::string& part, size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s += part;
    return s;
}

// An archive of these (name, content) entries, written by the library directly: our own
// packing could never read such a tree from the disk.
void write_archive(const fs::path& path, const std::vector<std::pair<std::string, std::string>>& entries) {
    int error = 0;
    zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(za, nullptr);
    for (const auto& [name, content] : entries) {
        if (name.back() == '/') {
            ASSERT_GE(zip_dir_add(za, name.c_str(), ZIP_FL_ENC_UTF_8), 0) << zip_strerror(za);
            continue;
        }
        zip_source_t* source = zip_source_buffer(za, content.data(), content.size(), 0);
        ASSERT_NE(source, nullptr);
        ASSERT_GE(zip_file_add(za, name.c_str(), source, ZIP_FL_ENC_UTF_8), 0) << zip_strerror(za);
    }
    ASSERT_EQ(zip_close(za), 0);
}

std::vector<std::string> madE;

class ZipDepth : public testing::Test {
protected:
    ZipDepth() : root(make_work_folder("zip-depth")) {
        madE.clear();
        previous = plat::os::set_work_path_journal(&journal);
    }
    ~ZipDepth() override {
        (void)plat::os::set_work_path_journal(previous);
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    fs::path root;
    TToldJournal journal{[](const std::string& p) { madE.push_back(p); }};
    plat::os::TWorkPathJournal* previous = nullptr;
};

TEST_F(ZipDepth, PathTheSystemCannotTakeIsRefusedBeforeAnythingIsMade) {
    struct TCase {
        const char* what;
        std::string name;
        const char* reason;
    };
    const TCase cases[] = {
        {"2,100 folders deep", repeat("a/", 2100) + "f", "path longer than the system takes"},
        {"long folder names", repeat(std::string(200, 'n') + "/", 21) + "f", "path longer than the system takes"},
        {"a name part too long", std::string(300, 'x') + "/f", "name longer than the file system takes"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        madE.clear();
        const fs::path archive = root / "deep.zip";
        write_archive(archive, {{"first.txt", "fine"}, {c.name, "deep"}});
        const fs::path dest = root / "dest";
        fs::create_directories(dest);
        std::vector<std::string> discarded;
        TZipFile zip;
        ASSERT_TRUE(zip.Open(archive, TMode::Read));
        const auto r = zip.ExtractAll(dest, [&](const plat::os::TFolderEntry& e) { discarded.push_back(e.shown); });
        EXPECT_FALSE(r.ok);
        EXPECT_THAT(r.message, HasSubstr(c.reason));
        // The name is shown by its beginning only.
        EXPECT_LT(r.message.size(), archive.string().size() + 300);
        EXPECT_TRUE(madE.empty()) << "a private folder was made";
        EXPECT_TRUE(fs::is_empty(dest));
        EXPECT_TRUE(discarded.empty());
        fs::remove_all(dest);
    }
}

// Deeper than the folders held open at once, with branches high up that are reached again
// after a long way down, and many entries sharing one deep folder.
TEST_F(ZipDepth, DeepTreeComesOutWholeWithEveryFolderMadeOnce) {
    const std::string deep = repeat("d/", 150);
    std::vector<std::pair<std::string, std::string>> entries;
    entries.emplace_back(deep + "bottom.txt", "at the bottom");
    for (int i = 0; i < 20; ++i)
        entries.emplace_back(repeat("d/", 100) + "many/" + std::to_string(i), std::to_string(i * i));
    entries.emplace_back(repeat("d/", 3) + "side/top.txt", "high up");
    entries.emplace_back(deep + "e/", "");
    entries.emplace_back("d/", "");
    entries.emplace_back("z.txt", "last");
    const fs::path archive = root / "deep.zip";
    write_archive(archive, entries);
    const fs::path dest = root / "dest";
    fs::create_directories(dest);
    TZipFile zip;
    ASSERT_TRUE(zip.Open(archive, TMode::Read));
    ASSERT_TRUE(zip.ExtractAll(dest)) << zip.ExtractAll(dest).message;
    size_t files = 0;
    for (const auto& [name, content] : entries) {
        if (name.back() == '/') {
            EXPECT_TRUE(fs::is_directory(dest / name)) << name;
            continue;
        }
        std::ifstream in(dest / name, std::ios::binary);
        std::ostringstream got;
        got << in.rdbuf();
        EXPECT_EQ(got.str(), content) << name;
        ++files;
    }
    size_t found = 0;
    for (const auto& e : fs::recursive_directory_iterator(dest))
        found += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(found, files);
}

// The removal after a failure walks folders by descriptor: a link inside goes itself, what it
// leads to stays untouched and is never handed to the discard; a tree deeper than the
// descriptors a process may hold goes whole.
TEST_F(ZipDepth, RemovalNeverFollowsALinkAndTakesADeepTreeWhole) {
    const fs::path outside = root / "outside";
    fs::create_directories(outside / "inner");
    std::ofstream(outside / "keep.txt") << "keep";
    std::ofstream(outside / "inner" / "keep.txt") << "keep";
    const fs::path tree = root / "tree";
    fs::path deep = tree;
    for (int i = 0; i < 300; ++i)
        deep /= "d";
    fs::create_directories(deep);
    std::ofstream(deep / "bottom.txt") << "bottom";
    std::ofstream(tree / "top.txt") << "top";
    fs::create_directory_symlink(outside, tree / "to_folder");
    fs::create_symlink(outside / "keep.txt", tree / "d" / "to_file");
    std::vector<std::string> discarded;
    {
        plat::os::TFolderHandle held;
        ASSERT_TRUE(held.open(tree.string()));
        EXPECT_TRUE(plat::zip::discard_contents(
            held.fd(), held.path(), [&](const plat::os::TFolderEntry& e) { discarded.push_back(e.shown); }));
    }
    EXPECT_TRUE(fs::is_empty(tree));
    EXPECT_THAT(discarded, testing::UnorderedElementsAre((tree / "top.txt").string(), (deep / "bottom.txt").string()));
    EXPECT_TRUE(fs::exists(outside / "keep.txt"));
    EXPECT_TRUE(fs::exists(outside / "inner" / "keep.txt"));
}

} // namespace
