// The profile and the history of actions.

#include <unistd.h>

#include <vector>

#include "crypto/keys/stored_keys.h"
#include "foundation/dates/date_time.h"
#include "tests/app/app_fixture.h"

namespace {

// Checks the profile and the history of actions by writing them through the program's own
// functions and reading the files back independently. Profile tests follow one record through
// open, save and close, and look at it through a second file object. History tests start from a
// file with a single key pair entry, add or rewrite entries, and compare the stored keys both as
// they lie in the file and after deciphering. The global master password decides what enciphered
// keys open with, so it has to be set before a history is written.
struct TEntry {
    int32_t date = 0;
    std::u16string action, path, key;
};

// Reads the whole file into a list in file order. Variables are linked to column names first, and
// each Read then fills them for the next record. A file that cannot be opened gives an empty list,
// so tests assert the size before they index into it.
std::vector<TEntry> read_history(const std::u16string& file) {
    TPhysicalFile f;
    std::vector<TEntry> entries;
    if (!f.Open(file.c_str(), 'I', nullptr))
        return entries;
    TLong date = 0;
    TString action, where, key;
    f.LinkVar(date, "DATE", NO_SCREEN_FIELD);
    f.LinkVar(action, "ACTION", NO_SCREEN_FIELD, nullptr, nullptr);
    f.LinkVar(where, "PATH", NO_SCREEN_FIELD, nullptr, nullptr);
    f.LinkVar(key, "KEY", NO_SCREEN_FIELD, nullptr, nullptr);
    // The linked variables are overwritten by the next Read, so their texts are copied into an
    // entry in each round.
    while (f.Read(NEXT_REC))
        entries.push_back({date, str(action), str(where), str(key)});
    f.Close();
    return entries;
}

// Returns the plain key, or the marker "<refused>" when decrypt_key fails. The marker matches none
// of the test keys, so a failure shows up in a comparison as a readable text. The deciphering
// works in place, on a local copy of the stored text.
std::u16string deciphered(const std::u16string& stored, const char16_t* password) {
    TString text(stored.c_str());
    TString key(password);
    if (!decrypt_key(text, key, true))
        return u"<refused>";
    return str(text);
}

const char16_t* const MASTER = u"Master-pw-2026";

// Gives each test a new history holding one entry, action KA with path and key "Ntru". Expected
// sizes therefore count one more than the entries a test adds.
class HistoryTest : public AppRecordsTest {
protected:
    void SetUp() override {
        AppRecordsTest::SetUp();
        // Set before the record is written, so that the history and every later entry are made
        // under the same password.
        master_pW = MASTER;
        TString p = tpath("History.phf");
        ASSERT_TRUE(write_history_record(p));
    }
    bool add(const char* action, const char16_t* where, const char16_t* key) {
        TString p(where);
        TString k(key);
        return add_history(action, p, k);
    }
    // Reads the history in the test's own folder even after a test has made a subfolder current,
    // which the parent folder test relies on.
    std::vector<TEntry> history() { return read_history(wpath("History.phf")); }
};

} // namespace

TEST_F(AppRecordsTest, TheProfileIsOpenedOnceReadAndSaved) {
    // No profile exists yet, so the first read must fail and say so.
    EXPECT_FALSE(read_profile());
    auto shown = texts();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), u"Cannot open profile");

    TString p = tpath("Profile.phf");
    ASSERT_TRUE(write_profile_record(p));
    ASSERT_TRUE(read_profile());
    EXPECT_TRUE(quiet());
    EXPECT_TRUE(profile_namE.IsEmpty());
    // Reading an open profile again is no failure: the call returns true and only reports that the
    // file is open already.
    EXPECT_TRUE(read_profile());
    EXPECT_TRUE(reported(u"Profile is already open"));

    profile_namE = u"Ann Lee";
    profile_porT = 465;
    ASSERT_TRUE(save_profile());
    // After the close there is no open record to write to, so saving has to fail with a report
    // instead of reopening the file.
    close_profile();
    EXPECT_FALSE(save_profile());
    EXPECT_TRUE(reported(u"Profile is closed"));
    ASSERT_TRUE(read_profile());
    EXPECT_EQ(str(profile_namE), u"Ann Lee");
    EXPECT_EQ(profile_porT, 465);
    EXPECT_EQ(profilE.FileMode(), 'U');
    // Still one record: saving rewrites the profile's record and does not append a second.
    EXPECT_EQ(profilE.NumRecs("test"), 1);
}

// The program may be ended at any time after the settings dialog's Save (killed, the session
// ended): what was saved must already be in the file, not in the open file's buffer.
TEST_F(AppRecordsTest, ASavedProfileIsInTheFileWhileTheProfileStaysOpen) {
    TString p = tpath("Profile.phf");
    ASSERT_TRUE(write_profile_record(p));
    ASSERT_TRUE(read_profile());
    profile_namE = u"Ann Lee";
    ASSERT_TRUE(save_profile());
    // A second file object reads the file while the first still has it open, so it can see the new
    // name only if save_profile has already passed it on. Calling close_profile before this would
    // hide a missing flush.
    TPhysicalFile other;
    ASSERT_TRUE(other.Open(wpath("Profile.phf").c_str(), 'I', nullptr));
    TString name;
    ASSERT_TRUE(other.LinkVar(name, "NAME", NO_SCREEN_FIELD, nullptr, nullptr));
    ASSERT_TRUE(other.Read(NEXT_REC));
    other.Close();
    EXPECT_EQ(str(name), u"Ann Lee");
    close_profile();
}

TEST_F(HistoryTest, EachEntryKeepsItsKeyEncipheredOrInTheClearByItsAction) {
    struct Case {
        const char* action;
        const char16_t* path;
        const char16_t* key;
        bool enciphered;
    };
    // Whether a key is enciphered depends on the action: here fA and KA keep theirs in the clear,
    // and the other four do not.
    const Case cases[] = {
        {"TS", u"", u"Secret-key-1", true},
        {"fA", u"/home/ann/a.txt", u"Bob-2.bkey", false},
        {"fS", u"/home/ann/b.txt", u"Secret-key-2", true},
        {"FC", u"/home/ann/docs", u"Creation-key-3", true},
        {"KA", u"Ntru", u"Ntru", false},
        {"KS", u"Ann-Lee-", u"Pair-key-4", true},
    };
    const int32_t today = TDateNTime().GetYmd();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        // The mark is set anew for each case, so that finding it gone afterwards proves that this
        // addition cleared it.
        set_archive_mark("History.phf");
        ASSERT_TRUE(add(c.action, c.path, c.key));
        EXPECT_TRUE(quiet());
        EXPECT_FALSE(archive_mark("History.phf"));
        const TEntry last = history().back();
        EXPECT_EQ(last.action, widen(c.action));
        EXPECT_EQ(last.path, std::u16string(c.path));
        EXPECT_EQ(last.date, today);
        if (c.enciphered) {
            // Two checks are needed: the stored text must differ from the key, and the master
            // password must bring the key back.
            EXPECT_NE(last.key, std::u16string(c.key));
            EXPECT_EQ(deciphered(last.key, MASTER), std::u16string(c.key));
        } else {
            EXPECT_EQ(last.key, std::u16string(c.key));
        }
    }
    // Seven entries: the one from the set-up and six added, so no addition replaced an earlier
    // one.
    EXPECT_EQ(history().size(), 1 + std::size(cases));
}

TEST_F(HistoryTest, TheKeyPairEntryOfANewHistoryCarriesTheDayItWasWritten) {
    // An entry without a day would be taken for a damaged one by every later conversion.
    const auto entries = history();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].action, u"KA");
    EXPECT_EQ(entries[0].key, u"Ntru");
    EXPECT_EQ(entries[0].date, TDateNTime().GetYmd());
}

TEST_F(HistoryTest, ATextEntryComesWithoutAPathAndEveryOtherWithOne) {
    // The two ways to break the rule: a TS entry with a path and an fS entry without one. The
    // report names an empty path as "empty".
    const std::vector<std::tuple<const char*, const char16_t*, std::u16string>> cases = {
        {"TS", u"/home/ann/a.txt", u"Bad parameters in add_history()\n   (action=TS and path=/home/ann/a.txt)"},
        {"fS", u"", u"Bad parameters in add_history()\n   (action=fS and path=empty)"},
    };
    for (const auto& [action, where, report] : cases) {
        EXPECT_FALSE(add(action, where, u"Secret-key-1"));
        EXPECT_TRUE(reported(report));
    }
    // The refused entries left nothing behind; only the set-up's entry is there.
    EXPECT_EQ(history().size(), 1u);
}

TEST_F(HistoryTest, AFreshSamplePairEntryStartsTheParentFoldersHistoryAgain) {
    std::filesystem::create_directory(path("inst"));
    // The copy is made before the next entry is added, so the subfolder's history has one entry
    // and the parent's has two.
    std::filesystem::copy_file(path("History.phf"), path("inst/History.phf"));
    ASSERT_TRUE(add("fA", u"/home/ann/a.txt", u"Bob-2.bkey"));
    ASSERT_EQ(history().size(), 2u);
    std::filesystem::current_path(path("inst"));
    set_archive_mark("History.phf");

    // Called with the subfolder current, yet it is the parent's history that shrinks from two
    // entries to the new one. The subfolder's copy must not grow.
    ASSERT_TRUE(add("KR", u"Ntru", u"Ntru"));
    EXPECT_TRUE(quiet());
    const auto parent = history();
    ASSERT_EQ(parent.size(), 1u);
    EXPECT_EQ(parent[0].action, u"KR");
    EXPECT_EQ(parent[0].key, u"Ntru");
    EXPECT_FALSE(archive_mark("History.phf"));
    EXPECT_EQ(read_history(wpath("inst/History.phf")).size(), 1u);
}

TEST_F(HistoryTest, InitHistoryGivesTheSampleEntryTheUsersKeyName) {
    set_archive_mark("History.phf");
    TString base(u"Ann-Lee-");
    ASSERT_TRUE(init_history(base));
    EXPECT_TRUE(quiet());
    EXPECT_FALSE(archive_mark("History.phf"));
    const auto entries = history();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].path, u"Ann-Lee-");
    // The key is still "Ntru", but once the path names the user it is stored enciphered and no
    // longer in the clear.
    EXPECT_NE(entries[0].key, u"Ntru");
    EXPECT_EQ(deciphered(entries[0].key, MASTER), u"Ntru");

    // Once it names the user, the entry is no longer the sample pair's.
    TString other(u"Bob-");
    // A second call succeeds but changes nothing, because the path is already "Ann-Lee-" and not
    // the sample's.
    ASSERT_TRUE(init_history(other));
    EXPECT_EQ(history()[0].path, u"Ann-Lee-");
}

TEST_F(HistoryTest, UpdateHistoryMovesEveryEncipheredKeyToTheNewPassword) {
    ASSERT_TRUE(add("TS", u"", u"Secret-key-1"));
    ASSERT_TRUE(add("fA", u"/home/ann/a.txt", u"Bob-2.bkey"));
    ASSERT_TRUE(add("FC", u"/home/ann/docs", u"Creation-key-3"));
    ASSERT_TRUE(add("KS", u"Ann-Lee-", u"Pair-key-4"));
    const auto before = history();
    const char16_t* const renewed = u"New-master-pw-9";
    TString previous(MASTER);
    // The new password must be in the global before the call; update_history gets only the old one
    // as its argument, to open the stored keys.
    master_pW = renewed;
    set_archive_mark("History.phf");

    ASSERT_TRUE(update_history(previous));
    EXPECT_TRUE(quiet());
    EXPECT_FALSE(archive_mark("History.phf"));
    const auto after = history();
    ASSERT_EQ(after.size(), before.size());
    // The plain keys in file order, led by the entry from the set-up. The index must match the
    // order of the additions above.
    const std::u16string plain[] = {u"Ntru", u"Secret-key-1", u"Bob-2.bkey", u"Creation-key-3", u"Pair-key-4"};
    for (size_t i = 0; i < after.size(); ++i) {
        SCOPED_TRACE(to_utf8(after[i].action));
        TString where(after[i].path.c_str());
        // The program's own rule decides by action and path which keys are enciphered. Keys in the
        // clear, here those of KA and fA, must come through unchanged.
        if (!history_key_enciphered(to_utf8(after[i].action).c_str(), where)) {
            EXPECT_EQ(after[i].key, before[i].key);
            EXPECT_EQ(after[i].key, plain[i]);
            continue;
        }
        EXPECT_EQ(deciphered(after[i].key, renewed), plain[i]);
        // The old password must no longer give the key, whether deciphering is refused or yields
        // some other text.
        EXPECT_NE(deciphered(after[i].key, MASTER), plain[i]);
    }
}
