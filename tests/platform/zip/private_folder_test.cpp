// An unpacking's private folder holds what it needs of the folder it was made in: it is removed
// with everything in it whatever became of the caller's handle of that folder meanwhile.
#include "platform/zip/private_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/os/folder_handle.h"
#include "tests/support/work_folder.h"

namespace {

namespace fs = std::filesystem;

TEST(PrivateFolder, GoesWithWhatItHoldsAfterTheParentsHandleWent) {
    const fs::path root = make_work_folder("private-folder");
    plat::zip::TPrivateFolder made({});
    {
        auto parent = std::make_unique<plat::os::TFolderHandle>();
        ASSERT_TRUE(parent->open(root.string()));
        ASSERT_TRUE(made.Make(*parent));
        // The parent's handle goes first, its descriptor number free for the next open.
    }
    plat::os::TFolderHandle elsewhere;
    ASSERT_TRUE(elsewhere.open(root.parent_path().string()));
    std::ofstream(fs::path(made.Path()) / "unpacked.txt") << "clear text";
    const std::string path = made.Path();
    ASSERT_TRUE(fs::exists(path));
    made.Remove();
    EXPECT_FALSE(fs::exists(path)) << "the private folder stayed";
    EXPECT_TRUE(fs::is_empty(root));
    fs::remove_all(root);
}

} // namespace
