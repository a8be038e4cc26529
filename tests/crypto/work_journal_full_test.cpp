// A journal of work files that cannot be written (its disk full): nothing is decrypted, since a
// run cut off could then leave clear text that no later start finds, and the user is told why.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "crypto/container/container.h"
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

} // namespace
