/*
 * Tests the helpers that work on paths, attributes, folders, drives and logs, mostly on real files
 * in the private folder of FileTest. Many helpers keep state in program-wide variables, such as
 * the open search levels, the log of opened files, the stored home path and the name of the dump
 * file, so tests set these first and several clear them at the end. Drives are simulated with a
 * volume table whose roots are test folders; std::nullopt takes the table away again. Questions to
 * the user are answered from ui->answers, and the boxes shown are compared by title and text.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "foundation/diag/messages.h"
#include "foundation/files/file_search.h"
#include "foundation/files/file_utils.h"
#include "foundation/files/native_path.h"
#include "foundation/files/show_debug.h"
#include "foundation/os/run_program.h"
#include "foundation/text/number_text.h"
#include "platform/os/file_faults.h"
#include "platform/os/path_parts.h"
#include "platform/os/user_dirs.h"
#include "platform/os/utf.h"
#include "platform/os/volumes.h"
#include "tests/foundation/file_test_support.h"
#include "tests/support/without_root_access.h"

namespace {

TString T(const char16_t* s) { return TString(s); }

// The suffix is whatever follows the last dot of the whole path, in lower case, even if that dot
// belongs to a folder: "/a.b/file" gives "b/file". The name loses just its last suffix, so
// "file.tar.gz" becomes "file.tar". A name that is nothing but a dot and a word gives an empty
// name and an empty suffix.
TEST(FilePaths, SplitIntoFolderNameAndSuffix) {
    struct {
        const char16_t* path;
        const char16_t* name;
        const char16_t* dir;
        const char16_t* suffix;
    } cases[] = {{u"/a.b/file", u"file", u"/a.b/", u"b/file"}, {u"/x/file.tar.gz", u"file.tar", u"/x/", u"gz"},
                 {u"/x/File.TXT", u"File", u"/x/", u"txt"},    {u".profile", u"", u"", u""},
                 {u"file.txt", u"file", u"", u"txt"},          {u"/", u"", u"/", u""}};
    for (const auto& c : cases) {
        TString name, dir, suffix;
        get_name(name, c.path);
        get_dir(dir, c.path);
        get_suffix(suffix, T(c.path));
        EXPECT_EQ(str(name), c.name) << to_utf8(c.path);
        EXPECT_EQ(str(dir), c.dir) << to_utf8(c.path);
        EXPECT_EQ(str(suffix), c.suffix) << to_utf8(c.path);
    }
    TString joined;
    // The folder comes without a trailing slash, so set_path has to put one in between.
    set_path(joined, u"/data", u"a.phf");
    EXPECT_EQ(str(joined), u"/data/a.phf");
    // An index into the path: the name "y" starts after the three characters "/x/".
    EXPECT_EQ(name_start(u"/x/y"), 3);
}

// A folder named with its trailing '/'s names the same entry as without; the root stays itself.
// The folder part is where the entry is looked up: a name without a folder in front is looked up
// in the current folder, and the '/'s between folder and name belong to neither.
TEST(FilePaths, TrailingSlashesTheEntrysOwnNameAndItsFolder) {
    // These functions work on the text alone: the paths need not exist, and ".." is kept as it
    // stands rather than resolved.
    struct {
        const char* path;
        const char* bare;
        const char* name;
        const char* folder;
        const char* beside; // the path of "n" in the same folder
    } cases[] = {
        {"/x/y", "/x/y", "y", "/x", "/x/n"},
        {"/x/y/", "/x/y", "y", "/x", "/x/n"},
        {"/x/y//", "/x/y", "y", "/x", "/x/n"},
        {"y", "y", "y", ".", "n"},
        {"./", ".", ".", ".", "n"},
        {"./y", "./y", "y", ".", "./n"},
        {"/", "/", "", "/", "/n"},
        {"//", "/", "", "/", "/n"},
        {"", "", "", ".", "n"},
        {"/y", "/y", "y", "/", "/n"},
        {"//y", "//y", "y", "/", "/n"},
        {"x//y", "x//y", "y", "x", "x/n"},
        {"x/y/", "x/y", "y", "x", "x/n"},
        {"x/", "x", "x", ".", "n"},
        {"/x/../y", "/x/../y", "y", "/x/..", "/x/../n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(plat::os::without_slash(c.path), c.bare);
        EXPECT_EQ(plat::os::name_part(c.path), c.name);
        EXPECT_EQ(plat::os::folder_part(c.path), c.folder);
        // The sibling keeps the form of the folder part as written: "./y" gives "./n", while a
        // plain "y" gives "n" without a folder in front.
        EXPECT_EQ(plat::os::beside(c.path, "n"), c.beside);
        // The TString version must agree with the one for std::string.
        EXPECT_EQ(to_utf8(str(without_slash(TString(c.path)))), c.bare);
    }
}

TEST_F(FileTest, ExistenceAndSize) {
    write("empty.phf", "");
    write("five.txt", "12345");
    ASSERT_TRUE(plat::os::make_one_folder(path("sub")));
    EXPECT_TRUE(file_exists(wpath("sub/").Str_ptr()));
    EXPECT_TRUE(is_a_folder(wpath("sub/").Str_ptr()));
    // The pattern matches empty.phf although the case differs, and an empty file counts as
    // existing.
    EXPECT_TRUE(file_exists(wpath("*.PHF").Str_ptr()));
    EXPECT_FALSE(file_exists(wpath("*.bkey").Str_ptr()));
    // A folder gives 1, which a one-byte file would give too, so the size does not tell whether a
    // path is a folder. A missing path gives -1.
    EXPECT_EQ(file_size(wpath("sub").Str_ptr()), 1);
    EXPECT_EQ(file_size(wpath("none").Str_ptr()), -1);
    EXPECT_EQ(file_size(wpath("empty.phf").Str_ptr()), 0);
    EXPECT_EQ(file_size(wpath("five.txt").Str_ptr()), 5);
    // A blank name counts as valid, unlike the name of a missing file.
    EXPECT_TRUE(valid_file(u""));
    EXPECT_TRUE(valid_file(u" \t"));
    EXPECT_FALSE(valid_file(wpath("none").Str_ptr()));
}

TEST_F(FileTest, DeleteAsksForReadOnlyFilesAndRemovesFolders) {
    // Nothing to delete counts as success, so callers need not check for the file first.
    EXPECT_TRUE(delete_file(wpath("missing").Str_ptr()));
    write("ro.txt", "keep");
    ASSERT_TRUE(plat::os::set_read_only(path("ro.txt"), true));
    ui->answers = {mb::IDNO};
    EXPECT_FALSE(delete_file(wpath("ro.txt").Str_ptr()));
    EXPECT_EQ(read("ro.txt"), "keep");
    auto asked = boxes_titled(u"Delete Error:");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], u"Cannot delete the file:\n   " + str(wpath("ro.txt")) +
                            u"\nbecause it is READ-ONLY!\n\nIs it OK to delete it anyway?");
    ui->answers = {mb::IDYES};
    EXPECT_TRUE(delete_file(wpath("ro.txt").Str_ptr()));
    EXPECT_FALSE(exists("ro.txt"));
    ASSERT_TRUE(plat::os::make_folders(path("tree/a/b")));
    write("tree/a/b/f", "x");
    // Removes the folder with everything below it, without a question.
    EXPECT_TRUE(delete_file(wpath("tree").Str_ptr()));
    EXPECT_FALSE(exists("tree"));
}

// A read-only bit the user agreed to turn off but could not is told in the system's words: here
// a file its file system keeps unchanged, as root's immutable flag does (where it can be set).
TEST_F(FileTest, AReadOnlyBitThatStaysIsToldWithTheSystemsReason) {
    write("locked.txt", "keep");
    ASSERT_TRUE(plat::os::set_read_only(path("locked.txt"), true));
    const std::string quoted = "'" + path("locked.txt") + "'";
    // Setting the flag needs rights and a file system that knows it. Where chattr fails the test
    // is skipped, since the case cannot be set up.
    if (std::system(("chattr +i " + quoted + " 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "no immutable files here";
    ui->answers = {mb::IDYES};
    const char result = read_only_ok("delete", wpath("locked.txt").Str_ptr());
    // The flag comes off before the results are judged, because a failed ASSERT would leave the
    // test early and the locked file could not be removed afterwards.
    EXPECT_EQ(std::system(("chattr -i " + quoted).c_str()), 0);
    EXPECT_EQ(result, 'E');
    const auto told = boxes_titled(u"Debug:");
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], u"Unable to turn off READ-ONLY bit for:\n   " + str(wpath("locked.txt")) +
                           u"   (Operation not permitted)");
}

TEST_F(FileTest, ReadOnlyOnACdRomOpensWithoutAsking) {
    write("cd.txt", "x");
    ASSERT_TRUE(plat::os::set_read_only(path("cd.txt"), true));
    plat::os::TVolume cd;
    cd.letter = 'D';
    cd.root = folder_;
    // The read-only bit alone would lead to a question; the drive type is what makes the
    // difference here.
    cd.drive_type = plat::os::DRIVE_CDROM;
    plat::os::set_volume_table(std::vector<plat::os::TVolume>{cd});
    // The same answer as for the writable file at the end, so a read-only file on a CD is opened
    // like any other.
    EXPECT_EQ(read_only_ok("open", wpath("cd.txt").Str_ptr()), 'N');
    EXPECT_EQ(get_drive_type(wpath("cd.txt").Str_ptr()), 5u);
    EXPECT_EQ(get_drive(wpath("cd.txt").Str_ptr()), u'D');
    plat::os::set_volume_table(std::nullopt);
    EXPECT_TRUE(ui->boxes.empty());
    // A missing file gives 'E', the same result as a read-only bit that could not be turned off.
    EXPECT_EQ(read_only_ok("open", wpath("none").Str_ptr()), 'E');
    write("rw.txt", "x");
    EXPECT_EQ(read_only_ok("open", wpath("rw.txt").Str_ptr()), 'N');
}

TEST_F(FileTest, RenameNeverReplacesAndArchiveFollowsWrites) {
    write("a", "A");
    write("b", "B");
    // Both files exist, so the rename must fail and leave the target's content alone.
    EXPECT_FALSE(rename_file(wpath("a").Str_ptr(), wpath("b").Str_ptr()));
    EXPECT_EQ(read("b"), "B");
    EXPECT_TRUE(rename_file(wpath("a").Str_ptr(), wpath("c").Str_ptr()));
    // A freshly written file counts as not yet archived, and the rename does not change that.
    EXPECT_TRUE(archive(wpath("c").Str_ptr(), "t"));
    did_archive(wpath("c").Str_ptr(), false);
    EXPECT_FALSE(archive(wpath("c").Str_ptr(), "t"));
    // An empty name gives false as well, the answer for a file already archived, but it also shows
    // a box.
    EXPECT_FALSE(archive(u"", "backup"));
    EXPECT_TRUE(ui->any_text_contains(u"Unable to obtain file attributes for:\n  No File [in archive(backup)]"));
}

TEST_F(FileTest, CurrentFolderInTemporarySpaceMovesToTheProgramsFolder) {
    ASSERT_TRUE(plat::os::make_folders(path("app")));
    ASSERT_TRUE(plat::os::make_folders(path("work/Temp/inner")));
    // The program file itself is not created; its folder is what the helper needs.
    exe_namE = wpath("app/zelvane");
    TString dir;
    ASSERT_TRUE(plat::os::change_folder(path("work")));
    EXPECT_TRUE(get_cur_dir(dir));
    EXPECT_EQ(str(dir), str(wpath("work/")));
    ASSERT_TRUE(plat::os::change_folder(path("work/Temp/inner")));
    // The folder lies below one named Temp. The result is false, yet dir is filled in and the
    // process has really moved to the program's folder, as the last check shows.
    EXPECT_FALSE(get_cur_dir(dir));
    EXPECT_EQ(str(dir), str(wpath("app/")));
    EXPECT_EQ(plat::os::current_folder(), path("app"));
}

TEST_F(FileTest, StoredHomePathsAreRepaired) {
    const char* old_home = std::getenv("HOME");
    // Copied at once, because the pointer from getenv may no longer be valid after setenv.
    std::string saved = old_home ? old_home : "";
    ::setenv("HOME", folder_.c_str(), 1);
    ASSERT_TRUE(plat::os::make_folders(path("Documents")));
    write("Documents/a.zve", "z");
    // The placeholder stands for the home folder; the file exists there, so the current HOME is
    // put in.
    TString p(u"%HOMEPATH%/Documents/a.zve");
    EXPECT_TRUE(fix_path(p));
    EXPECT_EQ(str(p), str(wpath("Documents/a.zve")));
    // Emptied so that no value left from the first call can decide the second result.
    home_path_WUMC = u"";
    // Just the first line counts, and slashes of both kinds at its end are dropped, so
    // "/srv/old\/" joins as "/srv/old/Documents".
    write("homepath.txt", "/srv/old\\/\r\nsecond line\n");
    TString q(u"%HOMEPATH%/Documents/b.zve");
    EXPECT_TRUE(fix_path(q));
    EXPECT_EQ(str(q), u"/srv/old/Documents/b.zve");
    home_path_WUMC = u"";
    ::setenv("HOME", saved.c_str(), 1);
}

TEST_F(FileTest, OpenLogKeepsItsTail) {
    open_historY = u"";
    TString error;
    TString last;
    for (int i = 0; i < 30; ++i) {
        TString name(u"/some/folder/file");
        name << i;
        // With an empty error text the entry ends in "=> OK"; otherwise the error follows on a
        // line of its own.
        record_open(name.Str_ptr(), u"rb", error);
        last = name;
    }
    // The 30 entries come to 1010 characters, so the log must have been cut. The bound is about
    // 400 characters plus one entry: the 19-character name and the 15 characters after it.
    EXPECT_LT(open_historY.Length(), 401 + last.Length() + 16);
    EXPECT_TRUE(open_historY.Contains(u"/some/folder/file29 mode=rb => OK\n"));
    TString failed(u"System error: denied");
    record_open(u"x", u"wb", failed);
    EXPECT_TRUE(open_historY.Contains(u"x mode=wb\n  System error: denied\n"));
}

TEST_F(FileTest, WholeTextsAndAFullDiskThatLosesNothing) {
    TString text(u"line one\nline two\n");
    // Line feeds are stored as CR LF behind a UTF-8 mark, and read_text undoes both.
    ASSERT_TRUE(save_text(text, wpath("t.txt").Str_ptr()));
    EXPECT_EQ(read("t.txt"), "\xEF\xBB\xBF"
                             "line one\r\nline two\r\n");
    TString back;
    ASSERT_TRUE(read_text(back, wpath("t.txt").Str_ptr()));
    EXPECT_EQ(str(back), u"line one\nline two\n");
    {
        plat::os::TFailingFiles faults;
        // Four bytes fit, the three of the mark and one letter. Had the text been written straight
        // over the old file, its content would now be gone.
        faults.disk_full_after(4);
        TString other(u"something else entirely");
        EXPECT_FALSE(save_text(other, wpath("t.txt").Str_ptr()));
    }
    EXPECT_EQ(read("t.txt"), "\xEF\xBB\xBF"
                             "line one\r\nline two\r\n");
    EXPECT_EQ(boxes_titled(u"Info:").back(),
              u"Cannot save to file: " + str(wpath("t.txt")) + u"\nThere may not be enough room on the disk.");
    EXPECT_EQ(plat::os::path_exists(path("t.txt")), true);
    std::vector<plat::os::TSearchRec> left;
    (void)plat::os::list_folder(path("*"), left);
    // The one entry is t.txt itself.
    EXPECT_EQ(left.size(), 1u); // no temporary file
}

// Runs a search to its end, which also closes its level; leaving the loop early would make the
// next search with this pattern go on from the middle.
std::vector<std::u16string> search_all(const TString& pattern) {
    std::vector<std::u16string> names;
    TString found;
    while (file_search(found, pattern.Str_ptr(), false))
        names.push_back(str(found));
    return names;
}

TEST_F(FileTest, SearchLoopsReturnEachNameOnceAndNest) {
    for (const char* f : {"b.phf", "A.PHF", "note.txt", "sub1/x.phf", "sub1/b.phf", "sub2/y.phf"}) {
        std::string name = f;
        if (name.find('/') != std::string::npos)
            (void)plat::os::make_folders(path(name.substr(0, name.find('/'))));
        write(f, "x");
    }
    TString pattern = wpath("*.phf");
    EXPECT_EQ(search_all(pattern), (std::vector<std::u16string>{u"A.PHF", u"b.phf"}));
    EXPECT_EQ(search_all(pattern), (std::vector<std::u16string>{u"A.PHF", u"b.phf"}));  // afresh
    // The bare star leaves out the files, while "*.*" further down brings files and folders alike.
    EXPECT_EQ(search_all(wpath("*")), (std::vector<std::u16string>{u"sub1", u"sub2"})); // folders only

    // An inner search per folder; a name met again in an inner folder is no repeat.
    std::vector<std::u16string> seen;
    TString folder;
    TString outer = wpath("*.*");
    while (file_search(folder, outer.Str_ptr(), true)) {
        seen.push_back(str(folder));
        // Names arrive in upper case in this loop, so the folders are recognized by "SUB" and
        // turned to lower case to match the disk.
        if (!folder.Contains(u"SUB"))
            continue;
        // The inner search has a pattern of its own, so it opens a second level while the outer
        // one keeps its place.
        TString inner = wpath("");
        inner << TString(folder).ToLower() << u"/*.phf";
        for (const auto& n : search_all(inner))
            seen.push_back(u"  " + n);
    }
    EXPECT_EQ(seen, (std::vector<std::u16string>{u"A.PHF", u"B.PHF", u"NOTE.TXT", u"SUB1", u"  b.phf", u"  x.phf",
                                                 u"SUB2", u"  y.phf"}));
    EXPECT_TRUE(ui->boxes.empty());
    // Searches that ran to their end leave no level behind.
    EXPECT_EQ(file_searcH.Num_ele(), 0);

    // Leaving a loop early keeps the level: the same pattern goes on from there.
    TString found;
    ASSERT_TRUE(file_search(found, pattern.Str_ptr(), false));
    ASSERT_TRUE(file_search(found, pattern.Str_ptr(), false));
    EXPECT_EQ(str(found), u"b.phf");
    EXPECT_FALSE(file_search(found, pattern.Str_ptr(), false));
    EXPECT_EQ(file_searcH.Num_ele(), 0);

    TString empty_folder = wpath("sub3");
    ASSERT_TRUE(plat::os::make_one_folder(path("sub3")));
    EXPECT_EQ(num_files(empty_folder), 0);
    // num_files changes its argument: the folder comes back with a slash at its end.
    EXPECT_EQ(str(empty_folder), str(wpath("sub3/")));
    TString sub1 = wpath("sub1");
    EXPECT_EQ(num_files(sub1), 2);
}

// A folder that cannot be read to its end ends the search with the system's reason, naming
// the folder; an end at the last match, no match and a missing folder leave the reason empty.
// How many it holds is not known either.
TEST_F(FileTest, AFolderThatCannotBeListedEndsTheSearchWithTheReason) {
    write("a.phf", "x");
    ASSERT_TRUE(plat::os::make_one_folder(path("sub")));
    write("sub/b.phf", "x");
    // Built from the system's own text for EIO, so the check holds in whatever language that text
    // is given.
    const std::u16string told =
        u"cannot list " + plat::os::from_utf8(path("sub")) + u": " + plat::os::from_utf8(std::strerror(EIO));
    {
        plat::os::TFailingFiles faults;
        faults.fail_next_listing(EIO, path("sub"));
        EXPECT_EQ(search_all(wpath("sub/*.phf")), std::vector<std::u16string>{});
        EXPECT_EQ(str(file_search_failure()), told);
        EXPECT_EQ(file_searcH.Num_ele(), 0);
        // Armed again before each call, because one fault is used up by one listing.
        faults.fail_next_listing(EIO, path("sub"));
        TString sub = wpath("sub");
        // -1 means that the number is unknown, as distinct from 0 for an empty or missing folder.
        EXPECT_EQ(num_files(sub), -1);
        faults.fail_next_listing(EIO, path("sub"));
        EXPECT_FALSE(fix_owner_permission(wpath("sub").Str_ptr()));
    }
    // One pattern with a match, one without and one in a missing folder. Each search must also
    // clear the reason left by the failed one.
    for (const char* pattern : {"sub/*.phf", "sub/*.none", "gone/*.phf"}) {
        SCOPED_TRACE(pattern);
        (void)search_all(wpath(pattern));
        EXPECT_TRUE(file_search_failure().IsEmpty()) << to_utf8(str(file_search_failure()));
    }
    TString gone = wpath("gone");
    EXPECT_EQ(num_files(gone), 0);
    EXPECT_TRUE(fix_owner_permission(wpath("sub").Str_ptr()));
}

TEST_F(FileTest, SearchOnADriveWithoutMediumOpensNoLevel) {
    plat::os::TVolume none;
    none.letter = 'E';
    none.root = folder_;
    // The folder behind the drive is there and holds a matching file, so the missing medium alone
    // must stop the search.
    none.ready = false;
    plat::os::set_volume_table(std::vector<plat::os::TVolume>{none});
    write("a.phf", "x");
    TString found;
    EXPECT_FALSE(file_search(found, wpath("*.phf").Str_ptr(), false));
    EXPECT_EQ(file_searcH.Num_ele(), 0);
    EXPECT_EQ(volume_sn('E', nullptr), -1);
    unsigned long serial = 0;
    // A drive without a medium counts as write-protected here.
    EXPECT_TRUE(floppy_wp('E', &serial));
    EXPECT_FALSE(volume_ready(u'E'));
    plat::os::set_volume_table(std::nullopt);
}

TEST_F(FileTest, TooLittleRoomIsToldOncePerRun) {
    plat::os::TVolume e;
    e.letter = 'E';
    e.root = folder_;
    e.free_known = true;
    // 1048576 bytes are 1 MB and the file below has three times as many, so the box shows 1.000
    // and 3.000 MB.
    e.free_bytes = 1048576;
    plat::os::set_volume_table(std::vector<plat::os::TVolume>{e});
    write("big.zve", std::string(3145728, 'z'));
    TDiskFile file;
    ASSERT_TRUE(file.Open(wpath("big.zve").Str_ptr(), u"rb"));
    // Marks the message as not yet shown; with it set, the second shortage would stay silent.
    drive_msG = false;
    DECIMALS = -1;
    // Drive 0 stands for no drive, so no shortage is reported.
    EXPECT_TRUE(enough_room(file, 0));
    EXPECT_TRUE(ui->boxes.empty());
    // Too little room still gives true: the user is told, but the caller goes on. The lower-case
    // letter after it means the same drive and adds no second box.
    EXPECT_TRUE(enough_room(file, 'E'));
    EXPECT_TRUE(enough_room(file, 'e'));
    auto info = boxes_titled(u"Info:");
    ASSERT_EQ(info.size(), 1u);
    EXPECT_EQ(info[0], u"The space on the drive/folder: " + str(wpath("")) + u"\nis: 1.000 MB but the file:\n" +
                           str(wpath("big.zve")) + u" is: 3.000 MB\n\nWill assume it is big enough.");
    // Making the message sets this variable to the three decimals it prints, so it is put back
    // below.
    EXPECT_EQ(DECIMALS, 3);
    DECIMALS = -1;
    drive_msG = false;
    plat::os::set_volume_table(std::nullopt);
}

TEST_F(FileTest, WriteProtectionTestLeavesExistingDummiesAlone) {
    write("Dummy1.txt", "mine");
    // The check has to create a file to find out. It must not touch one that is already there, nor
    // leave its own behind.
    EXPECT_FALSE(path_wp(wpath("").Str_ptr()));
    EXPECT_EQ(read("Dummy1.txt"), "mine");
    EXPECT_FALSE(exists("Dummy2.txt"));
    // Mode 0500 lets the owner list and enter the folder but not create files in it.
    ASSERT_TRUE(plat::os::make_one_folder(path("locked"), 0500));
    // Root writes anywhere: as root, the check is held to the folder's mode bits as its owner is.
    TWithoutRootAccess as_owner;
    if (::geteuid() == 0) {
        ASSERT_TRUE(as_owner.Apply()) << std::strerror(errno);
    }
    EXPECT_TRUE(path_wp(wpath("locked").Str_ptr()));
    ASSERT_TRUE(as_owner.Restore()) << std::strerror(errno);
    EXPECT_FALSE(exists("locked/Dummy1.txt"));
}

TEST_F(FileTest, DataFoldersAreFoundOnEveryDriveAndSorted) {
    // Three folders are found: c/Zelvane, the root of e itself, and e/Backup, whose file differs
    // in case. Left out are c/Other, which holds no listed name, c/a/b/c/deep, four levels below
    // the root, and c/Skip.me, with a dot in its name.
    for (const char* f :
         {"c/Zelvane/Settings.phf", "c/Zelvane/History.phf", "c/Other/History.phf", "c/a/b/c/deep/Settings.phf",
          "c/Skip.me/Settings.phf", "e/Profile.PHF", "e/Backup/settings.PHF"}) {
        std::string name = f;
        (void)plat::os::make_folders(path(name.substr(0, name.rfind('/'))));
        write(f, "x");
    }
    plat::os::TVolume c, e;
    c.letter = 'C';
    c.root = path("c");
    e.letter = 'E';
    e.root = path("e");
    e.drive_type = plat::os::DRIVE_REMOVABLE;
    plat::os::set_volume_table(std::vector<plat::os::TVolume>{c, e});
    // Names without their suffix; the null pointer ends the list.
    static const char16_t* names[] = {u"Settings", u"Profile", nullptr};
    phf_file_lisT = names;
    TListN<TString> list("phf folders");
    find_phf_folders(list, false);
    std::vector<std::u16string> got;
    for (int i = list.Lower(); i <= list.Upper(); ++i)
        got.push_back(str(list[i]));
    EXPECT_EQ(got, (std::vector<std::u16string>{str(wpath("c/Zelvane")), str(wpath("e")), str(wpath("e/Backup"))}));
    // The folder in use is left out. The count of 2, not 5, also shows that the list is filled
    // anew rather than extended.
    data_foldeR = wpath("c/Zelvane/");
    find_phf_folders(list, false);
    EXPECT_EQ(list.Num_ele(), 2);
    data_foldeR = u"";
    phf_file_lisT = nullptr;
    find_phf_folders(list, false);
    EXPECT_TRUE(ui->any_text_contains(u"phf_file_lisT[] has not been initialized"));
    plat::os::set_volume_table(std::nullopt);
    TString s(u"a/UPDATE.exe");
    EXPECT_TRUE(is_setup(s));
}

TEST_F(FileTest, TooLongReportsGoToTheDumpFileOnceNamed) {
    write("too_long.txt", "taken");
    TOO_LONG_FILE = u"";
    // too_long.txt is taken, so the next free numbered name is chosen and the existing file stays
    // as it is.
    set_too_long();
    EXPECT_EQ(str(TOO_LONG_FILE), u"too_long1.txt");
    append_too_long(u"first");
    append_too_long(u"second");
    EXPECT_TRUE(ui->boxes.empty());
    EXPECT_EQ(read("too_long1.txt"), "\xEF\xBB\xBF"
                                     "first\r\nsecond\r\n");
    // The position counts bytes: 3 for the mark, 5 for "first" and 2 for CR LF make 10.
    insert_too_long(u"label", 10); // before "second"
    EXPECT_EQ(read("too_long1.txt"), "\xEF\xBB\xBF"
                                     "first\r\n\r\nID: label\r\nsecond\r\n");
    // Without a file name the report goes to a box instead.
    TOO_LONG_FILE = u"";
    append_too_long(u"boxed");
    ASSERT_EQ(ui->boxes.size(), 1u);
    EXPECT_EQ(ui->boxes[0].text, u"This field is too long:\nboxed\n\nExtra characters will be removed.");
}

TEST_F(FileTest, ShowDebugShowsTheLogOnceInTestMode) {
    write("Debug.txt", "\xEF\xBB\xBF"
                       "entry one\r\nentry two\r\n");
    // Outside test mode the log is neither shown nor removed.
    show_debug();
    EXPECT_TRUE(ui->boxes.empty());
    EXPECT_TRUE(exists("Debug.txt"));
    set_test_mode(true);
    // Now the log is shown without its mark and with plain line feeds, then deleted, so a second
    // call would find nothing to show.
    show_debug();
    set_test_mode(false);
    ASSERT_EQ(ui->boxes.size(), 1u);
    EXPECT_EQ(ui->boxes[0].text, u"entry one\nentry two\n");
    EXPECT_FALSE(exists("Debug.txt"));
}

} // namespace
