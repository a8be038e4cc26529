/*
 * Plays successive program starts and checks which verse each shows and what the settings keep in
 * between. A simulated start closes the settings file, reads it again and calls choose_verse, so
 * progress has to come through the file. VERSE_order[1] holds the cursor, where 0 asks for a new
 * order, and the entry for cursor k sits in slot k + 1.
 */
#include "tests/app/app_fixture.h"

#include <memory>
#include <set>
#include <vector>

#include "app/main/verses.h"
#include "app/startup/main_hooks.h"
#include "forms/strings/message_table_load.h"
#include "records/program/settings_vars.h"

namespace {

// Every start of the program reads the settings, loads the verses and picks the verse of
// the run; the order it walks through is kept in the settings record between starts.
class TVersesTest : public AppRecordsTest {
protected:
    void SetUp() override {
        AppRecordsTest::SetUp();
        (void)set_program_hooks(std::make_unique<TMainProgramHooks>());
        make_perm();
        load_verses();
    }
    int start() {
        zelvane_perM.file.Close();
        EXPECT_TRUE(read_perm());
        int verse = 0;
        choose_verse(verse);
        return verse;
    }
};

TEST_F(TVersesTest, TheVersesComeInPairsUpToTheEndMark) {
    ASSERT_GT(NUM_VERSES, 1);
    EXPECT_LE(NUM_VERSES, MAX_VERSES);
    // Text and reference take one string each, so 3 verses would give an upper index of 6.
    EXPECT_EQ(biblE.Upper(), 2 * NUM_VERSES);
    for (int k = 1; k <= NUM_VERSES; ++k) {
        EXPECT_FALSE(verse_text(k).IsEmpty()) << k;
        EXPECT_FALSE(verse_reference(k).IsEmpty()) << k;
        EXPECT_FALSE(verse_reference(k).Contains(u"(")) << "the translation is added when painted";
    }
    EXPECT_TRUE(verse_text(NUM_VERSES + 1).IsEmpty());
}

TEST_F(TVersesTest, AnOrderShowsEveryVerseButItsLastOnceThenVerseOneThenANewOrder) {
    std::vector<int> shown;
    for (int i = 0; i < NUM_VERSES; ++i)
        shown.push_back(start());
    // The last start is left out because its verse 1 may already be among the others: with 4
    // verses, 4 starts give 3 distinct verses and then 1.
    const std::set<int> distinct(shown.begin(), shown.end() - 1);
    EXPECT_EQ(distinct.size(), static_cast<size_t>(NUM_VERSES - 1));
    for (int v : distinct) {
        EXPECT_GE(v, 1);
        EXPECT_LE(v, NUM_VERSES);
    }
    // The start that would show the order's last entry shows verse 1 and asks for a new order.
    EXPECT_EQ(shown.back(), 1);
    zelvane_perM.file.Close();
    ASSERT_TRUE(read_perm());
    EXPECT_EQ(VERSE_order[1], 0);
    const int next = start();
    // One start both makes the new order and shows its first entry, so the cursor already stands
    // at 2 while the verse shown is in slot 2.
    EXPECT_EQ(VERSE_order[1], 2);
    EXPECT_EQ(next, VERSE_order[2]);
}

TEST_F(TVersesTest, KeepingTheCursorLeavesTheSettingsUnmarkedForBackup) {
    set_archive_mark("Zelvane.phf");
    (void)start();
    EXPECT_FALSE(archive_mark("Zelvane.phf"));
    EXPECT_TRUE(quiet());
}

TEST_F(TVersesTest, ACorruptCursorOrEntryShowsVerseOneAndStartsAfresh) {
    struct TCase {
        const char* what;
        int cursor;
        int entry; // put at the cursor's place
    };
    for (const TCase& c :
         {TCase{"cursor past the order", 99, 3}, TCase{"entry 0", 1, 0}, TCase{"entry past the verses", 1, 99}}) {
        SCOPED_TRACE(c.what);
        (void)start(); // a valid order
        VERSE_order[1] = c.cursor;
        if (c.cursor >= 1 && c.cursor <= NUM_VERSES)
            VERSE_order[c.cursor + 1] = c.entry;
        int verse = 0;
        // Called directly, since start() would read the settings again and replace the values just
        // damaged.
        next_verse(verse);
        EXPECT_EQ(verse, 1);
        EXPECT_EQ(VERSE_order[1], 0);
    }
}

TEST_F(TVersesTest, MoreThanFiftyVersesGiveMessage300AndVerseOne) {
    load_string_table();
    // Raised after SetUp has loaded the verses, so only the count is out of range.
    NUM_VERSES = MAX_VERSES + 1;
    zelvane_perM.file.Close();
    ASSERT_TRUE(read_perm());
    const int cursor = VERSE_order[1];
    int verse = 0;
    choose_verse(verse);
    EXPECT_EQ(verse, 1);
    EXPECT_EQ(VERSE_order[1], cursor);
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_NE(ui_->boxes[0].text.find(u"Too many Bible verses"), std::u16string::npos) << to_utf8(ui_->boxes[0].text);
}

} // namespace
