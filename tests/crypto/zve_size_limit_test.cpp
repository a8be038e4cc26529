// A container that would reach 2 GB is refused once the content's size is known, before its
// output is begun: the message names the limit and nothing is left behind.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "crypto/container/container.h"
#include "crypto/container/container_size.h"
#include "tests/crypto/zve_container_support.h"
#include "tests/crypto/zve_support.h"

namespace {

class SizeLimitTest : public ZveTest {};

TEST_F(SizeLimitTest, TheLimitCountsWhatGoesAheadOfTheContent) {
    const long long room = INT32_MAX;
    // Headers, the stored name, its end, the marker and room for a checksum; a public-key
    // container adds its key block.
    EXPECT_FALSE(container_too_large(room - 6 - 40 - 5, 40, false));
    EXPECT_TRUE(container_too_large(room - 6 - 40 - 5 + 1, 40, false));
    EXPECT_TRUE(container_too_large(room - 6 - 40 - 5, 40, true));
    EXPECT_FALSE(container_too_large(room - 6 - 40 - 5 - 1718, 40, true));
    EXPECT_TRUE(container_too_large(3LL << 30, 10, false));
}

TEST_F(SizeLimitTest, AFolderOrFileTooLargeIsRefusedAndNothingIsLeft) {
    const std::string folder = dir_ / "photos";
    std::filesystem::create_directories(folder + "/2025");
    write_bytes(folder + "/a.raw", noise(30000, 1));
    write_bytes(folder + "/2025/b.raw", noise(30000, 2));
    const std::string file = dir_ / "film.raw";
    write_bytes(file, noise(50000, 3));
    const auto before = names_in(dir_.path());
    TScopedContainerLimit limit(40000);
    struct Case {
        std::string path;
        const char* text;
    };
    const Case cases[] = {
        {folder + "/", "The folder is too large to encrypt: an encrypted file must stay below 2 GB, and this one "
                       "would need 1 MB.\nNothing has been written."},
        {file, "The file is too large to encrypt: an encrypted file must stay below 2 GB, and this one would need "
               "1 MB.\nNothing has been written."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        for (const char type : {'S', 's'}) {
            TString path = wide(c.path), key(KEY), err;
            EXPECT_FALSE(encrypt(path, key, type, false, err)); // the original to be erased
            EXPECT_EQ(narrow(err), c.text);
            EXPECT_EQ(names_in(dir_.path()), before);
        }
    }
    EXPECT_EQ(read_bytes(folder + "/2025/b.raw"), noise(30000, 2));
    EXPECT_EQ(read_bytes(file), noise(50000, 3));
    EXPECT_EQ(boxes(), 0u);
}

TEST_F(SizeLimitTest, UnderTheLimitTheContainerIsWritten) {
    const std::string file = dir_ / "film.raw";
    write_bytes(file, noise(30000, 3));
    TScopedContainerLimit limit(40000);
    TString path = wide(file), key(KEY), err;
    ASSERT_TRUE(encrypt(path, key, 'S', true, err)) << narrow(err);
    EXPECT_LT(read_bytes(narrow(path)).size(), 40000u);
}

} // namespace
