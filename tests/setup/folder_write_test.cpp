// What the folder page finds by trying before it takes a folder: whether the install can
// write there, whether a backup is the install folder itself under another name, and
// whether another installer holds the folder.

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "foundation/files/native_path.h"
#include "setup/wizard/backup_restore.h"
#include "setup/wizard/folder_write.h"
#include "setup/wizard/install_lock.h"
#include "setup/wizard/own_folder.h"
#include "tests/setup/desktop_fixture.h"

namespace {

namespace fs = std::filesystem;

class FolderWrite : public DesktopTest {
protected:
    std::u16string refusal(const std::string& folder) { return str(folder_write_refusal(wide(folder))); }
};

// The refusal names the folder and gives the system's reason; a folder that can be written
// or made is taken, and the trial leaves nothing in it.
TEST_F(FolderWrite, AFolderIsTakenOnlyWhereTheInstallCanWrite) {
    fs::create_directories(home("Apps/Zel"));
    write_bytes(home("Apps/Zel/notes.txt"), "mine");
    write_bytes(home("afile"), "a file");
    ASSERT_EQ(::symlink(home("Apps/Zel").c_str(), home("ZelLink").c_str()), 0);
    ASSERT_EQ(::symlink(home("Apps/Missing").c_str(), home("Gone").c_str()), 0);
    struct TCase {
        std::string folder;
        std::u16string said; // "": taken
    };
    const TCase cases[] = {
        {home("Apps/Zel"), u""},
        {home("ZelLink"), u""},
        {home("Apps/New/Zel"), u""},
        {home("Gone"), u"Cannot create folder: " + widen(home("Gone")) +
                           u"\nIt is a link to a folder that cannot be reached:\n   " + widen(home("Apps/Missing")) +
                           u"\nNo such file or directory"},
        {home("afile"), u"Cannot install into: " + widen(home("afile")) + u"\nNot a directory"},
        {home("afile/Zel"), u"Cannot create folder: " + widen(home("afile/Zel")) + u"\nNot a directory"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(refusal(c.folder), c.said) << c.folder;
    EXPECT_EQ(listing(home("Apps/Zel")), "notes.txt");
    EXPECT_FALSE(fs::exists(home("Apps/New")));
}

// A read-only disk refuses the folder on it and a folder to be made there, with its reason;
// the top folder of a disk mounted by hand, which no list of disks names, is refused as the
// top of any disk is.
TEST_F(FolderWrite, AReadOnlyDiskIsRefusedWithItsReason) {
    fs::create_directories(home("Stick"));
    if (::mount("zelvane-ro", home("Stick").c_str(), "tmpfs", MS_RDONLY, "size=64k,mode=0700") != 0)
        GTEST_SKIP() << "no disk can be mounted here (it needs root): " << std::strerror(errno);
    const std::u16string folder_said = refusal(home("Stick"));
    const std::u16string below_said = refusal(home("Stick/Zel"));
    const std::u16string top_said = str(install_folder_refusal(wide(home("Stick"))));
    ::umount(home("Stick").c_str());
    EXPECT_NE(top_said.find(u"This is the top folder of a disk"), std::u16string::npos) << to_utf8(top_said);
    EXPECT_EQ(folder_said, u"Cannot write into folder: " + widen(home("Stick")) + u"\ncannot write into the folder " +
                               widen(home("Stick")) + u": Read-only file system");
    EXPECT_EQ(below_said, u"Cannot create folder: " + widen(home("Stick/Zel")) + u"\nRead-only file system\n   (" +
                              widen(home("Stick")) + u")");
}

// A backup folder is the install folder when the file system finds the same folder,
// whatever names reach the two.
TEST_F(FolderWrite, ARestoreOntoItselfIsFoundWhateverNameReachesIt) {
    fs::create_directories(home("Apps/Zel"));
    fs::create_directories(home("Apps/Other"));
    ASSERT_EQ(::symlink(home("Apps/Zel").c_str(), home("ZelLink").c_str()), 0);
    struct TCase {
        std::string restore, install;
        bool itself;
    };
    const TCase cases[] = {
        {home("Apps/Zel"), home("ZelLink"), true},
        {home("ZelLink"), home("Apps/Zel"), true},
        {home("Apps/Other/../Zel"), home("Apps/Zel"), true},
        {home("Apps/Other"), home("Apps/Zel"), false},
        {"", home("Apps/Zel"), false},
        {home("Apps/Zel"), home("Apps/Missing"), false},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(restores_onto_itself(wide(c.restore), wide(c.install)), c.itself) << c.restore << " " << c.install;
}

// One installer at a time holds a folder, by any name; a folder still to be made is held
// once it is there, and a lock let go is free for the next.
TEST_F(FolderWrite, OneInstallerAtATimeHoldsAFolder) {
    fs::create_directories(home("Apps/Zel"));
    ASSERT_EQ(::symlink(home("Apps/Zel").c_str(), home("ZelLink").c_str()), 0);
    TInstallLock first, second;
    EXPECT_EQ(first.Take(wide(home("Apps/Zel"))), TInstallLock::TTake::taken);
    EXPECT_EQ(second.Take(wide(home("ZelLink"))), TInstallLock::TTake::busy);
    EXPECT_EQ(second.Take(wide(home("Apps/Other"))), TInstallLock::TTake::taken);
    first.Release();
    EXPECT_EQ(second.Take(wide(home("ZelLink"))), TInstallLock::TTake::taken);
    EXPECT_EQ(first.Take(wide(home("Apps/Zel"))), TInstallLock::TTake::busy);
    EXPECT_EQ(first.Take(wide(home("Apps/New"))), TInstallLock::TTake::taken);
    fs::create_directories(home("Apps/New"));
    EXPECT_EQ(second.Take(wide(home("Apps/New"))), TInstallLock::TTake::taken);
    EXPECT_EQ(first.Take(wide(home("Apps/New"))), TInstallLock::TTake::busy);
}

} // namespace
