// A decrypt whose result has just taken its name when the disk refuses to flush the folder's
// entry: the result is the user's file from then on, whole, never overwritten or removed as a
// work file; the message says what happened, with the folder and what the disk answered; the
// container stays. An old version set aside by
// a replace stays until a later start has seen the new one to the disk, and then goes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "crypto/container/container.h"
#include "crypto/workfile/work_journal.h"
#include "platform/os/file_faults.h"
#include "platform/os/last_error.h"
#include "tests/crypto/work_journal_fixture.h"
#include "tests/crypto/zve_support.h"

namespace {

namespace fs = std::filesystem;

// Fails the flush of exactly one folder, the time after `skip` flushes of it.
class TFolderFlushFails : public plat::os::TFileFaults {
public:
    TFolderFlushFails(std::string folder, int skip)
        : foldeR(std::move(folder)), skiP(skip), previouS(plat::os::set_file_faults(this)) {}
    ~TFolderFlushFails() override { plat::os::set_file_faults(previouS); }
    TFolderFlushFails(const TFolderFlushFails&) = delete;
    TFolderFlushFails& operator=(const TFolderFlushFails&) = delete;
    unsigned before_sync(const std::string& path) override {
        if (path != foldeR || skiP < 0)
            return 0;
        return skiP-- == 0 ? unsigned{plat::os::ERROR_NOT_READY} : 0u;
    }

private:
    std::string foldeR;
    int skiP;
    plat::os::TFileFaults* previouS;
};

struct TCase {
    const char* what;
    bool folder;
    bool packed;  // a single file's content goes through the ZIP step
    bool replace; // a file of that name is there, and the user agrees to replace it
    int skip;     // flushes of the folder before the one after the rename
};

using FlushAfterRenameTest = TWorkJournalTest;

TEST_F(FlushAfterRenameTest, TheResultStaysWholeUnderItsNameAndTheContainerStays) {
    const TCase cases[] = {
        {"a new file", false, false, false, 0},       {"a file over an old one", false, false, true, 0},
        {"a new packed file", false, true, false, 0}, {"a packed file over an old one", false, true, true, 1},
        {"a new folder", true, true, false, 0},       {"a folder over an old file", true, true, true, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TTempDir dir;
        const std::vector<unsigned char> bytes = c.packed ? repetitive(1 << 20) : noise(1 << 20);
        const std::string source = write_source(dir, c.folder, bytes);
        TString path = wide(source), key(KEY), err;
        ASSERT_TRUE(encrypt(path, key, 'S', false, err)) << narrow(err);
        const std::string container = narrow(path);
        const auto sealed = read_bytes(container);
        if (c.replace) {
            fs::remove_all(source);
            write_text(source, "the old version");
        }
        run_child([&] {
            TFolderFlushFails faults(dir.path(), c.skip);
            TString none, p = wide(container), k(KEY), e;
            const bool done = decrypt_file(none, p, k, false, e, nullptr);
            std::ofstream(dir / "told.txt") << (done ? "done" : narrow(e));
        });
        const std::vector<unsigned char> told_bytes = read_bytes(dir / "told.txt");
        const std::string told(told_bytes.begin(), told_bytes.end());
        EXPECT_NE(told.find("The result is in place:\n   " + source), std::string::npos) << told;
        EXPECT_NE(told.find("may not survive a power cut"), std::string::npos) << told;
        EXPECT_NE(told.find("cannot flush the folder " + dir.path() +
                            " to disk: " + plat::os::last_error_text(plat::os::ERROR_NOT_READY)),
                  std::string::npos)
            << told;
        EXPECT_EQ(read_bytes(c.folder ? source + "/data.bin" : source), bytes) << "the result was touched";
        EXPECT_EQ(read_bytes(container), sealed) << "the container went";
        // A later start settles what the cut-off run left: the old version goes only now, once
        // the new one is seen to the disk; the result stays.
        (void)sweep_work_files();
        EXPECT_EQ(read_bytes(c.folder ? source + "/data.bin" : source), bytes);
        std::vector<std::string> expected{c.folder ? "Album" : "data.bin", c.folder ? "Album.zve" : "data_bin.zve",
                                          "told.txt"};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names_in(dir.path()), expected);
    }
}

} // namespace
