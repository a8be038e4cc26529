// The folder seam on the disks people carry and mount: a file system without a folder flush,
// without a rename that refuses to replace, without hard links or without modes. Each is
// stood in for at the seam of file faults, as such a disk answers.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/os/atomic_file.h"
#include "platform/os/file_faults.h"
#include "platform/os/file_ops.h"
#include "platform/os/folder_at.h"
#include "platform/os/folder_handle.h"
#include "platform/os/layer_notes.h"
#include "tests/platform/os/temp_folder.h"

namespace fs = std::filesystem;
using plat::os::TDiskAnswers;
using plat::os::TFailingFiles;
using plat::os::TFolderHandle;

namespace {

std::vector<std::string>& notes() {
    static std::vector<std::string> seen;
    return seen;
}

void keep_note(const std::string& text) { notes().push_back(text); }

// The notes of the layer go to this test while it lives.
class TNotes {
public:
    TNotes() : previous_(plat::os::set_layer_note_sink(keep_note)) { notes().clear(); }
    ~TNotes() { (void)plat::os::set_layer_note_sink(previous_); }
    TNotes(const TNotes&) = delete;
    TNotes& operator=(const TNotes&) = delete;

private:
    plat::os::TLayerNoteSink previous_;
};

struct TFlushCase {
    const char* what;
    int err;
    bool fails;
};

class FolderFlush : public ::testing::TestWithParam<TFlushCase> {};

// EINVAL and ENOTSUP are a file system without a folder flush: no failure, noted once a run;
// anything else fails with the folder's name and the reason, and is no note.
TEST_P(FolderFlush, NoFolderFlushIsNoFailureAndAnyOtherAnswerIsToldWithItsReason) {
    const TFlushCase& c = GetParam();
    TTempFolder tmp;
    TNotes noted;
    TFailingFiles disk;
    disk.answer_as(TDiskAnswers{c.err, false, false, 0});
    TFolderHandle folder;
    ASSERT_TRUE(folder.open(tmp.path()));
    for (int round = 0; round < 2; ++round) {
        const plat::os::TOsResult r = folder.sync();
        EXPECT_EQ(bool(r), !c.fails) << r.message;
        if (c.fails) {
            EXPECT_EQ(r.message, "cannot flush the folder " + tmp.path() + " to disk: " + std::strerror(c.err));
        }
        const plat::os::TOsResult by_path = plat::os::sync_dir(tmp.path());
        EXPECT_EQ(bool(by_path), !c.fails) << by_path.message;
    }
    if (c.fails) {
        EXPECT_TRUE(notes().empty());
    } else {
        ASSERT_EQ(notes().size(), 1u) << "said once a run, however often it is met";
        EXPECT_NE(notes()[0].find(tmp.path()), std::string::npos) << notes()[0];
        EXPECT_NE(notes()[0].find(std::strerror(c.err)), std::string::npos) << notes()[0];
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, FolderFlush,
                         ::testing::Values(TFlushCase{"EINVAL", EINVAL, false}, TFlushCase{"ENOTSUP", ENOTSUP, false},
                                           TFlushCase{"EIO", EIO, true}),
                         [](const auto& row) { return std::string(row.param.what); });

// A whole-file write whose folder flush fails is in place but not told as saved; one on a disk
// without a folder flush is saved.
TEST(FolderFlushOfASave, TheAtomicFileFlushesTheFolderItHoldsAndTellsAFailure) {
    for (const int err : {EINVAL, EIO}) {
        SCOPED_TRACE(std::strerror(err));
        TTempFolder tmp;
        write_all(tmp / "notes.txt", "old");
        TFailingFiles disk;
        disk.answer_as(TDiskAnswers{err, false, false, 0});
        plat::os::TAtomicFile file;
        ASSERT_TRUE(file.begin(tmp / "notes.txt"));
        ASSERT_TRUE(file.write("new"));
        const plat::os::TOsResult r = file.commit();
        EXPECT_EQ(bool(r), err != EIO) << r.message;
        EXPECT_EQ(file.not_flushed(), err == EIO);
        EXPECT_EQ(read_all(tmp / "notes.txt"), "new");
        EXPECT_EQ(listing(tmp.path()), "notes.txt");
        if (err == EIO) {
            EXPECT_NE(r.message.find("did not confirm"), std::string::npos) << r.message;
        }

        write_all(tmp / "fresh", "newer");
        bool in_place = false;
        const plat::os::TOsResult replaced = plat::os::replace_file(tmp / "fresh", tmp / "notes.txt", &in_place);
        EXPECT_EQ(bool(replaced), err != EIO) << replaced.message;
        EXPECT_TRUE(in_place);
        EXPECT_EQ(read_all(tmp / "notes.txt"), "newer");
    }
}

// What a disk lacks, row by row.
struct TDiskCase {
    const char* what;
    TDiskAnswers disk;
};

const TDiskCase CARRIED_DISKS[] = {
    {"ext4", {}},
    {"no_rename_flags", {0, true, false, 0}},             // an NFS or older FUSE mount
    {"no_rename_flags_nor_links", {0, true, true, 0777}}, // a FAT or exFAT stick
};

class CarriedDisk : public ::testing::TestWithParam<TDiskCase> {};

// Files and folders move between held folders and never replace what is there: without a
// rename flag the name is reserved (a link, or an exclusive create) before the move.
TEST_P(CarriedDisk, MovesNeverReplaceAndKeepTheEntry) {
    TTempFolder tmp;
    fs::create_directories(tmp / "work/sub");
    fs::create_directories(tmp / "dest");
    write_all(tmp / "work/a.txt", "a");
    write_all(tmp / "work/sub/b.txt", "b");
    write_all(tmp / "work/taken.txt", "new");
    write_all(tmp / "dest/taken.txt", "theirs");
    fs::create_directories(tmp / "dest/folder_taken");
    fs::create_directories(tmp / "work/folder_taken");
    TFailingFiles disk;
    disk.answer_as(GetParam().disk);
    TFolderHandle work;
    TFolderHandle dest;
    ASSERT_TRUE(work.open(tmp / "work"));
    ASSERT_TRUE(dest.open(tmp / "dest"));
    struct stat before {};
    ASSERT_EQ(::stat((tmp / "work/a.txt").c_str(), &before), 0);
    for (const char* name : {"a.txt", "sub"}) {
        const plat::os::TOsResult r =
            plat::os::rename_between_no_replace(work.fd(), name, dest.fd(), name, work.shown(name), dest.shown(name));
        EXPECT_TRUE(r) << name << ": " << r.message;
    }
    struct stat after {};
    ASSERT_EQ(::stat((tmp / "dest/a.txt").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the very file moved";
    EXPECT_EQ(read_all(tmp / "dest/sub/b.txt"), "b");
    for (const char* name : {"taken.txt", "folder_taken"}) {
        const plat::os::TOsResult r =
            plat::os::rename_between_no_replace(work.fd(), name, dest.fd(), name, work.shown(name), dest.shown(name));
        EXPECT_FALSE(r) << name;
        EXPECT_EQ(r.code, plat::os::ERROR_ALREADY_EXISTS) << r.message;
    }
    EXPECT_EQ(read_all(tmp / "dest/taken.txt"), "theirs");
    EXPECT_EQ(read_all(tmp / "work/taken.txt"), "new");
    EXPECT_EQ(listing(tmp / "work"), "folder_taken taken.txt");
    EXPECT_EQ(listing(tmp / "dest"), "a.txt folder_taken sub taken.txt");
}

// A folder made for an unpacking is judged by what the disk can store: where modes are kept it
// must be closed to others; where every entry shows one mode, by owner, emptiness and entry.
TEST_P(CarriedDisk, AFolderMadeIsJudgedByWhatTheDiskStores) {
    TTempFolder tmp;
    TFailingFiles disk;
    disk.answer_as(GetParam().disk);
    TFolderHandle parent;
    ASSERT_TRUE(parent.open(tmp.path()));
    TFolderHandle made;
    bool modes_kept = false;
    const plat::os::TOsResult r = parent.make_own_folder("work", made, &modes_kept);
    ASSERT_TRUE(r) << r.message;
    EXPECT_EQ(modes_kept, GetParam().disk.fixed_mode == 0);
    EXPECT_TRUE(made.is_open());
    struct stat st {};
    ASSERT_EQ(::stat((tmp / "work").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u) << "where it can, the folder is closed to others";
}

INSTANTIATE_TEST_SUITE_P(Disks, CarriedDisk, ::testing::ValuesIn(CARRIED_DISKS),
                         [](const auto& row) { return std::string(row.param.what); });

} // namespace
