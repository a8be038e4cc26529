// Every walk of the layer that lists a folder fails, naming the folder and the system's reason,
// when the listing breaks off part way (a failing disk, a network file system that goes away):
// what it did read is never taken for the whole folder.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/os/file_faults.h"
#include "platform/os/file_ops.h"
#include "platform/os/folder_search.h"
#include "tests/platform/os/temp_folder.h"

using namespace plat::os;

namespace {

struct TWalkerCase {
    const char* walker;
    // Runs the walker over `tree`, whose folder `sub` fails to list; what it found, if it finds.
    std::function<TOsResult(const std::string& tree, std::vector<std::string>& found)> run;
    bool removes; // it deletes what it could see; a search hands out nothing once a listing failed
};

TEST(ListingFailure, EachWalkerFailsNamingTheFolderAndTheReasonAndKeepsWhatItCouldNotSee) {
    const TWalkerCase cases[] = {
        {"tree delete", [](const std::string& tree, std::vector<std::string>&) { return remove_tree(tree); }, true},
        {"folder search",
         [](const std::string& tree, std::vector<std::string>& found) {
             std::vector<TSearchRec> recs{TSearchRec{}};
             TOsResult r = list_folder(tree + "/sub/*", recs);
             for (const TSearchRec& rec : recs)
                 found.push_back(rec.Name);
             return r;
         },
         false},
        {"resumable search",
         [](const std::string& tree, std::vector<std::string>& found) {
             TFolderSearch search;
             TSearchRec rec;
             TOsResult r = search.first(tree + "/sub/*.txt", rec);
             if (r)
                 found.push_back(rec.Name);
             EXPECT_FALSE(search.is_open());
             return r;
         },
         false},
        {"every name",
         [](const std::string& tree, std::vector<std::string>& found) {
             found.push_back("stale");
             return folder_names(tree + "/sub", found);
         },
         false},
    };
    for (const TWalkerCase& c : cases) {
        SCOPED_TRACE(c.walker);
        TTempFolder dir;
        const std::string tree = dir / "tree";
        ASSERT_TRUE(make_folders(tree + "/sub"));
        write_all(tree + "/sub/a.txt", "a");
        write_all(tree + "/sub/b.txt", "b");
        write_all(tree + "/gone.txt", "g");
        TFailingFiles faults;
        faults.fail_next_listing(EIO, tree + "/sub");
        std::vector<std::string> found;
        const TOsResult r = c.run(tree, found);
        EXPECT_FALSE(r);
        EXPECT_EQ(r.code, error_code_from_errno(EIO));
        EXPECT_EQ(r.message, "cannot list " + tree + "/sub: " + std::strerror(EIO));
        EXPECT_TRUE(found.empty()) << found.size();
        // What it could not see stays, and so does the folder that holds it.
        EXPECT_EQ(listing(tree + "/sub"), "a.txt b.txt");
        EXPECT_EQ(listing(tree), c.removes ? "sub" : "gone.txt sub");
    }
}

} // namespace
