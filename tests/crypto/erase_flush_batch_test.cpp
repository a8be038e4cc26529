// The erase of many files that waits for the disk once: each overwritten file waits in the
// holding folder under a journaled random name until the one flush, so that the folder it was
// in may go at once, and a kill before the flush leaves nothing clear that the next start
// does not erase.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "crypto/erase/secure_erase.h"
#include "crypto/workfile/work_journal.h"
#include "platform/os/folder_handle.h"
#include "platform/os/folder_walk.h"
#include "tests/crypto/work_journal_fixture.h"

namespace {

namespace fs = std::filesystem;

const std::string CLEAR = "CLEAR TEXT OF THE USER";

class EraseFlushBatchTest : public TWorkJournalTest {
protected:
    // Every file's bytes below the folder, one string each.
    static std::vector<std::string> contents_below(const std::string& top) {
        std::vector<std::string> seen;
        for (const auto& entry : fs::recursive_directory_iterator(top))
            if (entry.is_regular_file()) {
                const std::vector<unsigned char> bytes = read_bytes(entry.path().string());
                seen.emplace_back(bytes.begin(), bytes.end());
            }
        return seen;
    }
};

TEST_F(EraseFlushBatchTest, TheNamesGoOnlyAfterTheFlushAndAKillLeavesThemToTheNextStart) {
    struct TCase {
        const char* what;
        bool killed; // the run ends before the batch's flush
    };
    const TCase cases[] = {{"flushed", false}, {"killed before the flush", true}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string hold = dir_.path() + "/hold", in = hold + "/in";
        fs::remove_all(hold);
        fs::create_directories(in);
        for (const char* name : {"a.txt", "b.txt", "c.txt"})
            write_text(in + "/" + name, CLEAR);
        run_child([&] {
            plat::os::TFolderHandle holding, folder;
            if (!holding.open(hold) || !folder.open(in))
                return;
            TEraseFlushBatch batch(holding);
            for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
                plat::os::TFolderEntry entry;
                if (!plat::os::entry_at(folder.fd(), name, folder.shown(name), entry) ||
                    erase_entry_in(entry) != TEraseResult::Erased)
                    return;
            }
            if (c.killed)
                ::_exit(0); // as a kill: no flush, nothing struck out
        });
        // The folder they were in is empty at once, whatever came after.
        EXPECT_TRUE(fs::is_empty(in));
        if (c.killed) {
            const std::vector<std::string> waiting = work_entries_in(hold);
            EXPECT_EQ(waiting.size(), 3u);
            for (const std::string& bytes : contents_below(hold))
                EXPECT_EQ(bytes.find(CLEAR), std::string::npos) << "overwritten before it waits";
        } else {
            EXPECT_TRUE(work_entries_in(hold).empty()) << "gone with the flush";
        }
        (void)sweep_work_files(); // the next start
        EXPECT_TRUE(work_entries_in(hold).empty());
        EXPECT_TRUE(contents_below(hold).empty());
    }
}

} // namespace
