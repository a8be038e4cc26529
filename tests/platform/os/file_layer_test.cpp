/*
 * Drives the file layer against real temporary folders: buffered files, whole-file writes,
 * renames, copies, tree deletion and the archive mark. A test acts through the layer, then looks
 * at the outcome by plain means such as read_all, listing and stat, so a wrong result cannot hide
 * behind the layer's own bookkeeping. Failures that a disk will not give on demand are armed on a
 * TFailingFiles object, which is handed to no call: it works while it is alive, so its scope
 * decides which calls meet the fault. Codes are checked in the returned result and, in places, in
 * last_error() too.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/os/archive_mark.h"
#include "platform/os/atomic_file.h"
#include "platform/os/file.h"
#include "platform/os/file_faults.h"
#include "platform/os/file_ops.h"
#include "platform/os/last_error.h"
#include "tests/platform/os/temp_folder.h"

using namespace plat::os;

namespace {

class FileLayer : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so each starts with its own folder and
    // can compare a listing of it exactly.
    TTempFolder tmp;
};

TEST_F(FileLayer, WritesReadsAndSeeksThroughTheBuffer) {
    TFile f;
    ASSERT_TRUE(f.open(tmp / "a.bin", "w+b"));
    EXPECT_EQ(f.write("hello world", 11), 11u);
    // Offset 6 is the "w" of "hello world", so the one byte written next turns it into "W" and the
    // length stays 11.
    ASSERT_TRUE(f.seek(6));
    EXPECT_EQ(f.write("W", 1), 1u);
    ASSERT_TRUE(f.seek(0));
    char buf[16] = {};
    // Asking for 16 bytes where 11 are left gives a short count, and that is what sets at_eof.
    EXPECT_EQ(f.read(buf, sizeof buf), 11u);
    EXPECT_TRUE(f.at_eof());
    EXPECT_EQ(std::string(buf, 11), "hello World");
    EXPECT_EQ(f.size(), 11);
    ASSERT_TRUE(f.close());
    EXPECT_EQ(read_all(tmp / "a.bin"), "hello World");
}

TEST_F(FileLayer, TextModeWritesLineFeedsAsCrLfAndAppendGoesToTheEnd) {
    TFile f;
    ASSERT_TRUE(f.open(tmp / "t.txt", "wt"));
    // The count is of the caller's bytes: 4 are reported although 6 reach the file.
    EXPECT_EQ(f.write("a\nb\n", 4), 4u);
    ASSERT_TRUE(f.close());
    EXPECT_EQ(read_all(tmp / "t.txt"), "a\r\nb\r\n");
    ASSERT_TRUE(f.open(tmp / "t.txt", "ab"));
    // The seek succeeds but does not move the append: "c" still lands after the six bytes. Without
    // "t" its line feed stays a single byte.
    ASSERT_TRUE(f.seek(0));
    EXPECT_EQ(f.write("c\n", 2), 2u);
    ASSERT_TRUE(f.close());
    EXPECT_EQ(read_all(tmp / "t.txt"), "a\r\nb\r\nc\n");
}

TEST_F(FileLayer, MissingFileAndFolderGiveTheSystemsCodes) {
    TFile f;
    TOsResult r = f.open(tmp / "missing", "rb");
    EXPECT_EQ(r.code, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(last_error(), ERROR_FILE_NOT_FOUND);
    EXPECT_NE(r.message.find("missing"), std::string::npos);
    // A missing folder on the way has a code of its own, unlike a missing last name.
    EXPECT_EQ(f.open(tmp / "no/such/file", "wb").code, ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(f.open(tmp.path(), "rb").code, ERROR_ACCESS_DENIED); // a folder is not a file
    // Nobody opens the other end, so a plain blocking open for reading would hang the test instead
    // of failing it.
    ASSERT_EQ(::mkfifo((tmp / "fifo").c_str(), 0600), 0);
    EXPECT_EQ(f.open(tmp / "fifo", "rb").code, ERROR_ACCESS_DENIED); // and never blocks
}

TEST_F(FileLayer, ReadOnlyFileIsRefusedForWritingEvenAsRoot) {
    write_all(tmp / "ro.txt", "keep");
    // The kernel lets root write whatever the mode bits say, so under root the refusals below have
    // to come from the layer itself.
    ASSERT_TRUE(set_read_only(tmp / "ro.txt", true));
    TFile f;
    EXPECT_EQ(f.open(tmp / "ro.txt", "r+b").code, ERROR_ACCESS_DENIED);
    EXPECT_EQ(f.open(tmp / "ro.txt", "wb").code, ERROR_ACCESS_DENIED);
    // unlink asks for write permission on the folder, not on the file, so this refusal too is the
    // layer's rule.
    EXPECT_EQ(remove_file(tmp / "ro.txt").code, ERROR_ACCESS_DENIED);
    EXPECT_EQ(truncate_file(tmp / "ro.txt", 0).code, ERROR_ACCESS_DENIED);
    EXPECT_EQ(read_all(tmp / "ro.txt"), "keep");
    EXPECT_TRUE(f.open(tmp / "ro.txt", "rb"));
    unsigned attrs = 0;
    ASSERT_TRUE(get_file_attributes(tmp / "ro.txt", attrs));
    EXPECT_TRUE(attrs & FILE_ATTRIBUTE_READONLY);
    ASSERT_TRUE(set_read_only(tmp / "ro.txt", false));
    EXPECT_TRUE(remove_file(tmp / "ro.txt"));
}

TEST_F(FileLayer, PrivateFilesAreCreatedForTheOwnerOnly) {
    // Case does not matter, and the extension alone does not decide: "me_vkey.zve" is private
    // while "a.zve" below is not.
    for (const char* name : {"k.bkey", "K.VKEY", "me_vkey.zve", "Settings.phf", "Debug.txt"}) {
        TFile f;
        ASSERT_TRUE(f.open(tmp / name, "wb")) << name;
        ASSERT_TRUE(f.close());
        struct stat st {};
        ASSERT_EQ(::stat((tmp / name).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u) << name;
    }
    EXPECT_FALSE(is_private_file_name("/x/notes.txt"));
    EXPECT_FALSE(is_private_file_name("/x/a.zve"));
}

TEST_F(FileLayer, FailingDoubleFailsTheNextOpenWithTheGivenCode) {
    write_all(tmp / "held.txt", "x");
    TFailingFiles faults;
    faults.fail_next_open(ERROR_SHARING_VIOLATION);
    TFile f;
    EXPECT_EQ(f.open(tmp / "held.txt", "r+b").code, ERROR_SHARING_VIOLATION);
    EXPECT_EQ(last_error(), ERROR_SHARING_VIOLATION);
    EXPECT_TRUE(f.open(tmp / "held.txt", "r+b")); // spent
    // The refused open is counted as well as the one that succeeded.
    EXPECT_EQ(faults.opens(), 2);
}

TEST_F(FileLayer, DiskFullAfterNBytesShortensTheWrite) {
    TFailingFiles faults;
    // The five bytes are a budget over all writes: "abc" takes 3, "defg" is cut to "de", and "h"
    // finds nothing left.
    faults.disk_full_after(5);
    TFile f;
    ASSERT_TRUE(f.open(tmp / "full.bin", "wb"));
    EXPECT_EQ(f.write("abc", 3), 3u);
    EXPECT_EQ(f.write("defg", 4), 2u);
    EXPECT_EQ(last_error(), ERROR_DISK_FULL);
    EXPECT_TRUE(f.failed());
    EXPECT_EQ(f.write("h", 1), 0u);
    (void)f.close();
    EXPECT_EQ(read_all(tmp / "full.bin"), "abcde");
}

// A file whose bytes go to the disk while it is written keeps what was written, also where a
// piece is written again over bytes already on their way, and a full disk still shortens the
// write that met it.
TEST_F(FileLayer, WriteBehindKeepsEveryByteAndTheFullDisk) {
    std::string expected(20u << 20, '\0');
    // i * 7 alone repeats every 256 bytes, so all the 256 KiB pieces would look alike; i / 4099
    // shifts the pattern, and a piece landing at the wrong offset shows.
    for (size_t i = 0; i < expected.size(); ++i)
        expected[i] = static_cast<char>(i * 7 + i / 4099);
    TFile f;
    ASSERT_TRUE(f.open(tmp / "big.bin", "wb"));
    f.set_write_behind(true);
    for (size_t at = 0; at < expected.size(); at += 256 * 1024)
        ASSERT_EQ(f.write(expected.data() + at, 256 * 1024), 256u * 1024);
    const std::string again(3u << 20, 'x');
    expected.replace(1u << 20, again.size(), again);
    // Goes back over bytes 1 MiB to 4 MiB, which were written long before; the later bytes must
    // win on the disk.
    ASSERT_TRUE(f.seek(1 << 20));
    ASSERT_EQ(f.write(again.data(), again.size()), again.size());
    ASSERT_TRUE(f.sync());
    ASSERT_TRUE(f.close());
    // Compared inside EXPECT_TRUE, so that a mismatch does not print 20 MiB of bytes.
    EXPECT_TRUE(read_all(tmp / "big.bin") == expected);

    TFailingFiles faults;
    // Twenty writes of 1 MiB follow: the first nine fit, the other eleven must add 0 to the sum.
    faults.disk_full_after(9u << 20);
    ASSERT_TRUE(f.open(tmp / "full.bin", "wb"));
    f.set_write_behind(true);
    size_t put = 0;
    for (size_t at = 0; at < expected.size(); at += 1u << 20)
        put += f.write(expected.data() + at, 1u << 20);
    EXPECT_EQ(put, 9u << 20);
    EXPECT_EQ(last_error(), ERROR_DISK_FULL);
    (void)f.close();
    EXPECT_TRUE(read_all(tmp / "full.bin") == expected.substr(0, 9u << 20));
}

// Each failure of a whole-file write keeps the old file and leaves no temporary file.
struct TAtomicCase {
    const char* what;
    // A plain function pointer is enough, as the lambdas below capture nothing; each arms the
    // fault object that the test owns.
    void (*arm)(TFailingFiles&);
    unsigned code;
};

class AtomicWriteFailure : public ::testing::TestWithParam<TAtomicCase> {};

TEST_P(AtomicWriteFailure, KeepsTheOldFileAndLeavesNoTemporary) {
    TTempFolder tmp;
    // Written before any fault is armed, so the old file is whole whichever step fails.
    write_all(tmp / "data.phf", "old content");
    TFailingFiles faults;
    GetParam().arm(faults);
    TOsResult r = atomic_write(tmp / "data.phf", std::string(1000, 'n'));
    EXPECT_FALSE(r);
    EXPECT_EQ(r.code, GetParam().code);
    // The message has to name the file the caller asked for, not just a temporary one.
    EXPECT_NE(r.message.find("data.phf"), std::string::npos) << r.message;
    EXPECT_EQ(read_all(tmp / "data.phf"), "old content");
    EXPECT_EQ(listing(tmp.path()), "data.phf");
}

// One row for each step that can fail: opening, writing, flushing, renaming. The budget of 10
// bytes runs out inside the 1000 being written.
INSTANTIATE_TEST_SUITE_P(
    Faults, AtomicWriteFailure,
    ::testing::Values(TAtomicCase{"disk full", [](TFailingFiles& f) { f.disk_full_after(10); }, ERROR_DISK_FULL},
                      TAtomicCase{"sync", [](TFailingFiles& f) { f.fail_next_sync(ERROR_DISK_FULL); }, ERROR_DISK_FULL},
                      TAtomicCase{"rename", [](TFailingFiles& f) { f.fail_next_rename(ERROR_ACCESS_DENIED); },
                                  ERROR_ACCESS_DENIED},
                      TAtomicCase{"open", [](TFailingFiles& f) { f.fail_next_open(ERROR_SHARING_VIOLATION); },
                                  ERROR_SHARING_VIOLATION}),
    [](const ::testing::TestParamInfo<TAtomicCase>& c) {
        // Names of GoogleTest tests may hold only letters, digits and underscores, so the space in
        // "disk full" has to go.
        std::string name = c.param.what;
        return name == "disk full" ? std::string("disk_full") : name;
    });

TEST_F(FileLayer, AtomicWriteReplacesAndKeepsTheModeOfTheOldFile) {
    write_all(tmp / "notes.txt", "old");
    // The new content arrives in another file, so the old mode survives only if it is carried
    // over; 0640 differs from both the private 0600 and the common 0644.
    ASSERT_EQ(::chmod((tmp / "notes.txt").c_str(), 0640), 0);
    ASSERT_TRUE(atomic_write(tmp / "notes.txt", "new"));
    EXPECT_EQ(read_all(tmp / "notes.txt"), "new");
    struct stat st {};
    ASSERT_EQ(::stat((tmp / "notes.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // There is no old file to take a mode from here, so the private name decides.
    ASSERT_TRUE(atomic_write(tmp / "fresh.bkey", "k"));
    ASSERT_EQ(::stat((tmp / "fresh.bkey").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(listing(tmp.path()), "fresh.bkey notes.txt");
}

TEST_F(FileLayer, AtomicWriteOfANewFileHonoursTheCreationMask) {
    // 0666 without the bits of 027 is 0640. The mask belongs to the whole process, so it is put
    // back before an assertion can leave the test.
    const mode_t old_mask = ::umask(027);
    const bool written = static_cast<bool>(atomic_write(tmp / "plain.txt", "text"));
    ::umask(old_mask);
    ASSERT_TRUE(written);
    struct stat st {};
    ASSERT_EQ(::stat((tmp / "plain.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(FileLayer, AtomicWriteOverALinkReplacesItsTargetAndKeepsTheLink) {
    ASSERT_EQ(::mkdir((tmp / "real").c_str(), 0700), 0);
    write_all(tmp / "real/settings.txt", "old");
    ASSERT_EQ(::chmod((tmp / "real/settings.txt").c_str(), 0640), 0);
    // A relative link, a link to that link, and a link whose target does not exist yet.
    ASSERT_EQ(::symlink("real/settings.txt", (tmp / "link.txt").c_str()), 0);
    ASSERT_EQ(::symlink((tmp / "link.txt").c_str(), (tmp / "link2.txt").c_str()), 0);
    ASSERT_EQ(::symlink("real/later.txt", (tmp / "dangling.txt").c_str()), 0);
    // The order matters for the check below: link.txt and link2.txt end at the same file, so the
    // text written through link2.txt is the one that stays.
    for (const char* name : {"link.txt", "link2.txt", "dangling.txt"}) {
        ASSERT_TRUE(atomic_write(tmp / name, std::string("new by ") + name)) << name;
        struct stat st {};
        // lstat looks at the link itself; stat would follow it and could not tell whether it had
        // been replaced by a file.
        ASSERT_EQ(::lstat((tmp / name).c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << name << " is no longer a link";
        EXPECT_EQ(read_all(tmp / name), std::string("new by ") + name);
    }
    EXPECT_EQ(read_all(tmp / "real/settings.txt"), "new by link2.txt");
    EXPECT_EQ(read_all(tmp / "real/later.txt"), "new by dangling.txt");
    struct stat st {};
    ASSERT_EQ(::stat((tmp / "real/settings.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u); // the target keeps its mode
}

TEST_F(FileLayer, AbandonedAtomicFileLeavesNothing) {
    {
        // Destroyed at the end of the block with its content begun but not finished; the folder is
        // listed only after that.
        TAtomicFile f;
        ASSERT_TRUE(f.begin(tmp / "x.txt"));
        ASSERT_TRUE(f.write("partial"));
    }
    EXPECT_EQ(listing(tmp.path()), "");
}

TEST_F(FileLayer, RenameNeverReplaces) {
    write_all(tmp / "a", "A");
    write_all(tmp / "b", "B");
    // A plain rename() would silently replace "b"; here both files must stay.
    TOsResult r = rename_no_replace(tmp / "a", tmp / "b");
    EXPECT_EQ(r.code, ERROR_ALREADY_EXISTS);
    EXPECT_EQ(read_all(tmp / "b"), "B");
    EXPECT_TRUE(rename_no_replace(tmp / "a", tmp / "c"));
    EXPECT_EQ(listing(tmp.path()), "b c");
    TFailingFiles faults;
    faults.fail_next_rename(ERROR_SHARING_VIOLATION);
    EXPECT_EQ(rename_no_replace(tmp / "c", tmp / "d").code, ERROR_SHARING_VIOLATION);
    EXPECT_EQ(listing(tmp.path()), "b c");
}

TEST_F(FileLayer, ReplaceFileMovesAFinishedFileOverAnotherInOneStep) {
    write_all(tmp / "new.zve", "new");
    write_all(tmp / "old.zve", "old");
    // The source name disappears with the move, so one file is left, holding the new content.
    ASSERT_TRUE(replace_file(tmp / "new.zve", tmp / "old.zve"));
    EXPECT_EQ(listing(tmp.path()), "old.zve");
    EXPECT_EQ(read_all(tmp / "old.zve"), "new");
    // A missing destination is just the new name.
    write_all(tmp / "a", "A");
    ASSERT_TRUE(replace_file(tmp / "a", tmp / "b"));
    EXPECT_EQ(listing(tmp.path()), "b old.zve");
}

TEST_F(FileLayer, ReplaceFileRefusesAndLeavesBothFilesAsTheyWere) {
    ASSERT_EQ(::mkdir((tmp / "other").c_str(), 0700), 0);
    write_all(tmp / "new", "new");
    write_all(tmp / "other/old", "old");
    write_all(tmp / "locked", "locked");
    ASSERT_EQ(::chmod((tmp / "locked").c_str(), 0400), 0);
    // Another folder, a read-only destination, a refused rename, no source.
    EXPECT_EQ(replace_file(tmp / "new", tmp / "other/old").code, ERROR_INVALID_PARAMETER);
    EXPECT_EQ(replace_file(tmp / "new", tmp / "locked").code, ERROR_ACCESS_DENIED);
    {
        TFailingFiles faults;
        faults.fail_next_rename(ERROR_SHARING_VIOLATION);
        // "locked2" does not exist, so nothing but the armed fault can refuse this rename.
        EXPECT_EQ(replace_file(tmp / "new", tmp / "locked2").code, ERROR_SHARING_VIOLATION);
        EXPECT_EQ(last_error(), ERROR_SHARING_VIOLATION);
    }
    // The destination exists and must survive a missing source, which the read of "new" below
    // confirms.
    EXPECT_EQ(replace_file(tmp / "none", tmp / "new").code, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(read_all(tmp / "new"), "new");
    EXPECT_EQ(read_all(tmp / "other/old"), "old");
    EXPECT_EQ(read_all(tmp / "locked"), "locked");
    ASSERT_EQ(::chmod((tmp / "locked").c_str(), 0600), 0);
}

TEST_F(FileLayer, ReplaceFileOverALinkReplacesItsTargetAndKeepsTheLink) {
    write_all(tmp / "target.zve", "old");
    ASSERT_EQ(::symlink("target.zve", (tmp / "link.zve").c_str()), 0);
    write_all(tmp / "new.zve", "new");
    // rename() onto a link replaces the link and not its target, so the link has to be resolved
    // first.
    ASSERT_TRUE(replace_file(tmp / "new.zve", tmp / "link.zve"));
    struct stat st {};
    ASSERT_EQ(::lstat((tmp / "link.zve").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(read_all(tmp / "target.zve"), "new");
}

TEST_F(FileLayer, CopyFileRefusesAnExistingTargetAndCleansUpOnDiskFull) {
    write_all(tmp / "src", std::string(5000, 's'));
    write_all(tmp / "dst", "D");
    EXPECT_EQ(copy_to_new_file(tmp / "src", tmp / "dst").code, ERROR_ALREADY_EXISTS);
    EXPECT_EQ(read_all(tmp / "dst"), "D");
    {
        TFailingFiles faults;
        // The copy breaks off after 100 of 5000 bytes, and the part already written must go. Left
        // behind, it would also make the retry below fail, since an existing target is refused.
        faults.disk_full_after(100);
        EXPECT_EQ(copy_to_new_file(tmp / "src", tmp / "new").code, ERROR_DISK_FULL);
    }
    EXPECT_EQ(listing(tmp.path()), "dst src");
    ASSERT_TRUE(copy_to_new_file(tmp / "src", tmp / "new"));
    EXPECT_EQ(read_all(tmp / "new"), std::string(5000, 's'));
}

TEST_F(FileLayer, TreeDeleteRemovesLinksButNotWhatTheyPointAt) {
    TTempFolder outside;
    write_all(outside / "precious", "P");
    ASSERT_TRUE(make_folders(tmp / "tree/sub/deeper"));
    write_all(tmp / "tree/sub/deeper/f", "f");
    write_all(tmp / "tree/top", "t");
    // Following this link to a folder would delete "precious"; the next one tries the same with a
    // link straight to the file.
    ASSERT_EQ(::symlink(outside.path().c_str(), (tmp / "tree/sub/link").c_str()), 0);
    ASSERT_EQ(::symlink((outside / "precious").c_str(), (tmp / "tree/flink").c_str()), 0);
    ASSERT_TRUE(remove_tree(tmp / "tree"));
    EXPECT_FALSE(path_exists(tmp / "tree"));
    EXPECT_EQ(read_all(outside / "precious"), "P");
}

TEST_F(FileLayer, TreeDeleteStopsAtAReadOnlyFileAndRemovesTheRest) {
    ASSERT_TRUE(make_folders(tmp / "tree/keep"));
    write_all(tmp / "tree/keep/ro", "r");
    write_all(tmp / "tree/gone", "g");
    ASSERT_TRUE(set_read_only(tmp / "tree/keep/ro", true));
    // The failure is reported, yet the rest still goes: "gone" is removed whichever entry is met
    // first, and "keep" stays because it is not empty.
    TOsResult r = remove_tree(tmp / "tree");
    EXPECT_EQ(r.code, ERROR_ACCESS_DENIED);
    EXPECT_EQ(listing(tmp / "tree"), "keep");
    EXPECT_EQ(listing(tmp / "tree/keep"), "ro");
}

// Runs the same test with either store of the mark; true allows the side file only.
class ArchiveMark : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { use_archive_side_file_only(GetParam()); }
    // The switch outlives the test object, so it is set back for whatever runs next.
    void TearDown() override { use_archive_side_file_only(false); }
};

TEST_P(ArchiveMark, SetByWritesAndClearedByClearing) {
    TTempFolder tmp;
    TTempFolder state;
    const char* before = std::getenv("XDG_STATE_HOME");
    // Copied before setenv, which may invalidate the pointer from getenv.
    const std::string state_before = before ? before : "";
    ::setenv("XDG_STATE_HOME", state.path().c_str(), 1);
    write_all(tmp / "f.phf", "one");
    bool marked = false;
    ASSERT_TRUE(archive_marked(tmp / "f.phf", marked));
    EXPECT_TRUE(marked); // never cleared
    ASSERT_TRUE(clear_archive(tmp / "f.phf"));
    ASSERT_TRUE(archive_marked(tmp / "f.phf", marked));
    EXPECT_FALSE(marked);
    {
        // A write of the same size at once after clearing: the timestamps may not move.
        TFile f;
        ASSERT_TRUE(f.open(tmp / "f.phf", "r+b"));
        // "two" is as long as "one", so size tells nothing and the time may not either: writing
        // has to set the mark itself.
        EXPECT_EQ(f.write("two", 3), 3u);
        ASSERT_TRUE(f.close());
    }
    ASSERT_TRUE(archive_marked(tmp / "f.phf", marked));
    EXPECT_TRUE(marked);
    unsigned attrs = 0;
    ASSERT_TRUE(clear_archive(tmp / "f.phf"));
    ASSERT_TRUE(get_file_attributes(tmp / "f.phf", attrs));
    EXPECT_FALSE(attrs & FILE_ATTRIBUTE_ARCHIVE);
    // The attribute bit and the mark are two views of one state; attrs was just read without the
    // bit, so this sets it alone.
    ASSERT_TRUE(set_file_attributes(tmp / "f.phf", attrs | FILE_ATTRIBUTE_ARCHIVE));
    ASSERT_TRUE(get_file_attributes(tmp / "f.phf", attrs));
    EXPECT_TRUE(attrs & FILE_ATTRIBUTE_ARCHIVE);
    // A file replaced as a whole is a new file: marked.
    ASSERT_TRUE(clear_archive(tmp / "f.phf"));
    ASSERT_TRUE(atomic_write(tmp / "f.phf", "three"));
    ASSERT_TRUE(archive_marked(tmp / "f.phf", marked));
    EXPECT_TRUE(marked);
    // An unset variable was saved as empty text, so empty means unset here.
    if (state_before.empty())
        ::unsetenv("XDG_STATE_HOME");
    else
        ::setenv("XDG_STATE_HOME", state_before.c_str(), 1);
}

INSTANTIATE_TEST_SUITE_P(Stores, ArchiveMark, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& c) {
                             // Names each run after its store in the test report.
                             return c.param ? "side_file" : "extended_attribute";
                         });

} // namespace
