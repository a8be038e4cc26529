// The record key hash index: home slots, probing, building from a file and look-ups.

#include <string>

#include "records/hash/hash_index.h"
#include "tests/records/settings_fixture.h"

namespace {

// Both arrays are globals that InsertHash and FindHash work on, so the index is sized here before
// the first insert. Slots run from 1 to n, and a record number of 0 is also what FindHash returns
// for a key that is not there.
void empty_table(int n) {
    field_hasH.Stretch(n, 1);
    record_numbeR.Stretch(n, 1);
    for (int i = 1; i <= n; ++i) {
        field_hasH[i] = u"";
        record_numbeR[i] = 0;
    }
}

} // namespace

class HashIndexTest : public SettingsTest {
protected:
    // Records with KEY "K1".."Kn" and NUM 1..n (and an optional OTHER field).
    void make_keyed(const std::string& file, int n, bool with_other = false) {
        TRecord layout;
        layout.Setup(with_other ? 3 : 2, 0, 3);
        layout.AddField("KEY", 'A', 0, 10);
        layout.AddField("NUM", 'N', 0, 0x30);
        if (with_other)
            layout.AddField("OTHER", 'A', 0, 4);
        TPhysicalFile out;
        TString name(widen(file).c_str());
        // A fatal assertion leaves only this helper, not the calling test, which then runs on
        // without a complete file.
        ASSERT_TRUE(out.Create(layout, 1, name, nullptr));
        TString key;
        int num = 0;
        out.LinkVar(key, "KEY", NO_SCREEN_FIELD, nullptr, nullptr);
        out.LinkVar(num, "NUM", NO_SCREEN_FIELD);
        for (int k = 1; k <= n; ++k) {
            // Starting again from the bare letter matters because << appends; without it the
            // second key would be K12.
            key = u"K";
            key << k;
            num = k;
            ASSERT_TRUE(out.Write());
        }
        out.Close();
    }
    TPhysicalFile file_;
};

TEST_F(HashIndexTest, CaseBlanksAndDashesShareAHomeSlotButAreDifferentKeys) {
    empty_table(21);
    // The hash skips blanks and dashes and folds case, so the second and third insert collide with
    // the first and move on to other slots. The look-up must therefore compare the whole key, not
    // just the slot.
    TString a(u"Smith-John"), b(u"SMITH JOHN"), c(u"smithjohn");
    EXPECT_EQ(hash(a), hash(b));
    EXPECT_EQ(hash(a), hash(c));
    file_.InsertHash(a, 1);
    file_.InsertHash(b, 2);
    file_.InsertHash(c, 3);
    EXPECT_EQ(file_.FindHash(a), 1);
    EXPECT_EQ(file_.FindHash(b), 2);
    EXPECT_EQ(file_.FindHash(c), 3);
    TString never(u"Smith-Jon");
    EXPECT_EQ(file_.FindHash(never), 0);
}

TEST_F(HashIndexTest, TheHomeSlotFollowsTheDoublingSum) {
    empty_table(7);
    // "AB": h = 2 * ('A' - 32) + ('B' - 32) = 66 + 34 = 100; 100 mod 7 = 2, slot 3.
    EXPECT_EQ(hash(TString(u"AB")), 3);
    EXPECT_EQ(hash(TString(u"a b")), 3);
}

TEST_F(HashIndexTest, ProbingWrapsFromTheLastSlotToTheFirst) {
    empty_table(7);
    std::vector<TString> sevens;
    // With 7 slots K2 gives 2 * 43 + 18 = 104, and 104 mod 7 = 6 is slot 7. The limit of 1000
    // keeps a changed hash from looping forever.
    for (int k = 0; sevens.size() < 3 && k < 1000; ++k) {
        TString key(u"K");
        key << k;
        if (hash(key) == 7)
            sevens.push_back(key);
    }
    ASSERT_EQ(sevens.size(), 3u);
    for (int k = 0; k < 3; ++k)
        file_.InsertHash(sevens[static_cast<size_t>(k)], 10 + k);
    EXPECT_EQ(record_numbeR[7], 10);
    EXPECT_EQ(record_numbeR[1], 11);
    EXPECT_EQ(record_numbeR[2], 12);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(file_.FindHash(sevens[static_cast<size_t>(k)]), 10 + k);
}

TEST_F(HashIndexTest, ReadHashIndexesOnlyTheFirstMRecords) {
    make_keyed(path("ten.phf"), 10);
    ASSERT_TRUE(file_.Open(wpath("ten.phf").c_str(), 'I'));
    // The indexed key joins the named fields with a dash, so record 3 is found as K3-3. Records 5
    // to 10 exist in the file but must give 0.
    ASSERT_TRUE(file_.ReadHash(4, "KEY,NUM"));
    EXPECT_EQ(field_hasH.Num_ele(), 9);
    for (int k = 1; k <= 10; ++k) {
        TString key(u"K");
        key << k << u'-' << k;
        EXPECT_EQ(file_.FindHash(key), k <= 4 ? k : 0) << k;
    }
    EXPECT_TRUE(quiet());
}

TEST_F(HashIndexTest, HasRecordFindsReadsOrReportsTheMissingKeyField) {
    make_keyed(path("dest.phf"), 5);
    make_keyed(path("src.phf"), 7, true);
    ASSERT_TRUE(file_.Open(wpath("dest.phf").c_str(), 'I'));
    TString dest_key;
    file_.LinkVar(dest_key, "KEY", NO_SCREEN_FIELD, nullptr, nullptr);
    ASSERT_TRUE(file_.ReadHash(5, "KEY"));
    TPhysicalFile src(wpath("src.phf").c_str(), 'I');
    ASSERT_TRUE(src.Read(3));
    // The key comes from the current record of src; a hit also reads the matching record of file_,
    // which fills the linked dest_key.
    EXPECT_EQ(file_.HasRecord(src, "KEY"), 'Y');
    EXPECT_EQ(file_.CurrRecNum(), 3);
    EXPECT_EQ(str(dest_key), u"K3");
    ASSERT_TRUE(src.Read(6));
    EXPECT_EQ(file_.HasRecord(src, "KEY"), 'N');
    EXPECT_TRUE(quiet());
    // The roles are swapped here: src has OTHER but file_, which supplies the key, does not, so
    // the answer is F and the report names dest.phf.
    EXPECT_EQ(src.HasRecord(file_, "OTHER"), 'F');
    EXPECT_TRUE(reported(u"Field: OTHER is not in the file:\n" + wpath("dest.phf")));
}
