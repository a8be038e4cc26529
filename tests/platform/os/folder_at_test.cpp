// Work inside a folder held by its descriptor, and files without a name until they are given
// one: nothing is replaced, nothing is followed, and the folder stays the one that was opened.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/os/file.h"
#include "platform/os/file_faults.h"
#include "platform/os/folder_at.h"
#include "platform/os/last_error.h"
#include "tests/platform/os/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Holds a folder's descriptor for the length of a test: opened in the constructor, closed when the
// object leaves scope. O_DIRECTORY makes the open fail on anything that is not a folder, which
// leaves fd at -1.
struct TFolderFd {
    int fd;
    explicit TFolderFd(const std::string& path) : fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
    ~TFolderFd() { ::close(fd); }
};

// Probes by opening a nameless file and closing it at once. Such a file is gone with its last
// descriptor, so the probe leaves no entry for the listings that follow.
bool unnamed_files_work(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

TEST(FolderAt, RenameAndRemoveStayInTheOpenedFolder) {
    TTempFolder tmp;
    fs::create_directories(tmp / "work");
    write_all(tmp / "work/a", "A");
    write_all(tmp / "work/b", "B");
    TFolderFd folder(tmp / "work");
    ASSERT_GE(folder.fd, 0);
    // The path that led to the folder now leads elsewhere: the calls still act in the folder.
    fs::rename(tmp / "work", tmp / "moved");
    fs::create_directories(tmp / "decoy");
    fs::create_directory_symlink(tmp / "decoy", tmp / "work");

    // The last two arguments are the paths as shown, and by now they run through the link into the
    // empty decoy. A call that resolved them would not find a at all, so the code for an existing
    // name proves that the opened folder was asked.
    EXPECT_FALSE(plat::os::rename_at_no_replace(folder.fd, "a", "b", tmp / "work/a", tmp / "work/b"));
    EXPECT_EQ(plat::os::last_error(), plat::os::ERROR_ALREADY_EXISTS);
    EXPECT_TRUE(plat::os::rename_at_no_replace(folder.fd, "a", "c", tmp / "work/a", tmp / "work/c"));
    EXPECT_EQ(listing(tmp / "moved"), "b c");
    EXPECT_EQ(read_all(tmp / "moved/b"), "B");

    ::chmod((tmp / "moved/b").c_str(), 0444);
    // Unlinking asks for write permission on the folder, not on the file, so a plain unlink would
    // take a file of mode 0444. The refusal has to come from remove_file_at itself.
    EXPECT_FALSE(plat::os::remove_file_at(folder.fd, "b", tmp / "work/b")) << "read-only";
    fs::create_directories(tmp / "moved/sub");
    EXPECT_FALSE(plat::os::remove_file_at(folder.fd, "sub", tmp / "work/sub")) << "a folder";
    EXPECT_TRUE(plat::os::remove_file_at(folder.fd, "c", tmp / "work/c"));
    EXPECT_EQ(listing(tmp / "moved"), "b sub");
    // Still empty after all the calls: none of them put anything where the shown paths now lead.
    EXPECT_EQ(listing(tmp / "decoy"), "");
}

TEST(FolderAt, FaultsSeeTheShownPaths) {
    TTempFolder tmp;
    write_all(tmp / "a", "A");
    TFolderFd folder(tmp.path());
    plat::os::TFailingFiles faults;
    // No entry is called shown-a; the name appears in the shown path alone. Since b is free, the
    // rename would succeed unless the shown path, not the bare name a, is what the fault is
    // matched against.
    faults.fail_next_rename(5, "shown-a");
    EXPECT_FALSE(plat::os::rename_at_no_replace(folder.fd, "a", "b", tmp / "shown-a", tmp / "b"));
    EXPECT_EQ(listing(tmp.path()), "a");
    // A remove refused for the shown path only.
    struct TRefuseRemove : plat::os::TFileFaults {
        std::string shown;
        unsigned before_remove(const std::string& path) override { return path == shown ? 5 : 0; }
    } refuse;
    refuse.shown = tmp / "shown-a";
    // The previous faults are put back by hand further down, because refuse is a local and a
    // pointer to it must not stay installed after the test ends.
    plat::os::TFileFaults* const previous = plat::os::set_file_faults(&refuse);
    EXPECT_FALSE(plat::os::remove_file_at(folder.fd, "a", tmp / "shown-a"));
    plat::os::set_file_faults(previous);
    EXPECT_EQ(listing(tmp.path()), "a");
}

TEST(FolderAt, UnnamedFileIsSeenOnlyOnceNamedAndNeverReplaces) {
    TTempFolder tmp;
    if (!unnamed_files_work(tmp.path()))
        GTEST_SKIP() << "no unnamed files on this file system";
    plat::os::TFile file;
    // Starts as true so that the later check for false proves that open_unnamed sets it.
    bool unsupported = true;
    ASSERT_TRUE(plat::os::open_unnamed(tmp.path(), tmp / ".zve-1.tmp", file, unsupported));
    EXPECT_FALSE(unsupported);
    // The file has no name on disk yet; path() gives back the shown path passed to open_unnamed.
    EXPECT_EQ(file.path(), tmp / ".zve-1.tmp");
    ASSERT_EQ(file.write("clear", 5), 5u);
    ASSERT_TRUE(file.sync());
    EXPECT_EQ(listing(tmp.path()), "") << "nothing is seen before the name is given";

    write_all(tmp / "taken", "the user's");
    // A refused link must leave the file usable: the same open file, with its five bytes already
    // written, is linked as out.txt next.
    EXPECT_FALSE(plat::os::link_unnamed(file, tmp / "taken"));
    EXPECT_EQ(read_all(tmp / "taken"), "the user's");
    ASSERT_TRUE(plat::os::link_unnamed(file, tmp / "out.txt"));
    EXPECT_TRUE(file.close());
    EXPECT_EQ(read_all(tmp / "out.txt"), "clear");
    struct stat st {};
    ASSERT_EQ(::stat((tmp / "out.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A file opened and dropped unnamed leaves nothing.
    plat::os::TFile dropped;
    ASSERT_TRUE(plat::os::open_unnamed(tmp.path(), tmp / ".zve-2.tmp", dropped, unsupported));
    ASSERT_EQ(dropped.write("gone", 4), 4u);
    EXPECT_TRUE(dropped.close());
    EXPECT_EQ(listing(tmp.path()), "out.txt taken");
}

TEST(FolderAt, UnnamedFileInAMissingFolderIsAFailureNotUnsupported) {
    TTempFolder tmp;
    plat::os::TFile file;
    bool unsupported = true;
    // The folder was never made, so this failure says nothing about the file system. The flag
    // starts as true and must be cleared on failure too, or a caller would take a wrong path for a
    // missing feature.
    EXPECT_FALSE(plat::os::open_unnamed(tmp / "none", tmp / "none/.zve-1.tmp", file, unsupported));
    EXPECT_FALSE(unsupported);
}

} // namespace
