// The one walk that removes folder trees: whatever a tree holds, nothing outside it is reached,
// a link goes as itself, a FIFO is never opened, and a folder swapped after it was listed is
// left alone.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/os/folder_walk.h"
#include "tests/platform/os/temp_folder.h"

namespace fs = std::filesystem;
using plat::os::TEntryKind;
using plat::os::TFolderEntry;
using plat::os::TWalkAnswer;
using plat::os::TWalkFailure;

namespace {

struct TFolderFd {
    int fd;
    explicit TFolderFd(const std::string& path) : fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
    ~TFolderFd() { ::close(fd); }
};

// Removes what it meets but keeps read-only files and fails on the name it is given, and
// writes down every entry it was shown.
class TRecorder : public plat::os::TWalkVisitor {
public:
    explicit TRecorder(bool go_on = true, std::string fails_on = {}) : go_oN(go_on), fails_oN(std::move(fails_on)) {}

    TWalkAnswer entry(const TFolderEntry& entry, plat::os::TOsResult& why) override {
        met.push_back(entry);
        if (entry.name == fails_oN) {
            why = plat::os::TOsResult::failure(plat::os::ERROR_ACCESS_DENIED, "refused");
            return TWalkAnswer::Failed;
        }
        return entry.kind == TEntryKind::File && entry.read_only ? TWalkAnswer::Keep : TWalkAnswer::Remove;
    }
    bool failed(const TFolderEntry& entry, TWalkFailure what, const plat::os::TOsResult&) override {
        failures.emplace_back(what, entry.shown);
        return go_oN;
    }

    std::vector<TFolderEntry> met;
    std::vector<std::pair<TWalkFailure, std::string>> failures;

private:
    bool go_oN;
    std::string fails_oN;
};

// Everything below `root`, as paths relative to it, links not followed.
std::set<std::string> tree_of(const fs::path& root) {
    std::set<std::string> found;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator(); ++it)
        found.insert(fs::relative(it->path(), root).string());
    return found;
}

struct TWalkCase {
    const char* what;
    // Makes the case's entries in `tree`; `outside` holds a file and a folder of its own.
    std::function<void(const fs::path& tree, const fs::path& outside)> make;
    TEntryKind kind;     // how the walk shows the case's own entry
    std::string special; // that entry's path below the tree
    bool tree_stays;     // a kept entry keeps its folders
};

const std::string DEEP = [] {
    std::string path;
    for (int i = 0; i < 300; ++i)
        path += "d/";
    return path + "bottom";
}();

TEST(FolderWalk, NothingOutsideTheTreeIsReachedAndEveryKindOfEntryGoesAsItself) {
    const TWalkCase cases[] = {
        {"a link to a folder outside",
         [](const fs::path& tree, const fs::path& out) {
             fs::create_directory_symlink(out / "folder", tree / "a/link");
         },
         TEntryKind::Link, "a/link", false},
        {"a link to a file outside",
         [](const fs::path& tree, const fs::path& out) { fs::create_symlink(out / "file", tree / "a/link"); },
         TEntryKind::Link, "a/link", false},
        {"a FIFO",
         [](const fs::path& tree, const fs::path&) { ASSERT_EQ(::mkfifo((tree / "a/fifo").c_str(), 0600), 0); },
         TEntryKind::Other, "a/fifo", false},
        {"a read-only file, kept",
         [](const fs::path& tree, const fs::path&) {
             write_all(tree / "a/ro", "x");
             ::chmod((tree / "a/ro").c_str(), 0400);
         },
         TEntryKind::File, "a/ro", true},
        {"a tree 300 folders deep",
         [](const fs::path& tree, const fs::path&) {
             fs::create_directories((tree / DEEP).parent_path());
             write_all(tree / DEEP, "x");
         },
         TEntryKind::File, DEEP, false},
        {"a name that is no UTF-8",
         [](const fs::path& tree, const fs::path&) {
             fs::create_directories(tree / "a/caf\xe9");
             write_all(tree / "a/caf\xe9/\xff\xfe", "x");
         },
         TEntryKind::File, "a/caf\xe9/\xff\xfe", false},
    };
    for (const TWalkCase& c : cases) {
        SCOPED_TRACE(c.what);
        TTempFolder tmp;
        const fs::path tree = tmp / "tree", outside = tmp / "outside";
        fs::create_directories(tree / "a");
        fs::create_directories(outside / "folder");
        write_all(tree / "plain", "p");
        write_all(outside / "file", "keep");
        write_all(outside / "folder/inner", "keep");
        c.make(tree, outside);

        TRecorder recorder;
        plat::os::TOsResult r;
        {
            TFolderFd folder(tree);
            ASSERT_GE(folder.fd, 0);
            r = plat::os::walk_at(folder.fd, tree.string(), recorder);
        }
        const auto special = std::find_if(recorder.met.begin(), recorder.met.end(), [&](const TFolderEntry& e) {
            return e.shown == (tree / c.special).string();
        });
        ASSERT_NE(special, recorder.met.end());
        EXPECT_EQ(special->kind, c.kind);
        EXPECT_EQ(special->name, fs::path(c.special).filename().string());
        for (const TFolderEntry& e : recorder.met)
            EXPECT_EQ(e.shown.compare(0, tree.string().size() + 1, tree.string() + "/"), 0) << e.shown;

        EXPECT_EQ(tree_of(outside), (std::set<std::string>{"file", "folder", "folder/inner"}));
        EXPECT_EQ(read_all(outside / "folder/inner"), "keep");
        if (c.tree_stays) {
            EXPECT_FALSE(r);
            EXPECT_EQ(tree_of(tree), (std::set<std::string>{"a", c.special}));
        } else {
            EXPECT_TRUE(r) << r.message;
            EXPECT_TRUE(recorder.failures.empty());
            EXPECT_TRUE(tree_of(tree).empty());
        }
    }
}

// A folder listed, then swapped for a link or for another folder before it is walked: neither
// is entered, and the walk says so.
TEST(FolderWalk, AFolderSwappedAfterItWasListedIsNotEntered) {
    for (const bool as_link : {true, false}) {
        SCOPED_TRACE(as_link ? "a link" : "another folder");
        TTempFolder tmp;
        fs::create_directories(tmp / "tree/sub");
        fs::create_directories(tmp / "other");
        write_all(tmp / "other/keep", "keep");
        TFolderFd folder(tmp / "tree");
        TFolderEntry entry;
        ASSERT_TRUE(plat::os::entry_at(folder.fd, "sub", tmp / "tree/sub", entry));
        ASSERT_EQ(entry.kind, TEntryKind::Folder);
        fs::remove(tmp / "tree/sub");
        if (as_link)
            fs::create_directory_symlink(tmp / "other", tmp / "tree/sub");
        else
            fs::rename(tmp / "other", tmp / "tree/sub");

        TRecorder recorder;
        EXPECT_FALSE(plat::os::walk_entry(entry, recorder));
        ASSERT_EQ(recorder.failures.size(), 1U);
        EXPECT_EQ(recorder.failures[0].first, TWalkFailure::Open);
        EXPECT_TRUE(recorder.met.empty());
        EXPECT_EQ(read_all(as_link ? tmp / "other/keep" : tmp / "tree/sub/keep"), "keep");
    }
}

// A failure keeps what it concerns and its folders; whether the rest still goes is the
// visitor's to say.
TEST(FolderWalk, AfterAFailureTheWalkGoesOnOnlyWhenTheVisitorSaysSo) {
    for (const bool go_on : {true, false}) {
        SCOPED_TRACE(go_on ? "goes on" : "stops");
        TTempFolder tmp;
        fs::create_directories(tmp / "tree/sub");
        write_all(tmp / "tree/sub/bad", "x");
        for (const char* name : {"f1", "f2", "f3", "f4"})
            write_all(tmp / (std::string("tree/") + name), "x");

        TRecorder recorder(go_on, "bad");
        TFolderFd folder(tmp / "tree");
        EXPECT_FALSE(plat::os::walk_at(folder.fd, tmp / "tree", recorder));
        ASSERT_EQ(recorder.failures.size(), 1U);
        EXPECT_EQ(recorder.failures[0].first, TWalkFailure::Visitor);
        EXPECT_EQ(recorder.failures[0].second, tmp / "tree/sub/bad");
        const std::set<std::string> left = tree_of(tmp / "tree");
        if (go_on) {
            EXPECT_EQ(left, (std::set<std::string>{"sub", "sub/bad"}));
            continue;
        }
        // Nothing is met after the failure, and what was not met is still there.
        ASSERT_FALSE(recorder.met.empty());
        EXPECT_EQ(recorder.met.back().shown, tmp / "tree/sub/bad");
        EXPECT_EQ(left.size(), 2 + 4 - (recorder.met.size() - 1));
    }
}

} // namespace
