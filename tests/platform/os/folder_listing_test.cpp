// The one listing of a folder: every name but '.' and '..', and a read that fails part way is
// told as a failure naming the folder, never taken for the end of it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/os/file_faults.h"
#include "platform/os/folder_listing.h"
#include "tests/platform/os/temp_folder.h"

namespace {

// Takes the list by value, so the caller's own stays as it was. A folder gives its names in no set
// order, so they are sorted before comparing.
std::vector<std::string> sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

TEST(FolderListingTest, GivesEveryNameButTheDotsAndLeavesTheCallersDescriptorWhereItWas) {
    TTempFolder dir;
    write_all(dir / "b", "1");
    write_all(dir / ".hidden", "2");
    ASSERT_EQ(::mkdir((dir / "sub").c_str(), 0700), 0);
    const int fd = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    std::vector<std::string> names;
    // The second round uses the same descriptor and the same vector. A listing that left the read
    // position at the end would then give no names, and one that appended would give six instead
    // of three.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(plat::os::list_names_at(fd, dir.path(), names));
        EXPECT_EQ(sorted(names), (std::vector<std::string>{".hidden", "b", "sub"}));
    }
    ::close(fd);
    ASSERT_TRUE(plat::os::list_names(dir.path(), names));
    EXPECT_EQ(names.size(), 3u);
}

TEST(FolderListingTest, AReadThatFailsPartWayFailsTheListingAndNamesTheFolder) {
    TTempFolder dir;
    write_all(dir / "a", "1");
    write_all(dir / "b", "2");
    // The empty folder is the telling case: readdir returns null both at the end and on an error,
    // and with no names read only errno sets the two apart.
    for (const bool empty : {false, true}) {
        const std::string folder = empty ? dir / "empty" : dir.path();
        if (empty) {
            ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        }
        plat::os::TFailingFiles faults;
        faults.fail_next_listing(EIO, folder);
        std::vector<std::string> names;
        const plat::os::TOsResult r = plat::os::list_names(folder, names);
        EXPECT_FALSE(r) << folder;
        // The message must carry both the folder's path and the system's text for the error; find
        // gives npos when a part is absent.
        EXPECT_NE(r.message.find("cannot list " + folder), std::string::npos) << r.message;
        EXPECT_NE(r.message.find(std::strerror(EIO)), std::string::npos) << r.message;
        // Spent once it struck.
        EXPECT_TRUE(plat::os::list_names(folder, names));
    }
}

TEST(FolderListingTest, AFolderThatIsNotThereIsToldAsMissing) {
    TTempFolder dir;
    // Starts with a stale name, so the check for an empty list proves that a failed listing clears
    // what the caller passed in.
    std::vector<std::string> names{"left"};
    const plat::os::TOsResult r = plat::os::list_names(dir / "gone", names);
    EXPECT_EQ(r.code, plat::os::ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(names.empty());
}

} // namespace
