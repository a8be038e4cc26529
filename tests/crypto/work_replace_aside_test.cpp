// What a replace sets aside goes once the new entry is in place, whatever it was: a file, a
// folder with files in it, or a link, one that leads nowhere too (it goes itself, never what it
// leads to). Nothing stays behind under a work name.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "crypto/workfile/work_file.h"
#include "tests/crypto/work_journal_fixture.h"
#include "tests/crypto/zve_support.h"

namespace {

namespace fs = std::filesystem;

using WorkReplaceAside = TWorkJournalTest;

TEST_F(WorkReplaceAside, TheOldEntryGoesWhateverItWasAndNothingItLeadsToIsTouched) {
    struct TCase {
        const char* what;
        void (*make_old)(const std::string& dir, const std::string& target);
    };
    const TCase cases[] = {
        {"a file", [](const std::string&, const std::string& t) { write_text(t, "old"); }},
        {"a folder with files in it",
         [](const std::string&, const std::string& t) {
             fs::create_directories(t + "/in");
             write_text(t + "/in/a.txt", "a");
         }},
        {"a link that leads nowhere",
         [](const std::string& d, const std::string& t) { fs::create_symlink(d + "/gone", t); }},
        {"a link to a file of the user's",
         [](const std::string& d, const std::string& t) {
             write_text(d + "/kept.txt", "kept");
             fs::create_symlink(d + "/kept.txt", t);
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TTempDir dir;
        const std::string target = dir / "out.txt";
        c.make_old(dir.path(), target);
        write_text(dir / "fresh", "new");
        EXPECT_TRUE(replace_target(wide(dir / "fresh"), wide(target)));
        EXPECT_FALSE(fs::is_symlink(target));
        const std::vector<unsigned char> now = read_bytes(target);
        EXPECT_EQ(std::string(now.begin(), now.end()), "new");
        std::vector<std::string> left = names_in(dir.path());
        std::erase(left, std::string("kept.txt"));
        EXPECT_EQ(left, std::vector<std::string>{"out.txt"}) << "a set-aside entry stays";
        if (fs::exists(dir / "kept.txt")) {
            const std::vector<unsigned char> kept = read_bytes(dir / "kept.txt");
            EXPECT_EQ(std::string(kept.begin(), kept.end()), "kept");
        }
    }
}

} // namespace
