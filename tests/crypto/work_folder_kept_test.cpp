// A folder's decrypt that fails and cannot remove all it unpacked into its work folder leaves
// that folder named in its journal: the next start finds it and erases it, rather than the
// journal forgetting a folder of clear text that stays.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "crypto/container/container.h"
#include "crypto/workfile/work_journal.h"
#include "foundation/ui/program_globals.h"
#include "platform/os/file_faults.h"
#include "tests/crypto/work_journal_fixture.h"
#include "tests/crypto/zve_container_support.h"
#include "tests/crypto/zve_support.h"

namespace {

using WorkFolderKept = TWorkJournalTest;

// The disk fills up while the work folder is written, and from then on that folder cannot be
// listed, so that what went into it cannot all be erased.
class TFullThenUnlisted : public plat::os::TFailingFiles {
public:
    size_t before_write(const std::string& path, size_t n) override {
        const size_t taken = TFailingFiles::before_write(path, n);
        full_ = full_ || taken < n;
        return taken;
    }
    int during_listing(const std::string& folder) override {
        return full_ && folder.find(".dir") != std::string::npos ? EIO : 0;
    }

private:
    bool full_ = false;
};

TEST_F(WorkFolderKept, AWorkFolderThatCannotBeEmptiedIsErasedByTheNextStart) {
    ERASE_passes = 1;
    const std::string album = write_source(dir_, true, repetitive(300000));
    write_bytes(album + "/second.bin", repetitive(300000));
    TString path = wide(album), key(KEY), err, none, stays;
    ASSERT_TRUE(encrypt_file(none, path, key, 'S', false, err, false, nullptr, &stays)) << narrow(err);
    ASSERT_FALSE(exists(album));
    const auto leftover = [&] { return work_entries_in(dir_.path()); };
    (void)run_child([&] {
        TFullThenUnlisted faults;
        faults.disk_full_after(1000, ".dir/");
        TString enc = path, k(KEY), e;
        if (decrypt_file(none, enc, k, false, e, nullptr))
            ::_exit(3);
    });
    ASSERT_EQ(leftover().size(), 1u) << "the failed decrypt left nothing to find";
    EXPECT_GE(sweep_work_files(), 1);
    EXPECT_TRUE(leftover().empty());
    EXPECT_FALSE(exists(album));
    EXPECT_TRUE(exists(dir_ / "Album.zve"));
}

} // namespace
