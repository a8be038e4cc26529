/*
 * Checks that file times set through the layer are read back to the nanosecond, and that a missing
 * file gives its code.
 */
#include <gtest/gtest.h>

#include "platform/os/file_ops.h"
#include "tests/platform/os/temp_folder.h"

using namespace plat::os;

TEST(FileTimes, SetTimesAreTheTimesFileInfoReads) {
    TTempFolder dir;
    const std::string file = dir / "f.txt";
    write_all(file, "a");
    ASSERT_TRUE(set_file_times(file, 1000000000LL * 1000000000 + 123, 1100000000LL * 1000000000 + 456));
    TFileInfo info;
    ASSERT_TRUE(file_info(file, info));
    EXPECT_EQ(info.atime_ns, 1000000000LL * 1000000000 + 123);
    EXPECT_EQ(info.mtime_ns, 1100000000LL * 1000000000 + 456);
    // Read last, because reading the file may itself move its access time.
    EXPECT_EQ(read_all(file), "a");
}

TEST(FileTimes, AMissingFileFailsWithItsCode) {
    TTempFolder dir;
    TOsResult r = set_file_times(dir / "absent", 0, 0);
    EXPECT_FALSE(r);
    EXPECT_EQ(r.code, ERROR_FILE_NOT_FOUND);
}
