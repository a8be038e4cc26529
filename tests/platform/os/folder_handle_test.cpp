// Work files made in a folder held open: made only where no name exists (a link above all),
// known by the descriptor that made them, and renamed or removed only while their name is
// still that file. The whole-file writer keeps the same rule for its temporary file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/os/atomic_file.h"
#include "platform/os/file.h"
#include "platform/os/file_faults.h"
#include "platform/os/folder_handle.h"
#include "tests/platform/os/temp_folder.h"

namespace fs = std::filesystem;

namespace {

using plat::os::TEntryId;
using plat::os::TFile;
using plat::os::TFolderHandle;

TEST(FolderHandle, ANewFileIsNeverMadeThroughAnExistingName) {
    TTempFolder tmp;
    write_all(tmp / "victim", "theirs");
    fs::create_symlink(tmp / "victim", tmp / "link");
    // The hardest of the three names: a check that follows links finds nothing there, and an open
    // with O_CREAT but without O_EXCL would make nowhere through the link.
    fs::create_symlink(tmp / "nowhere", tmp / "dangling");
    write_all(tmp / "file", "mine");
    TFolderHandle folder;
    ASSERT_TRUE(folder.open(tmp.path()));
    for (const char* name : {"link", "dangling", "file"}) {
        SCOPED_TRACE(name);
        // A new object for each name, so is_open() speaks of this attempt alone.
        TFile file;
        const plat::os::TOsResult r = folder.create_new(name, file);
        EXPECT_FALSE(r);
        EXPECT_EQ(r.code, plat::os::ERROR_ALREADY_EXISTS);
        EXPECT_FALSE(file.is_open());
    }
    EXPECT_EQ(read_all(tmp / "victim"), "theirs");
    EXPECT_FALSE(fs::exists(tmp / "nowhere"));
    EXPECT_EQ(read_all(tmp / "file"), "mine");

    TFile made;
    ASSERT_TRUE(folder.create_new("new", made));
    struct stat st {};
    // lstat judges the entry itself: were new a link, its own inode would show here and the
    // comparison below would fail.
    ASSERT_EQ(::lstat((tmp / "new").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Device and inode are compared together, as an inode number is unique only within one file
    // system.
    EXPECT_EQ(plat::os::entry_of(made), (TEntryId{st.st_dev, st.st_ino}));
}

TEST(FolderHandle, ANameIsTheFileOnlyUntilItIsSwapped) {
    struct TCase {
        const char* what;
        bool kept;
        // Changes what the name work stands for after the file was made. The lambdas below capture
        // nothing, which lets them convert to this plain function pointer.
        void (*swap)(const TTempFolder&);
    };
    const TCase cases[] = {
        {"kept", true, [](const TTempFolder&) {}},
        {"a link to it", false,
         [](const TTempFolder& t) {
             // The made file lives on as moved and the link leads to it, so a check that followed
             // links would still find the same inode and wrongly accept the name.
             fs::rename(t / "work", t / "moved");
             fs::create_symlink(t / "moved", t / "work");
         }},
        {"another file", false,
         [](const TTempFolder& t) {
             // The first file is moved, not deleted, so its inode stays in use and the new file is
             // sure to have another one.
             fs::rename(t / "work", t / "moved");
             write_all(t / "work", "someone else's");
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TTempFolder tmp;
        TFolderHandle folder;
        ASSERT_TRUE(folder.open(tmp.path()));
        TFile made;
        ASSERT_TRUE(folder.create_new("work", made));
        // The identity is taken from the open file before the swap; taken from the name
        // afterwards, it would describe whatever stands there then.
        const TEntryId id = plat::os::entry_of(made);
        c.swap(tmp);
        const bool kept = c.kept;
        EXPECT_EQ(folder.names("work", id), kept);
        // A removal by identity leaves whatever took the name.
        EXPECT_EQ(bool(folder.remove_known("work", id)), kept);
        // symlink_status looks at the link itself. In the kept case the name is gone after the
        // removal; in the other two the newcomer is still there.
        EXPECT_EQ(fs::exists(fs::symlink_status(tmp / "work")), !kept);
    }
}

TEST(FolderHandle, ARenameNeverReplacesAndStaysInTheOpenedFolder) {
    TTempFolder tmp;
    fs::create_directories(tmp / "work");
    write_all(tmp / "work/a", "A");
    write_all(tmp / "work/b", "B");
    TFolderHandle folder;
    ASSERT_TRUE(folder.open(tmp / "work"));
    EXPECT_FALSE(folder.rename_new("a", "b"));
    EXPECT_EQ(read_all(tmp / "work/b"), "B");
    // The path that led to the folder now leads elsewhere: the folder stays the one opened.
    fs::rename(tmp / "work", tmp / "elsewhere");
    // An empty folder now stands at the old path. A rename that went by path would find no a in it
    // and fail.
    fs::create_directories(tmp / "work");
    EXPECT_TRUE(folder.rename_new("a", "c"));
    EXPECT_EQ(read_all(tmp / "elsewhere/c"), "A");
    EXPECT_EQ(listing(tmp / "work"), "");
    EXPECT_TRUE(folder.sync());
}

// Swaps the whole-file writer's temporary file for a link to the victim just before its rename.
class TSwapTemporary : public plat::os::TFileFaults {
public:
    // Installs itself and remembers the faults set before, which the destructor puts back. Such
    // objects must therefore end in the reverse order of their making.
    explicit TSwapTemporary(std::string victim) : victim_(std::move(victim)) {
        previous_ = plat::os::set_file_faults(this);
    }
    ~TSwapTemporary() override { plat::os::set_file_faults(previous_); }
    // Not copyable: a copy's destructor would restore the previous faults while the first object
    // still counts on being installed.
    TSwapTemporary(const TSwapTemporary&) = delete;
    TSwapTemporary& operator=(const TSwapTemporary&) = delete;
    // Returning 0 lets the rename go ahead, so the refusal the test expects has to come from the
    // writer noticing the swap, not from this fault.
    unsigned before_rename(const std::string& from, const std::string& /*to*/) override {
        fs::remove(from);
        fs::create_symlink(victim_, from);
        // The writer picks the temporary name itself, so this is how the test learns it.
        swapped = from;
        return 0;
    }
    std::string swapped;

private:
    std::string victim_;
    plat::os::TFileFaults* previous_;
};

TEST(FolderHandle, AWholeFileWriteWhoseTemporaryIsSwappedReplacesNothing) {
    TTempFolder tmp;
    write_all(tmp / "victim", "theirs");
    write_all(tmp / "notes.txt", "old");
    std::string swapped;
    {
        // Declared before the file so that it outlives it: the writer's destructor still runs with
        // these faults installed.
        TSwapTemporary swap(tmp / "victim");
        plat::os::TAtomicFile file;
        ASSERT_TRUE(file.begin(tmp / "notes.txt"));
        ASSERT_TRUE(file.write("new"));
        EXPECT_FALSE(file.commit());
        EXPECT_TRUE(file.rename_refused());
        // Copied out because swap ends with this block. The check on the link comes after the
        // writer is destroyed, so it covers the writer's cleanup as well as commit().
        swapped = swap.swapped;
    }
    EXPECT_EQ(read_all(tmp / "notes.txt"), "old");
    // Had the rename gone through, notes.txt would now be the link to the victim.
    EXPECT_FALSE(fs::is_symlink(tmp / "notes.txt"));
    EXPECT_EQ(read_all(tmp / "victim"), "theirs");
    ASSERT_FALSE(swapped.empty());
    EXPECT_TRUE(fs::is_symlink(swapped)) << "what took the temporary name is not the writer's to remove";
}

} // namespace
