// A disk image made with ext4, XFS or btrfs, mounted from one loop device and then from another:
// the key the journal keeps of it is the same both times, whatever udev knows (containers and
// minimal installs have no /dev/disk/by-uuid), and another image mounted from the same device
// has another key. Mounting needs root and the file system's tools: without them the test says
// so and is skipped.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/os/entry_identity.h"
#include "tests/platform/os/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// The command's first line of output, empty when it failed.
std::string run(const std::string& command) {
    FILE* out = ::popen((command + " 2>/dev/null").c_str(), "r");
    if (!out)
        return {};
    char line[512] = {};
    const bool read = std::fgets(line, sizeof line, out) != nullptr;
    const int status = ::pclose(out);
    std::string text = read ? line : "";
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return status == 0 ? (text.empty() ? std::string("ok") : text) : std::string();
}

struct TFileSystem {
    const char* type;
    const char* make; // the image's path follows
};

class DiskKey : public ::testing::TestWithParam<TFileSystem> {
protected:
    void SetUp() override {
        if (::geteuid() != 0)
            GTEST_SKIP() << "mounting a disk image needs root";
        if (run(std::string("command -v ") +
                std::string(GetParam().make).substr(0, std::string(GetParam().make).find(' ')))
                .empty() ||
            run("command -v losetup").empty())
            GTEST_SKIP() << GetParam().make << " or losetup is not installed";
        mount_point_ = tmp_ / "disk";
        fs::create_directory(mount_point_);
    }
    void TearDown() override {
        if (mounted_)
            (void)::umount2(mount_point_.c_str(), MNT_DETACH);
        for (const std::string& loop : loops_)
            (void)run("losetup -d " + loop);
    }

    std::string make_image(const std::string& name) {
        const std::string image = tmp_ / name;
        if (run("truncate -s 320M " + image).empty() || run(std::string(GetParam().make) + " " + image).empty())
            return {};
        return image;
    }
    // The key of the image mounted from a loop device of its own; the device in `loop`.
    std::string key_of(const std::string& image, std::string& loop) {
        loop = run("losetup -f --show " + image);
        if (loop.empty())
            return {};
        loops_.push_back(loop);
        if (::mount(loop.c_str(), mount_point_.c_str(), GetParam().type, 0, nullptr) != 0)
            return {};
        mounted_ = true;
        plat::os::TDiskId disk;
        const bool known = plat::os::disk_of(mount_point_, disk);
        (void)::umount(mount_point_.c_str());
        mounted_ = false;
        return known ? disk.key : std::string();
    }

    TTempFolder tmp_;
    std::string mount_point_;
    std::vector<std::string> loops_;
    bool mounted_ = false;
};

TEST_P(DiskKey, TheSameImageHasOneKeyFromAnyDeviceAndAnotherImageAnother) {
    const std::string first = make_image("first.img"), second = make_image("second.img");
    if (first.empty() || second.empty())
        GTEST_SKIP() << "cannot make a " << GetParam().type << " image";
    std::string loop_a, loop_b, loop_c;
    const std::string key = key_of(first, loop_a);
    if (key.empty())
        GTEST_SKIP() << "cannot mount a " << GetParam().type << " image (is the module there?)";
    // The first device stays attached: the image comes back on another.
    const std::string again = key_of(first, loop_b);
    ASSERT_NE(loop_a, loop_b);
    EXPECT_EQ(again, key);
    EXPECT_FALSE(plat::os::weak_disk_key(key)) << key;
    // Another image from the device the first was on: another disk, never taken for the first.
    (void)run("losetup -d " + loop_a);
    loops_.erase(loops_.begin());
    const std::string other = key_of(second, loop_c);
    ASSERT_FALSE(other.empty());
    EXPECT_NE(other, key);
}

INSTANTIATE_TEST_SUITE_P(FileSystems, DiskKey,
                         ::testing::Values(TFileSystem{"ext4", "mkfs.ext4 -q -F"}, TFileSystem{"xfs", "mkfs.xfs -q -f"},
                                           TFileSystem{"btrfs", "mkfs.btrfs -q -f"}),
                         [](const auto& row) { return std::string(row.param.type); });

} // namespace
