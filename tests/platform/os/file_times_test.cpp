#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/os/file_ops.h"
#include "tests/platform/os/temp_folder.h"

using namespace plat::os;

namespace {

struct timespec access_time(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_atim;
}

struct timespec modify_time(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mtim;
}

} // namespace

TEST(FileTimes, CopiesAccessAndModificationTimes) {
    TTempFolder dir;
    const std::string from = dir / "from.txt";
    const std::string to = dir / "to.txt";
    write_all(from, "a");
    write_all(to, "b");
    const struct timespec old_times[2] = {{1000000000, 123}, {1100000000, 456}};
    ASSERT_EQ(::utimensat(AT_FDCWD, from.c_str(), old_times, 0), 0);

    ASSERT_TRUE(copy_file_times(from, to));
    EXPECT_EQ(access_time(to).tv_sec, 1000000000);
    EXPECT_EQ(access_time(to).tv_nsec, 123);
    EXPECT_EQ(modify_time(to).tv_sec, 1100000000);
    EXPECT_EQ(modify_time(to).tv_nsec, 456);
    EXPECT_EQ(read_all(to), "b");
}

TEST(FileTimes, MissingFilesFailWithTheirCode) {
    TTempFolder dir;
    write_all(dir / "there", "x");
    TOsResult r = copy_file_times(dir / "absent", dir / "there");
    EXPECT_FALSE(r);
    EXPECT_EQ(r.code, ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(copy_file_times(dir / "there", dir / "absent"));
}
