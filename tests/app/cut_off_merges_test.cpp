// The start tells the user of a decrypt into one of their folders that a kill cut off between
// its moves: which folder it was, and whether the sweep put back what it had replaced. The
// real boxes, with a screenshot of each.

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/startup/cut_off_merges.h"
#include "crypto/workfile/merge_rollback.h"
#include "crypto/workfile/work_journal.h"
#include "platform/os/folder_handle.h"
#include "platform/os/utf.h"
#include "platform/vcl/vcl_testing.h"
#include "tests/app/main_fixture.h"

namespace {

namespace fs = std::filesystem;

class TCutOffMergesTest : public TAppTest {
protected:
    void SetUp() override {
        TAppTest::SetUp();
        if (const char* old = std::getenv("XDG_STATE_HOME"))
            previous_state_ = old;
        ::setenv("XDG_STATE_HOME", (folder / "state").c_str(), 1);
        (void)take_interrupted_merges();
    }
    void TearDown() override {
        (void)take_interrupted_merges();
        if (previous_state_.empty())
            ::unsetenv("XDG_STATE_HOME");
        else
            ::setenv("XDG_STATE_HOME", previous_state_.c_str(), 1);
        TAppTest::TearDown();
    }

    // The journal a killed run left, naming one move of its merge into `root`.
    void journal_of_a_killed_merge(const plat::os::TMergeStepNote& step) {
        fs::create_directories(work_journal_folder());
        std::ofstream(work_journal_folder() + "/killed.list") << merge_step_line(step) << '\n';
    }

    static plat::os::TEntryId id_of(const fs::path& path) {
        struct stat st {};
        EXPECT_EQ(::lstat(path.c_str(), &st), 0);
        return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
    }

    std::string previous_state_;
};

std::string read(const fs::path& path) {
    std::string text;
    std::getline(std::ifstream(path), text);
    return text;
}

TEST_F(TCutOffMergesTest, ACutOffMergeIsToldWithItsFolder) {
    // Killed after notes.txt was exchanged: the new copy has the name, the old one lies in the
    // private folder.
    const fs::path album = folder / "Album", work = album / ".zelvane-unzip-KILLED";
    fs::create_directories(work);
    std::ofstream(album / "notes.txt") << "new";
    std::ofstream(work / "notes.txt") << "old";
    const plat::os::TEntryId fresh = id_of(album / "notes.txt"), old = id_of(work / "notes.txt");
    const plat::os::TMergeStepNote put_back{(album / "notes.txt").string(),
                                            (work / "notes.txt").string(),
                                            album.string(),
                                            work.string(),
                                            fresh.device,
                                            fresh.inode,
                                            true,
                                            old.device,
                                            old.inode};
    plat::os::TMergeStepNote away = put_back;
    for (std::string* path : {&away.dest, &away.work, &away.root, &away.private_folder})
        path->replace(0, album.string().size(), (folder / "Stick").string());
    struct TCase {
        const char* png;
        plat::os::TMergeStepNote step;
        std::u16string text;
    };
    const TCase cases[] = {
        {"cut_off_merge_put_back.png", put_back,
         u"A decrypt into the folder:\n   " + plat::os::from_utf8(album.string()) +
             u"\nwas cut off before it was complete.\n\nEvery file it had replaced is back as it was,\nand what it "
             u"had added is gone. The encrypted\nfile was kept: you can decrypt it again."},
        {"cut_off_merge_not_there.png", away,
         u"A decrypt into the folder:\n   " + plat::os::from_utf8((folder / "Stick").string()) +
             u"\nwas cut off before it was complete.\n\nWhat it had replaced cannot be put back now:\nis its disk "
             u"there? This is tried again at the\nnext start."},
    };
    const TRealBoxes real_boxes;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.png);
        journal_of_a_killed_merge(c.step);
        (void)sweep_work_files();
        TBoxAnswers boxes({{1, (build_folder / c.png).string()}});
        tell_cut_off_merges();
        ASSERT_EQ(boxes.seen().size(), 1u);
        EXPECT_EQ(boxes.seen()[0].title, u"Info:");
        EXPECT_EQ(boxes.seen()[0].text, c.text);
    }
    EXPECT_EQ(read(album / "notes.txt"), "old");
}

} // namespace
