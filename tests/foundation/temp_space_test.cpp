/*
 * Pins down which folders count as temporary and how a folder name is looked for in a path. The
 * fixture points TMPDIR at a known folder for each of its tests and restores the old state
 * afterwards, so the expected answers do not depend on the machine. The component checks need no
 * such setting and run without the fixture.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "foundation/files/temp_space.h"

namespace {

class TempSpace : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("TMPDIR");
        had_ = old != nullptr;
        // The text is copied before setenv, which may invalidate the pointer from getenv. The flag
        // tells an unset variable from an empty one.
        if (had_)
            old_ = old;
        setenv("TMPDIR", "/usr/share/", 1); // any existing folder outside /tmp
    }
    void TearDown() override {
        if (had_)
            setenv("TMPDIR", old_.c_str(), 1);
        else
            unsetenv("TMPDIR");
    }

private:
    bool had_ = false;
    std::string old_;
};

TEST_F(TempSpace, TellsTemporaryFoldersByPlaceAndByComponent) {
    struct Case {
        const char* folder;
        bool temporary;
    } const cases[] = {
        {"/tmp", true},
        {"/tmp/work", true},
        {"/tmpfiles/work", false},
        {"/usr/share", true},
        {"/usr/share/a/b", true},
        {"/usr/shared", false},
        {"/home/ann/TEMP", true},
        {"/home/ann/Temp/x", true},
        {"/home/ann/temporary", false},
        {"/home/ann/attempt", false},
        {"/home/ann/docs", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(in_temp_space(c.folder), c.temporary) << c.folder;
}

TEST(FolderNamed, MatchesWholeComponentsOnly) {
    EXPECT_TRUE(has_folder_named("/home/Cache/x", "cache"));
    EXPECT_FALSE(has_folder_named("/home/cachet", "cache"));
    EXPECT_FALSE(has_folder_named("/", "cache"));
}

} // namespace
