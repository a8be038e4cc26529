// What names an entry for the next start: an inode given again to a newer entry is not it; a
// digest of a folder changes with whatever is added, removed or written below it, and not when
// the folder itself moves; the disk is known by what it carries, not the kernel's number.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/os/entry_identity.h"
#include "tests/platform/os/temp_folder.h"

namespace fs = std::filesystem;

namespace {

plat::os::TEntryStamp stamp(const std::string& path) {
    plat::os::TEntryStamp s;
    EXPECT_TRUE(plat::os::stamp_of(path, s));
    return s;
}

TEST(EntryIdentity, AnInodeBornAgainIsAnotherEntry) {
    TTempFolder tmp;
    write_all(tmp / "a", "made");
    const plat::os::TEntryStamp made = stamp(tmp / "a");
    ASSERT_TRUE(made.exists && made.own && made.is_regular);
    EXPECT_TRUE(plat::os::same_entry(made, stamp(tmp / "a")));
    write_all(tmp / "a", "made again");
    EXPECT_TRUE(plat::os::same_entry(made, stamp(tmp / "a"))) << "written, still the same entry";
    EXPECT_FALSE(plat::os::unchanged_entry(made, stamp(tmp / "a")));

    plat::os::TEntryStamp reborn = made;
    reborn.birth = made.birth + 1;
    EXPECT_FALSE(plat::os::same_entry(made, reborn)) << "the same number, born later";
    EXPECT_FALSE(plat::os::same_entry(made, plat::os::TEntryStamp{})) << "nothing there";
    EXPECT_FALSE(stamp(tmp / "none").exists);
}

TEST(EntryIdentity, AFoldersDigestFollowsWhatIsBelowIt) {
    TTempFolder tmp;
    fs::create_directories(tmp / "top/sub/deep");
    write_all(tmp / "top/sub/deep/photo", "a photo");
    write_all(tmp / "top/notes", "notes");
    const int held = ::open(tmp.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    const auto digest = [&](const std::string& name) {
        uint64_t d = 0;
        EXPECT_TRUE(plat::os::tree_digest_at(held, name, d));
        return d;
    };
    const uint64_t first = digest("top");
    fs::rename(tmp / "top", tmp / "moved");
    EXPECT_EQ(digest("moved"), first) << "the folder moved whole is as it was";
    const struct {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"a file written deep below", [&] { write_all(tmp / "moved/sub/deep/photo", "a photo of mine"); }},
        {"a file added", [&] { write_all(tmp / "moved/sub/mine", "mine"); }},
        {"a file removed", [&] { fs::remove(tmp / "moved/notes"); }},
        {"a file renamed", [&] { fs::rename(tmp / "moved/sub/mine", tmp / "moved/sub/ours"); }},
        {"a file moved up", [&] { fs::rename(tmp / "moved/sub/ours", tmp / "moved/ours"); }},
    };
    uint64_t before = first;
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        c.change();
        const uint64_t after = digest("moved");
        EXPECT_NE(after, before);
        before = after;
    }
    ::close(held);
}

TEST(EntryIdentity, TheDiskIsKnownByWhatItCarries) {
    TTempFolder tmp;
    plat::os::TDiskId disk;
    ASSERT_TRUE(plat::os::disk_of(tmp.path(), disk));
    ASSERT_FALSE(disk.key.empty());
    const plat::os::TEntryStamp folder = stamp(tmp.path());
    EXPECT_TRUE(plat::os::same_disk(disk.key, disk, folder.device));
    // Another number this time: a key the disk carries still names it, the kernel's does not.
    struct TOtherNumber : plat::os::TDiskFaults {
        uint64_t device_seen(uint64_t device) override { return device + 17; }
    } other;
    plat::os::TDiskFaults* previous = plat::os::set_disk_faults(&other);
    plat::os::TDiskId now;
    ASSERT_TRUE(plat::os::disk_of(tmp.path(), now));
    EXPECT_EQ(plat::os::same_disk(disk.key, now, folder.device), disk.key.rfind("dev:", 0) != 0);
    EXPECT_FALSE(plat::os::same_disk("dev:" + std::to_string(folder.device), now, folder.device));
    (void)plat::os::set_disk_faults(previous);
}

} // namespace
