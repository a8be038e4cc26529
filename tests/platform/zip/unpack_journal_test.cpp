// Unpacking tells the program's journal of work files about every entry it makes, before it
// exists and again before a byte goes into it, and once it is gone; a single file has no name
// before it is whole.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/os/file_faults.h"
#include "platform/os/folder_walk.h"
#include "platform/os/work_paths.h"
#include "platform/zip/zip_file.h"
#include "tests/platform/zip/told_journal.h"
#include "tests/support/work_folder.h"

namespace {

namespace fs = std::filesystem;
using plat::zip::TZipFile;
using TMode = TZipFile::TMode;

// What the journal was told, with what the path was at that moment.
struct TTold {
    std::string what, path, found;
};
std::vector<TTold> tolD;

std::string found_at(const std::string& path) {
    std::error_code ec;
    const auto status = fs::symlink_status(path, ec);
    if (!fs::exists(status))
        return "nothing";
    if (fs::is_directory(status))
        return fs::is_empty(path, ec) ? "empty folder" : "folder with content";
    return "file";
}

class UnpackJournal : public testing::Test {
protected:
    UnpackJournal() : root(make_work_folder("zip-journal")) {
        tolD.clear();
        previous = plat::os::set_work_path_journal(&journal);
    }
    ~UnpackJournal() override {
        (void)plat::os::set_work_path_journal(previous);
        tolD.clear();
        fs::remove_all(root);
    }
    fs::path Archive(const std::vector<std::string>& files) {
        const fs::path src = root / "src";
        fs::create_directories(src);
        for (const std::string& name : files)
            std::ofstream(src / name, std::ios::binary) << std::string(50000, 'x');
        const fs::path archive = root / "a.zip";
        if (files.size() == 1) {
            TZipFile zip;
            EXPECT_TRUE(zip.Open(archive, TMode::Write));
            EXPECT_TRUE(zip.Add(src / files[0]));
            EXPECT_TRUE(zip.Close());
        } else {
            EXPECT_TRUE(TZipFile::ZipDirectoryContents(archive, src));
        }
        return archive;
    }
    fs::path root;
    TToldJournal journal{[](const std::string& p) {
                             tolD.push_back({"made", p, found_at(p)});
                         },
                         [](const std::string& p) {
                             tolD.push_back({"named", p, found_at(p)});
                         },
                         [](const std::string& p) {
                             tolD.push_back({"gone", p, found_at(p)});
                         },
                         [](const std::string& p) {
                             tolD.push_back({"noted", p, found_at(p)});
                         }};
    plat::os::TWorkPathJournal* previous = nullptr;
};

TEST_F(UnpackJournal, FolderUnpackingTellsItsPrivateFolderBeforeItIsMadeAndWhenGone) {
    const fs::path archive = Archive({"a.txt", "b.txt"});
    const fs::path dest = root / "dest";
    fs::create_directories(dest);
    TZipFile zip;
    ASSERT_TRUE(zip.Open(archive, TMode::Read));
    ASSERT_TRUE(zip.ExtractAll(dest));
    ASSERT_EQ(tolD.size(), 3u);
    std::vector<std::string> seen;
    for (const TTold& t : tolD) {
        EXPECT_EQ(t.path, tolD[0].path);
        seen.push_back(t.what + ": " + t.found);
    }
    EXPECT_EQ(fs::path(tolD[0].path).parent_path(), dest);
    EXPECT_EQ(seen, (std::vector<std::string>{"noted: nothing", "named: empty folder", "gone: nothing"}));
}

// A single file is written in the private folder and renamed to its target when whole. Under
// its own name, the journal's line of the target is struck out before the name exists: a kill
// right after the rename must not have the next start erase the result. Under a work name,
// the line names the file by its inode before it gets the name, so that the next start does.
TEST_F(UnpackJournal, SingleFileTellsTheJournalAboutItsTargetBeforeTheNameExists) {
    struct TCase {
        bool work_name;
        const char* told_of_target;
    };
    const TCase cases[] = {{false, "gone target: nothing"}, {true, "named target: nothing"}};
    const fs::path archive = Archive({"report.pdf"});
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.told_of_target);
        tolD.clear();
        const fs::path target = root / (c.work_name ? "out.pdf.tmp" : "out.pdf");
        TZipFile zip;
        ASSERT_TRUE(zip.Open(archive, TMode::Read));
        ASSERT_TRUE(zip.ExtractSoleFile(target, {}, c.work_name));
        std::vector<std::string> seen;
        for (const TTold& t : tolD)
            seen.push_back(t.what + " " + (t.path == target ? "target" : "private") + ": " + t.found);
        EXPECT_EQ(seen, (std::vector<std::string>{"noted private: nothing", "named private: empty folder",
                                                  c.told_of_target, "gone private: nothing"}));
        std::ifstream in(target, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), std::string(50000, 'x'));
        struct stat st {};
        ASSERT_EQ(::stat(target.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u);
    }
}

// Until it is whole the file lies under a name inside the private folder the journal knows
// (never unnamed, where a kill would free its blocks unoverwritten); a failure removes it.
TEST_F(UnpackJournal, SingleFileIsWrittenUnderANameInsideThePrivateFolder) {
    const fs::path archive = Archive({"report.pdf"});
    const fs::path target = root / "out.pdf";
    TZipFile zip;
    ASSERT_TRUE(zip.Open(archive, TMode::Read));
    plat::os::TFailingFiles files;
    files.fail_next_rename(5, "/file");
    std::vector<std::string> discarded;
    const auto r = zip.ExtractSoleFile(target, [&](const plat::os::TFolderEntry& e) { discarded.push_back(e.shown); });
    EXPECT_FALSE(r.ok);
    ASSERT_EQ(discarded.size(), 1u);
    EXPECT_EQ(fs::path(discarded[0]).filename(), "file");
    EXPECT_EQ(fs::path(discarded[0]).parent_path(), fs::path(tolD.at(0).path));
    EXPECT_FALSE(fs::exists(target));
    EXPECT_FALSE(fs::exists(tolD.at(0).path));
}

// Without a journal of work files nothing clear is written under a work name: a kill could
// leave it where no start finds it.
TEST_F(UnpackJournal, WithoutAJournalNothingIsUnpacked) {
    const fs::path archive = Archive({"a.txt", "b.txt"});
    const fs::path dest = root / "dest";
    fs::create_directories(dest);
    (void)plat::os::set_work_path_journal(nullptr);
    TZipFile zip;
    ASSERT_TRUE(zip.Open(archive, TMode::Read));
    const plat::zip::TZipResult r = zip.ExtractAll(dest);
    EXPECT_FALSE(r);
    EXPECT_NE(r.message.find("no journal of work files"), std::string::npos) << r.message;
    EXPECT_TRUE(fs::is_empty(dest)) << "nothing is left in the folder";
}

} // namespace
