/*
 * Covers name patterns, folder searches and the table that gives mounted volumes drive letters.
 * Patterns are checked as plain text first, then through searches over a small folder built anew
 * for each test. The volume table is tested in two ways: parsed from a stored mountinfo text with
 * a temporary folder in place of the system's device tree, and injected whole to check the queries
 * that read it. The injected table stays in force until it is taken back, which the last test does
 * before it looks at the running system.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/os/file_ops.h"
#include "platform/os/folder_search.h"
#include "platform/os/volumes.h"
#include "tests/platform/os/temp_folder.h"

using namespace plat::os;

namespace {

struct TWildcardCase {
    const char* pattern;
    const char* name;
    bool matches;
};

class Wildcard : public ::testing::TestWithParam<TWildcardCase> {};

TEST_P(Wildcard, MatchesIgnoringAsciiCase) {
    EXPECT_EQ(wildcard_match(GetParam().pattern, GetParam().name), GetParam().matches)
        << GetParam().pattern << " vs " << GetParam().name;
}

// The dot has rules of its own: *.* also takes README, data.* also takes data, and *. takes only
// names without an extension. For *a*b against xaxxbxb the first b is not the end, so the match
// must go on to a later one. The last case differs only in a non-ASCII letter's case, which is not
// folded.
INSTANTIATE_TEST_SUITE_P(
    Cases, Wildcard,
    ::testing::Values(TWildcardCase{"*.phf", "Settings.PHF", true}, TWildcardCase{"*.PHF", "settings.phf", true},
                      TWildcardCase{"*.phf", "settings.phf.bak", false}, TWildcardCase{"*.*", "README", true},
                      TWildcardCase{"*", ".hidden", true}, TWildcardCase{"data.*", "data", true},
                      TWildcardCase{"data.*", "data.zve", true}, TWildcardCase{"*.", "noext", true},
                      TWildcardCase{"*.", "has.ext", false}, TWildcardCase{"a?c", "abc", true},
                      TWildcardCase{"a?c", "ac", false}, TWildcardCase{"*key*.zve", "my_vkey.zve", true},
                      TWildcardCase{"*a*b", "xaxxbxb", true}, TWildcardCase{"*a*b", "xaxxbx", false},
                      TWildcardCase{"Dummy?.txt", "dummy1.TXT", true},
                      TWildcardCase{"\xc3\xa9*", "\xc3\x89t\xc3\xa9", false}),
    [](const ::testing::TestParamInfo<TWildcardCase>& c) { return "case" + std::to_string(c.index); });

class FolderSearch : public ::testing::Test {
protected:
    // The link and the FIFO carry the .phf ending on purpose: *.phf would return them if searches
    // went by name alone.
    void SetUp() override {
        for (const char* name : {"b.phf", "A.PHF", "c.txt", "History.phf"})
            write_all(tmp / name, "x");
        ASSERT_TRUE(make_one_folder(tmp / "Sub.dir"));
        ASSERT_TRUE(make_one_folder(tmp / "plain"));
        ::symlink((tmp / "b.phf").c_str(), (tmp / "link.phf").c_str());
        ::mkfifo((tmp / "pipe.phf").c_str(), 0600);
    }
    TTempFolder tmp;
};

// Joins the names in the order the search gave them, so one comparison checks both content and
// order. The search's own result is dropped; a failure shows only in the text.
std::string names(const std::string& pattern) {
    std::vector<TSearchRec> found;
    (void)list_folder(pattern, found);
    std::string out;
    for (const auto& r : found)
        out += (out.empty() ? "" : " ") + r.Name;
    return out;
}

TEST_F(FolderSearch, ReturnsRealCaseInAFixedOrderAndSkipsLinksAndFifos) {
    // The order ignores case: by byte value, History.phf would come before b.phf.
    EXPECT_EQ(names(tmp / "*.phf"), "A.PHF b.phf History.phf");
    // Folders are sorted in among the files, not grouped apart.
    EXPECT_EQ(names(tmp / "*"), "A.PHF b.phf c.txt History.phf plain Sub.dir");
}

TEST_F(FolderSearch, IteratesAndReportsTheSystemsCodes) {
    TFolderSearch search;
    TSearchRec rec;
    ASSERT_TRUE(search.first(tmp / "*.txt", rec));
    EXPECT_EQ(rec.Name, "c.txt");
    EXPECT_EQ(rec.Size, 1);
    EXPECT_FALSE(rec.Attr & FILE_ATTRIBUTE_DIRECTORY);
    // Only one file matches *.txt, so the second step must already report the end.
    EXPECT_FALSE(search.next(rec));
    EXPECT_EQ(last_error(), ERROR_NO_MORE_FILES);
    // A folder that exists but holds no match and a folder that is missing give different codes.
    EXPECT_EQ(search.first(tmp / "*.none", rec).code, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(search.first(tmp / "missing/*", rec).code, ERROR_PATH_NOT_FOUND);
    // The same object begins a new search here without being closed first.
    ASSERT_TRUE(search.first(tmp / "sub*", rec));
    EXPECT_TRUE(rec.Attr & FILE_ATTRIBUTE_DIRECTORY);
}

std::string fixture_mountinfo() { return read_all(ZELVANE_TEST_DATA "/files/mountinfo.txt"); }

TEST(VolumeTable, FromAFixtureMountinfo) {
    TTempFolder sys;
    // Block devices are looked up by their major:minor number. Only 8:33 is marked removable here,
    // and only F is expected to be so below.
    ASSERT_TRUE(make_folders(sys / "dev/block/8:33"));
    write_all(sys / "dev/block/8:33/removable", "1\n");
    std::vector<TVolume> table = parse_mountinfo(fixture_mountinfo(), "/home/ann", "ann", sys.path());
    // Must stop the test on a mismatch, since the loop below uses the table's size to index the
    // six expected rows. C is the home folder; the others take letters from D on in the order of
    // their paths.
    ASSERT_EQ(table.size(), 6u);
    struct TExpect {
        char letter;
        const char* root;
        unsigned type;
        bool read_only;
    } expect[] = {{'C', "/home/ann", DRIVE_FIXED, false},
                  {'D', "/media/ann/DVD", DRIVE_CDROM, true},
                  {'E', "/media/ann/USB STICK", DRIVE_FIXED, false},
                  {'F', "/mnt/backup", DRIVE_REMOVABLE, true},
                  {'G', "/mnt/share", DRIVE_REMOTE, false},
                  {'H', "/run/media/ann/ram", DRIVE_RAMDISK, false}};
    for (size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(table[i].letter, expect[i].letter) << i;
        EXPECT_EQ(table[i].root, expect[i].root) << i;
        EXPECT_EQ(table[i].drive_type, expect[i].type) << table[i].root;
        EXPECT_EQ(table[i].read_only, expect[i].read_only) << table[i].root;
    }
    EXPECT_EQ(table[0].device, "/dev/vda2");
    EXPECT_EQ(table[4].fs_type, "nfs4"); // the later mount on the same point wins
    // mountinfo writes a blank in a path as \040, so the label and the root must come out decoded.
    EXPECT_EQ(table[2].label, "USB STICK");
}

TEST(VolumeTable, InjectedTableAnswersLettersPathsSpaceAndReadiness) {
    TTempFolder home, stick;
    TVolume c;
    c.letter = 'C';
    c.root = home.path();
    TVolume e;
    e.letter = 'E';
    e.root = stick.path();
    e.drive_type = DRIVE_REMOVABLE;
    e.serial = 1234567890u;
    TVolume f;
    f.letter = 'F';
    f.root = "/nonexistent-drive";
    f.ready = false;
    set_volume_table(std::vector<TVolume>{c, e, f});
    // The table holds a capital E; a small letter must find it too.
    auto v = volume_of_letter('e');
    ASSERT_TRUE(v);
    EXPECT_EQ(v->root, stick.path());
    // Nothing was created at x/y: the volume is found from the path's beginning alone.
    EXPECT_EQ(volume_of_path(stick / "x/y")->letter, 'E');
    EXPECT_EQ(volume_of_path(home.path())->letter, 'C');
    uint64_t free_bytes = 0;
    // The root is a real temporary folder, so the system can answer; the exact number varies,
    // hence only the check for more than zero.
    EXPECT_TRUE(volume_free_space(*v, free_bytes));
    EXPECT_GT(free_bytes, 0u);
    uint32_t serial = 0;
    EXPECT_TRUE(volume_information(*v, serial));
    EXPECT_EQ(serial, 1234567890u);
    // F is in the table but marked not ready, which is a different answer from Q below, a letter
    // with no volume.
    EXPECT_EQ(volume_information(*volume_of_letter('F'), serial).code, ERROR_NOT_READY);
    EXPECT_FALSE(volume_of_letter('Q'));
    // Drops the injected table, so that this and later queries see the real mounts again.
    set_volume_table(std::nullopt);
    ASSERT_FALSE(volume_table().empty()); // the running system has at least the home volume
    EXPECT_EQ(volume_table()[0].letter, 'C');
}

} // namespace
