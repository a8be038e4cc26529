// Unpacking into a folder that is there already: with a merge, the archive's entries replace
// their namesakes and nothing else; a move that fails part-way puts back every move made, so
// the folder ends as it was.
#include "platform/zip/tree_merge.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/os/file_faults.h"
#include "platform/zip/zip_file.h"
#include "tests/support/work_folder.h"

namespace {

namespace fs = std::filesystem;
using plat::zip::TZipFile;
using testing::HasSubstr;
using TExisting = TZipFile::TExisting;

void write(const fs::path& path, const std::string& data) { std::ofstream(path, std::ios::binary) << data; }

// Every entry below root: a file's bytes, "/" for a folder, "@" and the target for a link.
std::map<std::string, std::string> tree(const fs::path& root) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        const std::string name = e.path().lexically_relative(root).string();
        if (fs::is_symlink(e.symlink_status())) {
            out[name] = "@" + fs::read_symlink(e.path()).string();
        } else if (fs::is_directory(e.symlink_status())) {
            out[name] = "/";
        } else {
            std::stringstream bytes;
            bytes << std::ifstream(e.path(), std::ios::binary).rdbuf();
            out[name] = bytes.str();
        }
    }
    return out;
}

// The folder after the archive merged into it: its namesakes replaced, the user's own kept.
std::map<std::string, std::string> merged_tree() {
    return {{"a.txt", "new a"},     {"m", "/"},         {"m/deep", "/"},   {"m/deep/x.txt", "new x"},
            {"m/mine.txt", "mine"}, {"to_a", "@a.txt"}, {"z.txt", "new z"}};
}

class TreeMerge : public testing::Test {
protected:
    TreeMerge() : root(make_work_folder("tree-merge")) {
        const fs::path src = root / "src";
        fs::create_directories(src / "m/deep");
        write(src / "a.txt", "new a");
        write(src / "m/deep/x.txt", "new x");
        write(src / "z.txt", "new z");
        EXPECT_TRUE(TZipFile::ZipDirectoryContents(root / "a.zip", src));
        dest = root / "dest";
        fs::create_directories(dest / "m");
        write(dest / "a.txt", "old a");
        write(dest / "m/mine.txt", "mine");
        fs::create_symlink("a.txt", dest / "to_a");
    }
    ~TreeMerge() override { fs::remove_all(root); }
    plat::zip::TZipResult Extract(TExisting existing) {
        TZipFile zip;
        EXPECT_TRUE(zip.Open(root / "a.zip", TZipFile::TMode::Read));
        return zip.ExtractAll(dest, {}, existing);
    }
    fs::path root, dest;
};

TEST_F(TreeMerge, NamesakesAreReplacedAndFoldersMerged) {
    ASSERT_TRUE(Extract(TExisting::Merge));
    EXPECT_EQ(tree(dest), merged_tree());
}

TEST_F(TreeMerge, WithoutMergeAnExistingNameStopsEverything) {
    const auto before = tree(dest);
    EXPECT_THAT(Extract(TExisting::Refuse).message, HasSubstr((dest / "a.txt").string() + " already exists"));
    EXPECT_EQ(tree(dest), before);
}

// The moves go in the order of the names: a.txt is replaced and the folder m merged before z.txt
// fails, and all of it is put back.
TEST_F(TreeMerge, AMoveThatFailsPutsBackThoseMadeBeforeIt) {
    const auto before = tree(dest);
    plat::os::TFailingFiles faults;
    faults.fail_next_rename(5, "/z.txt");
    const auto result = Extract(TExisting::Merge);
    EXPECT_FALSE(result.ok);
    EXPECT_THAT(result.message, HasSubstr("cannot move the unpacked " + (dest / "z.txt").string() + " into place"));
    EXPECT_EQ(tree(dest), before);
}

// A move that fails, and then a move that cannot be undone: the user's old a.txt is not lost
// with the private folder, which stays where the next start settles it.
TEST_F(TreeMerge, WhatCannotBePutBackStaysForTheNextStart) {
    struct TFailingRenames : plat::os::TFileFaults {
        TFailingRenames(std::vector<std::string> f) : froms(std::move(f)), previous(plat::os::set_file_faults(this)) {}
        ~TFailingRenames() override { plat::os::set_file_faults(previous); }
        unsigned before_rename(const std::string& from, const std::string&) override {
            for (std::string& f : froms)
                if (!f.empty() && from.size() >= f.size() && from.compare(from.size() - f.size(), f.size(), f) == 0) {
                    f.clear();
                    return 5;
                }
            return 0;
        }
        std::vector<std::string> froms;
        plat::os::TFileFaults* previous;
    };
    plat::zip::TZipResult result;
    {
        // The move of z.txt fails, then the undo of a.txt's exchange does.
        TFailingRenames faults({"/z.txt", (dest / "a.txt").string()});
        result = Extract(TExisting::Merge);
    }
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.left_for_next_start);
    EXPECT_THAT(result.message, HasSubstr("could not all be put back now: the next start puts it back"));
    std::string kept;
    for (const auto& e : fs::directory_iterator(dest))
        if (e.path().filename().string().rfind(".zelvane-unzip-", 0) == 0)
            kept = (e.path() / "a.txt").string();
    ASSERT_FALSE(kept.empty()) << "the private folder went with the user's file";
    EXPECT_EQ(tree(fs::path(kept).parent_path())["a.txt"], "old a");
    EXPECT_EQ(tree(dest)["m/mine.txt"], "mine");
}

// A folder of the user's with something in it never gives way to a file of the archive.
TEST_F(TreeMerge, AFolderWithContentIsNotReplacedByAFile) {
    fs::remove(dest / "a.txt");
    fs::create_directories(dest / "a.txt");
    write(dest / "a.txt/inside.txt", "kept");
    const auto before = tree(dest);
    EXPECT_THAT(Extract(TExisting::Merge).message,
                HasSubstr("the folder " + (dest / "a.txt").string() + " is not empty, and the archive holds a file"));
    EXPECT_EQ(tree(dest), before);
}

} // namespace

namespace {

// A disk without a rename that refuses to replace or exchanges, without links and without
// modes (a FAT or exFAT stick): the namesakes are set aside and replaced, and a move that fails
// puts everything back as well.
TEST_F(TreeMerge, OnADiskWithoutRenameFlagsOrLinksTheMergeAndItsUndoWorkAlike) {
    const plat::os::TDiskAnswers stick{0, true, true, 0777};
    {
        const auto before = tree(dest);
        plat::os::TFailingFiles faults;
        faults.answer_as(stick);
        faults.fail_next_rename(5, "/z.txt");
        EXPECT_FALSE(Extract(TExisting::Merge).ok);
        EXPECT_EQ(tree(dest), before);
    }
    plat::os::TFailingFiles faults;
    faults.answer_as(stick);
    const auto merged = Extract(TExisting::Merge);
    ASSERT_TRUE(merged) << merged.message;
    EXPECT_TRUE(merged.open_to_all);
    EXPECT_EQ(tree(dest), merged_tree());
}

} // namespace
