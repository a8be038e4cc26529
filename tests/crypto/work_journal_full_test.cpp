// A journal of work files that cannot be written (its disk full): nothing is decrypted, since a
// run cut off could then leave clear text that no later start finds, and the user is told why.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "crypto/container/container.h"
#include "crypto/workfile/work_journal.h"
#include "platform/os/file_faults.h"
#include "tests/crypto/work_journal_fixture.h"
#include "tests/crypto/zve_support.h"

namespace {

using JournalFullTest = TWorkJournalTest;

TEST_F(JournalFullTest, NothingIsDecryptedWhileTheJournalCannotBeWritten) {
    struct TCase {
        const char* what;
        bool folder;
        bool packed;
    };
    for (const TCase c :
         {TCase{"a file", false, false}, TCase{"a packed file", false, true}, TCase{"a folder", true, true}}) {
        SCOPED_TRACE(c.what);
        TTempDir dir;
        const std::vector<unsigned char> bytes = c.packed ? repetitive(300000) : noise(300000);
        const std::string source = write_source(dir, c.folder, bytes);
        TString path = wide(source), key(KEY), err;
        ASSERT_TRUE(encrypt(path, key, 'S', false, err)) << narrow(err);
        const std::string container = narrow(path);
        const auto sealed = read_bytes(container);
        bool done = true;
        {
            plat::os::TFailingFiles files;
            files.disk_full_after(0, "zelvane/work/");
            TString none, k(KEY);
            done = decrypt_file(none, path, k, false, err, nullptr);
        }
        EXPECT_FALSE(done);
        EXPECT_NE(narrow(err).find("cannot keep its list of work files"), std::string::npos) << narrow(err);
        EXPECT_NE(narrow(err).find("nothing was decrypted"), std::string::npos) << narrow(err);
        EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{c.folder ? "Album.zve" : "data_bin.zve"});
        EXPECT_EQ(read_bytes(container), sealed);
        // With room again, the same decrypt goes through.
        TString none, k(KEY), again = wide(container);
        EXPECT_TRUE(decrypt_file(none, again, k, false, err, nullptr)) << narrow(err);
        EXPECT_EQ(read_bytes(c.folder ? source + "/data.bin" : source), bytes);
    }
}

// A line that could not be written refuses the work it belongs to, and no later one: once that
// work has ended (an erase whose renamed copy could not be noted, say), a decrypt with room
// again goes through, whatever the failure said.
TEST_F(JournalFullTest, ALineThatCouldNotBeWrittenRefusesOnlyItsOwnWork) {
    TTempDir dir;
    const std::vector<unsigned char> bytes = noise(3000);
    const std::string source = write_source(dir, false, bytes);
    TString path = wide(source), key(KEY), err;
    ASSERT_TRUE(encrypt(path, key, 'S', false, err)) << narrow(err);
    const std::string work = dir / ".zve-00000000000B.ZVX";
    {
        plat::os::TFailingFiles files;
        files.disk_full_after(0, "zelvane/work/");
        // Nothing asks whether the journal holds it before the work ends.
        note_work_path(work);
        drop_work_path(work);
    }
    TString none, k(KEY);
    EXPECT_TRUE(decrypt_file(none, path, k, false, err, nullptr)) << narrow(err);
    EXPECT_EQ(read_bytes(source), bytes);
}

// The name of a new journal is on the disk before a line of it is relied on: a folder that
// cannot be flushed refuses the decrypt, with the system's reason.
TEST_F(JournalFullTest, ANewJournalsFolderIsFlushedFirst) {
    TTempDir dir;
    const std::string source = write_source(dir, false, noise(3000));
    TString path = wide(source), key(KEY), err;
    ASSERT_TRUE(encrypt(path, key, 'S', false, err)) << narrow(err);
    // Another state folder: the next note makes a new journal there.
    TTempDir state;
    ::setenv("XDG_STATE_HOME", state.path().c_str(), 1);
    plat::os::TFailingFiles files;
    files.fail_next_sync(5, "zelvane/work");
    TString none, k(KEY);
    EXPECT_FALSE(decrypt_file(none, path, k, false, err, nullptr));
    EXPECT_NE(narrow(err).find("cannot keep its list of work files"), std::string::npos) << narrow(err);
    EXPECT_NE(narrow(err).find("zelvane/work"), std::string::npos) << narrow(err);
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"data_bin.zve"});
}

} // namespace
