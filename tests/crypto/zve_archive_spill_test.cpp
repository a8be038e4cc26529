// The work file an encryption's archive spills into past its cap: removed however the run
// ends, and when something stays at its name, told where the user sees it (behind the error
// of a failed run, in a box after a run that made its container).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "crypto/container/archive_spill.h"
#include "crypto/workfile/work_journal.h"
#include "tests/crypto/zve_container_support.h"
#include "tests/crypto/zve_support.h"

namespace fs = std::filesystem;

namespace {

using ArchiveSpillTest = ZveTest;

constexpr const char* TOLD = "A work file could not be removed: ";

TEST_F(ArchiveSpillTest, TheWorkFileGoesAndWhatStaysIsToldWhereTheUserSeesIt) {
    struct TCase {
        const char* what;
        bool stays;     // something the store cannot remove is at the work file's name
        bool succeeded; // the container was made
    };
    const TCase cases[] = {
        {"removed after a failed run", false, false},
        {"removed after a run that succeeded", false, true},
        {"stays after a failed run", true, false},
        {"stays after a run that succeeded", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TTempDir dir;
        write_bytes(dir / "source.bin", noise(100));
        ui_->boxes.clear();
        TString err(u"Cannot create the encrypted file");
        std::string spill;
        {
            TArchiveSpill archive(err);
            plat::zip::TArchiveStore& store = archive.Open(wide(dir / "source.bin"));
            // Far past the cap: the store goes on in its work file at once.
            ASSERT_TRUE(store.Expect(uint64_t{1} << 32)) << store.Error();
            ASSERT_TRUE(store.Spilled());
            spill = store.SpillPath();
            EXPECT_EQ(fs::path(spill).parent_path(), fs::path(dir.path()));
            if (c.stays) {
                // A folder with something in it is what no removal of a file takes away.
                fs::rename(spill, dir / "moved");
                fs::create_directories(fs::path(spill) / "held");
            }
            if (c.succeeded)
                archive.Succeeded();
        }
        const std::string shown = ui_->boxes.empty() ? std::string() : narrow(TString(ui_->boxes[0].text.c_str()));
        if (!c.stays) {
            EXPECT_FALSE(fs::exists(fs::symlink_status(spill)));
            EXPECT_EQ(narrow(err), "Cannot create the encrypted file");
            EXPECT_TRUE(ui_->boxes.empty());
            continue;
        }
        const std::string told = std::string(TOLD) + spill +
                                 "\nIt holds only enciphered bytes that nobody can read; the next start removes it.";
        if (c.succeeded) {
            EXPECT_EQ(narrow(err), "Cannot create the encrypted file");
            ASSERT_EQ(ui_->boxes.size(), 1u);
            EXPECT_EQ(shown, told);
        } else {
            EXPECT_EQ(narrow(err), "Cannot create the encrypted file\n" + told);
            EXPECT_TRUE(ui_->boxes.empty());
        }
        // What stays is in this run's journal still; the test strikes it out itself.
        drop_work_path(spill);
    }
}

} // namespace
