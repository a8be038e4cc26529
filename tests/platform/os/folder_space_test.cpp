// The room of a folder's file system is asked through the folder itself: a stand-in disk
// mounted on a folder judges that folder and what lies below it on the same device, and
// nothing beside or above it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <string>

#include "platform/os/folder_space.h"
#include "tests/platform/os/temp_folder.h"

namespace {

struct TOpenFolder {
    explicit TOpenFolder(const std::string& path) : fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
    ~TOpenFolder() {
        if (fd >= 0)
            ::close(fd);
    }
    int fd;
};

TEST(FolderSpaceTest, AStandInDiskJudgesTheFoldersAtAndBelowItsMountPointOnly) {
    TTempFolder dir;
    for (const char* folder : {"disk", "disk/a", "disk/a/b", "beside"})
        ASSERT_EQ(::mkdir((dir / folder).c_str(), 0700), 0);
    struct statvfs real {};
    ASSERT_EQ(::statvfs(dir.path().c_str(), &real), 0);
    plat::os::set_mounted_spaces(std::vector<plat::os::TMountedSpace>{{dir / "disk", {7, 100}}});
    struct TCase {
        const char* folder;
        bool on_disk;
    } const cases[] = {{"disk", true}, {"disk/a/b", true}, {"beside", false}, {"", false}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.folder);
        TOpenFolder folder(dir / c.folder);
        ASSERT_GE(folder.fd, 0);
        plat::os::TFolderSpace space;
        ASSERT_TRUE(plat::os::folder_space(folder.fd, space));
        if (c.on_disk) {
            EXPECT_EQ(space.free, 7u);
            EXPECT_EQ(space.size, 100u);
        } else {
            EXPECT_EQ(space.size, static_cast<uint64_t>(real.f_blocks) * real.f_frsize);
        }
    }
    plat::os::set_mounted_spaces(std::nullopt);
}

// The disk's folder renamed after it was opened is still on that disk: the answer follows the
// folder held, not its old name.
TEST(FolderSpaceTest, TheFolderHeldIsJudgedWhateverItsNameIsNow) {
    TTempFolder dir;
    ASSERT_EQ(::mkdir((dir / "disk").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((dir / "disk/in").c_str(), 0700), 0);
    TOpenFolder in(dir / "disk/in");
    ASSERT_EQ(::rename((dir / "disk/in").c_str(), (dir / "moved").c_str()), 0);
    plat::os::set_mounted_spaces(std::vector<plat::os::TMountedSpace>{{dir / "disk", {7, 100}}});
    plat::os::TFolderSpace space;
    ASSERT_TRUE(plat::os::folder_space(in.fd, space));
    EXPECT_NE(space.size, 100u);
    plat::os::set_mounted_spaces(std::nullopt);
}

} // namespace

// The reserve is a twentieth of the disk, rounded down, and never more than 1 GB however large
// the disk: both the unpacking and a single file's decrypt judge a disk by this one figure.
TEST(UnpackReserveTest, ATwentiethOfTheDiskAtMostOneGigabyte) {
    constexpr uint64_t GB = 1ULL << 30;
    const struct {
        uint64_t disk;
        uint64_t reserve;
    } cases[] = {
        {0, 0},
        {19, 0},
        {20, 1},
        {39, 1},
        {20 * 1000, 1000},
        {20 * GB - 20, GB - 1},
        {20 * GB, GB},
        {20 * GB + 20, GB},
        {UINT64_MAX, GB},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plat::os::unpack_reserve(c.disk), c.reserve) << "disk of " << c.disk << " bytes";
}
