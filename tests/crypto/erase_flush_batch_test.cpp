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
    // Names of five characters leave one random one: thirty files must draw names another
    // held file has, and one of four characters or fewer can only be held as ".ZVX".
    std::vector<std::string> crowded, short_names;
    for (int i = 0; i < 30; ++i)
        crowded.push_back("f" + std::to_string(100 + i) + "t");
    for (const char* name : {"a", "bb", "ccc", "dddd"})
        short_names.emplace_back(name);
    struct TCase {
        const char* what;
        std::vector<std::string> names;
        bool killed; // the run ends before the batch's flush
        size_t held; // what waits in the holding folder then
    };
    const TCase cases[] = {
        {"flushed", {"a.txt", "b.txt", "c.txt"}, false, 0},
        {"killed before the flush", {"a.txt", "b.txt", "c.txt"}, true, 3},
        {"killed, names drawn twice", crowded, true, crowded.size()},
        {"killed, one name for all", short_names, true, 1},
        {"flushed, one name for all", short_names, false, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string hold = dir_.path() + "/hold", in = hold + "/in";
        fs::remove_all(hold);
        fs::create_directories(in);
        for (const std::string& name : c.names)
            write_text(in + "/" + name, CLEAR);
        run_child([&] {
            plat::os::TFolderHandle holding, folder;
            if (!holding.open(hold) || !folder.open(in))
                return;
            TEraseFlushBatch batch(holding);
            for (const std::string& name : c.names) {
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
        // Every name there but the folder's own (".ZVX" alone is no name the sweep's tests know).
        EXPECT_EQ(names_in(hold).size(), c.held + 1);
        for (const std::string& bytes : contents_below(hold))
            EXPECT_EQ(bytes.find(CLEAR), std::string::npos) << "overwritten before it waits";
        (void)sweep_work_files(); // the next start
        EXPECT_EQ(names_in(hold), std::vector<std::string>{"in"})
            << "each held file is the journal's to the next start";
        EXPECT_TRUE(contents_below(hold).empty());
    }
}

} // namespace
