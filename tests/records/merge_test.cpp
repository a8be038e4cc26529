// Merging keyed record files: prefix indexes, the next free key, the key map and the merge.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "records/merge/key_map.h"
#include "records/merge/record_merge.h"
#include "records/physical_file.h"
#include "tests/records/records_fixture.h"

namespace {

// A scripted user interface that also keeps what the progress window was given.
class TProgressUi : public TUiDouble {
public:
    struct TShown {
        std::u16string text;
        int ms;
        bool stay;
    };
    std::vector<TShown> progress;
    void progress_msg(const char16_t* text, int ms, bool stay) override { progress.push_back({text, ms, stay}); }
    int progress_min_visible() override { return 70; }
};

// Only pointers are kept, so the strings must outlive every use of the record. The default city
// lets a two-value initializer serve files without CITY.
struct TPerson {
    const char* key;
    const char* name;
    const char* city = "";
};

int index_of(const char* prefix) { return key_index(TString(prefix)); }

// Sets the global table that holds the highest number used for each prefix. Indexes start at 1 and
// reach 27 * 27 * 27 = 19683 for ZZZ, as each of three positions is one of 26 letters or something
// else.
void fill_table(int value) {
    num_parT.Stretch(NUM_KEY_PREFIXES, 1);
    for (int i = 1; i <= NUM_KEY_PREFIXES; ++i)
        num_parT[i] = value;
}

} // namespace

class MergeTest : public RecordTest {
protected:
    // The raw pointer is taken before ownership moves to the interface service, since double_ui
    // can no longer be relied on afterwards. The number table is global and would otherwise carry
    // counts over from the test before.
    void SetUp() override {
        RecordTest::SetUp();
        auto double_ui = std::make_unique<TProgressUi>();
        ui2_ = double_ui.get();
        (void)set_ui_service(std::move(double_ui));
        fill_table(0);
    }

    // A people file: KEY, NAME and, when asked, CITY.
    void make_people(const std::string& file, const std::vector<TPerson>& people, bool with_city = false) {
        TRecord layout;
        layout.Setup(with_city ? 3 : 2, 0, 3);
        // Six cells hold the three prefix letters and a number right-aligned in three more, as in
        // SMI 12.
        layout.AddField("KEY", 'A', 0, 6);
        layout.AddField("NAME", 'A', 0, 20);
        if (with_city)
            layout.AddField("CITY", 'A', 0, 10);
        TString key, name, city;
        TPhysicalFile out;
        TString path_name(wpath(file).c_str());
        ASSERT_TRUE(out.Create(layout, 1, path_name, nullptr));
        out.LinkVar(key, "KEY", NO_SCREEN_FIELD, nullptr, nullptr);
        out.LinkVar(name, "NAME", NO_SCREEN_FIELD, nullptr, nullptr);
        if (with_city)
            out.LinkVar(city, "CITY", NO_SCREEN_FIELD, nullptr, nullptr);
        for (const TPerson& p : people) {
            key = p.key;
            name = p.name;
            city = p.city;
            ASSERT_TRUE(out.Write());
        }
        out.Close();
    }

    // "key|name" of every live record, in order.
    std::vector<std::string> people_of(const std::string& file) {
        std::vector<std::string> out;
        TString key, name;
        TPhysicalFile in;
        if (!in.Open(wpath(file).c_str(), 'I'))
            return out;
        in.LinkVar(key, "KEY", NO_SCREEN_FIELD, nullptr, nullptr);
        in.LinkVar(name, "NAME", NO_SCREEN_FIELD, nullptr, nullptr);
        // Reading starts in front of record 1, so that the first NEXT_REC delivers record 1 and
        // not record 2.
        in.SetBefore(1);
        while (in.Read(NEXT_REC))
            out.push_back(to_utf8(str(key)) + "|" + to_utf8(str(name)));
        return out;
    }

    // Hands over the messages and empties the store, so each call sees only what was shown since
    // the last one.
    std::vector<std::u16string> box_texts() {
        std::vector<std::u16string> t;
        for (const auto& b : ui2_->boxes)
            t.push_back(b.text);
        ui2_->boxes.clear();
        return t;
    }

    static std::vector<std::string> entries(TKeyInfo& keys) {
        std::vector<std::string> out;
        for (int i = 1; i <= keys.SourceKey.Num_ele(); ++i)
            out.push_back(to_utf8(str(keys.SourceKey[i])) + ">" + to_utf8(str(keys.DestKey[i])) + "#" +
                          std::to_string(static_cast<int>(keys.DestRecordNum[i])));
        return out;
    }

    TProgressUi* ui2_ = nullptr;
};

// --- prefixes

TEST_F(MergeTest, KeyIndexCountsLettersOfEitherCaseAndNothingElse) {
    // The index is 1 + first + 27 * second + 729 * third, with A to Z as 1 to 26 and anything
    // else, or a missing position, as 0. SMI gives 1 + 19 + 351 + 6561 = 6932. Characters after
    // the third play no part, so all SMI keys share one counter.
    const struct {
        const char* key;
        int index;
    } cases[] = {
        {"   ", 1},
        {"A  ", 2},
        {" A ", 28},
        {"  A", 730},
        {"ZZZ", 19683},
        {"zzz", 19683},
        {"SMI  7", 1 + 19 + 27 * 13 + 729 * 9},
        {"smi", 1 + 19 + 27 * 13 + 729 * 9},
        {"", 1},
        {"A", 2},
        {"1-@", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(key_index(TString(c.key)), c.index) << c.key;
}

// The third letter steps first and Z turns into A with a carry to the left, so SMZ becomes SNA. A
// blank simply moves to the next character code, !, and a short key is padded first. When the
// first letter overflows the result is false although the key has already wrapped to AAA; the
// number behind the prefix stays as it is.
TEST_F(MergeTest, IncNameStepsThePrefixLikeAnOdometer) {
    const struct {
        const char* before;
        const char* after;
        bool result;
    } cases[] = {
        {"SMI  7", "SMJ  7", true}, {"SMZ", "SNA", true}, {"AZZ", "BAA", true},  {"ZZZ", "AAA", false},
        {"SM ", "SM!", true},       {"smz", "sna", true}, {"zzz", "aaa", false}, {"S", "S !", true},
    };
    for (const auto& c : cases) {
        TString key(c.before);
        EXPECT_EQ(inc_name(key), c.result) << c.before;
        EXPECT_EQ(str(key), str(TString(c.after))) << c.before;
    }
}

// --- the next free key

TEST_F(MergeTest, TheNextFreeKeyFollowsTheHighestNumberOfItsPrefix) {
    // The cases share the table, so their order counts: SMI starts at 6 and hands out 7, 8 and
    // then 9. The third case writes smi in lower case yet draws on the same counter, and its own
    // 999 is ignored.
    num_parT[index_of("SMI")] = 6;
    num_parT[index_of("JON")] = 98;
    const struct {
        const char* key;
        const char* next;
    } cases[] = {
        {"SMI  4", "SMI  7"}, {"SMI  4", "SMI  8"}, {"smi999", "smi  9"}, {"JON  1", "JON 99"},
        {"JON  1", "JON100"}, {"ADA", "ADA  1"},    {"Jo", "Jo   1"},
    };
    for (const auto& c : cases) {
        TString key(c.key);
        EXPECT_TRUE(find_unused_key(key)) << c.key;
        EXPECT_EQ(str(key), str(TString(c.next))) << c.key;
    }
    EXPECT_EQ(num_parT[index_of("SMI")], 9);
    EXPECT_EQ(num_parT[index_of("JON")], 100);
    EXPECT_TRUE(box_texts().empty());
}

TEST_F(MergeTest, AFullPrefixCarriesOnWithTheNextOne) {
    // At 998 one number is left. The second call finds SMI at 999, steps the prefix and continues
    // from the counter of SMJ, 3 + 1 = 4, rather than from 1.
    num_parT[index_of("SMI")] = 998;
    num_parT[index_of("SMJ")] = 3;
    num_parT[index_of("SMZ")] = 999;
    TString key(u"SMI  1");
    ASSERT_TRUE(find_unused_key(key));
    EXPECT_EQ(str(key), u"SMI999");
    ASSERT_TRUE(find_unused_key(key));
    EXPECT_EQ(str(key), u"SMJ  4");

    key = u"SMZ 10";
    ASSERT_TRUE(find_unused_key(key));
    EXPECT_EQ(str(key), u"SNA  1");
    EXPECT_TRUE(box_texts().empty());
}

TEST_F(MergeTest, NoKeyLeftAfterZZZIsAProblem) {
    // Both prefixes are full, so the search steps from ZZY to ZZZ and then has no prefix to go to:
    // it reports once and returns false.
    num_parT[index_of("ZZY")] = 999;
    num_parT[index_of("ZZZ")] = 999;
    TString key(u"ZZY  5");
    EXPECT_FALSE(find_unused_key(key));
    const auto boxes = box_texts();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(u"Too many similar names in find_unused_key()"), std::u16string::npos);
}

TEST_F(MergeTest, InitKeysReadsTheHighestNumberOfEveryPrefix) {
    make_people("People.phf", {{"SMI  3", "Smith Ann"},
                               {"SMI 12", "Smith Bob"},
                               {"JON  1", "Jones Cy"},
                               {"smi  7", "smith dee"},
                               {"ADA999", "Adams Eve"}});
    // The stale 55 shows that init_keys clears the table itself: XYZ is in no record and must come
    // out as 0.
    fill_table(55);
    TString key;
    TPhysicalFile file;
    ASSERT_TRUE(file.Open(wpath("People.phf").c_str(), 'I'));
    file.LinkVar(key, "KEY", NO_SCREEN_FIELD, nullptr, nullptr);
    // The variable is linked to KEY before this call, because init_keys sees the key of each
    // record through it. SMI and smi share one counter, so 3, 12 and 7 leave 12.
    init_keys(key, file);
    EXPECT_EQ(num_parT.Num_ele(), NUM_KEY_PREFIXES);
    EXPECT_EQ(num_parT[index_of("SMI")], 12);
    EXPECT_EQ(num_parT[index_of("JON")], 1);
    EXPECT_EQ(num_parT[index_of("ADA")], 999);
    EXPECT_EQ(num_parT[index_of("XYZ")], 0);

    // The scan of the file finds the same keys, letter case counting in the prefix.
    key = u"SMI  1";
    ASSERT_TRUE(find_unused_key_old(key, file));
    EXPECT_EQ(str(key), u"SMI 13");
    key = u"smi  1";
    ASSERT_TRUE(find_unused_key_old(key, file));
    EXPECT_EQ(str(key), u"smi  8");
    key = u"ADA  1";
    ASSERT_TRUE(find_unused_key_old(key, file));
    EXPECT_EQ(str(key), u"ADB  1");
    EXPECT_TRUE(box_texts().empty());
}

TEST_F(MergeTest, TheKeyMapListsTheChangedKeys) {
    // The second pair maps a key to itself and is left out of both lists. A new TKeyInfo has
    // renumber on, which adds the words for the people file to the heading.
    TKeyInfo keys("KEY", "REC#");
    TString a(u"SMI  2"), b(u"SMI  3"), c(u"JON  1");
    keys.Add(a, b, 4);
    keys.Add(c, c, 3);
    keys.Show();
    keys.renumber = false;
    keys.Show();
    const auto boxes = box_texts();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], u"Keys for people file: SMI  2=>SMI  3 R#4");
    EXPECT_EQ(boxes[1], u"Keys: SMI  2=>SMI  3 R#4");
}

// --- the merge

TEST_F(MergeTest, MergeAddsWhatIsMissingWithFreshKeysAndMapsEveryMovedRecord) {
    make_people("Dest.phf", {{"SMI  1", "Smith Ann"}, {"SMI  2", "Smith Bob"}, {"JON  1", "Jones Cy"}});
    make_people("Src.phf", {{"JON  1", "Jones Cy"},
                            {"SMI  2", "Smith Bob"},
                            {"SMI  2", "Smythe Dan"},
                            {"SMI  9", "Smith Eve"},
                            {"SMI  5", "Smith Ann"}});
    TKeyInfo keys("KEY", "REC#");
    // Records are matched by NAME, not by KEY, so the two source records with SMI  2 go different
    // ways: Smith Bob is found, Smythe Dan is added. The result counts only the added records.
    EXPECT_EQ(copy_new_data(wpath("Dest.phf").c_str(), wpath("Src.phf").c_str(), keys, "NAME"), 2);
    EXPECT_TRUE(box_texts().empty());

    // Found records stay where they are; a new record takes the next number of its prefix,
    // even when its own key ("SMI  9") is free in the destination.
    EXPECT_EQ(people_of("Dest.phf"),
              (std::vector<std::string>{"SMI  1|Smith Ann", "SMI  2|Smith Bob", "JON  1|Jones Cy", "SMI  3|Smythe Dan",
                                        "SMI  4|Smith Eve"}));
    // An entry is made when the key or the record number changes. Jones Cy keeps JON  1 but moves
    // from record 1 to 3, so it is listed; Smith Bob is record 2 with the same key in both files,
    // so it is not.
    EXPECT_EQ(entries(keys),
              (std::vector<std::string>{"JON  1>JON  1#3", "SMI  2>SMI  3#4", "SMI  9>SMI  4#5", "SMI  5>SMI  1#1"}));
    ASSERT_FALSE(ui2_->progress.empty());
    EXPECT_EQ(ui2_->progress[0].text, u"Adding from record# 1 to: " + wpath("Dest.phf"));
    EXPECT_EQ(ui2_->progress[0].ms, 70);
    EXPECT_TRUE(ui2_->progress[0].stay);
    // The source file itself is only read.
    EXPECT_EQ(people_of("Src.phf").size(), 5u);
}

TEST_F(MergeTest, AReferringFileKeepsItsKeysAndShowsProgressEveryThousandRecords) {
    std::vector<std::string> names;
    std::vector<TPerson> people;
    for (int i = 1; i <= 2001; ++i)
        names.push_back("Person " + std::to_string(i));
    // The pointers are taken only after names is complete, since a growing vector moves its
    // strings and would leave earlier c_str() results dangling.
    for (const auto& n : names)
        people.push_back({"SMI  1", n.c_str()});
    make_people("Src.phf", people);
    make_people("Dest.phf", {{"SMI  1", "Person 7"}});
    TKeyInfo keys("KEY", "REC#");
    // With renumber off the added records keep their source keys, duplicates included, and nothing
    // enters the map. Person 7 is already in the destination, so 2001 source records give 2000
    // additions.
    keys.renumber = false;
    EXPECT_EQ(copy_new_data(wpath("Dest.phf").c_str(), wpath("Src.phf").c_str(), keys, "NAME"), 2000);
    EXPECT_TRUE(box_texts().empty());
    EXPECT_EQ(keys.SourceKey.Num_ele(), 0);
    const auto merged = people_of("Dest.phf");
    ASSERT_EQ(merged.size(), 2001u);
    EXPECT_EQ(merged[1], "SMI  1|Person 1");
    EXPECT_EQ(merged[2000], "SMI  1|Person 2001");
    ASSERT_EQ(ui2_->progress.size(), 3u);
    EXPECT_EQ(ui2_->progress[1].text, u"Adding from record# 1000 to: " + wpath("Dest.phf"));
    EXPECT_EQ(ui2_->progress[2].text, u"Adding from record# 2000 to: " + wpath("Dest.phf"));
}

TEST_F(MergeTest, AFieldTheSourceLacksStartsBlankInAnAddedRecord) {
    make_people("Dest.phf", {{"SMI  1", "Smith Ann", "Oslo"}}, true);
    make_people("Src.phf", {{"SMI  1", "Smith Ann"}, {"SMI  2", "Smythe Dan"}});
    TKeyInfo keys("KEY", "REC#");
    EXPECT_EQ(copy_new_data(wpath("Dest.phf").c_str(), wpath("Src.phf").c_str(), keys, "NAME"), 1);
    TString city;
    TPhysicalFile in;
    ASSERT_TRUE(in.Open(wpath("Dest.phf").c_str(), 'I'));
    in.LinkVar(city, "CITY", NO_SCREEN_FIELD, nullptr, nullptr);
    ASSERT_TRUE(in.Read(1));
    EXPECT_EQ(str(city), u"Oslo");
    ASSERT_TRUE(in.Read(2));
    // Record 2 must not inherit Oslo from the record that was there first.
    EXPECT_EQ(str(city), u"");
    EXPECT_EQ(people_of("Dest.phf"), (std::vector<std::string>{"SMI  1|Smith Ann", "SMI  2|Smythe Dan"}));
}

TEST_F(MergeTest, MergeStopsWhenNoKeyIsLeft) {
    make_people("Dest.phf", {{"ZZZ999", "Zed"}});
    make_people("Src.phf", {{"ZZZ  5", "Zora"}, {"ABC  1", "Abe"}});
    TKeyInfo keys("KEY", "REC#");
    // ZZZ999 leaves no number and no later prefix. The merge gives up at Zora, so Abe is not added
    // either, although ABC has free numbers.
    EXPECT_EQ(copy_new_data(wpath("Dest.phf").c_str(), wpath("Src.phf").c_str(), keys, "NAME"), -1);
    const auto boxes = box_texts();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(u"Too many similar names"), std::u16string::npos);
    EXPECT_EQ(people_of("Dest.phf"), (std::vector<std::string>{"ZZZ999|Zed"}));
}

TEST_F(MergeTest, ALookupErrorStopsTheMergeAndIsNotCountedAsSuccess) {
    make_people("Dest.phf", {{"SMI  1", "Smith Ann", "Oslo"}}, true);
    make_people("Src.phf", {{"SMI  2", "Smith Bob"}});
    TKeyInfo keys("KEY", "REC#");
    // The look-up fields include CITY, which the source lacks. The first box names the field and
    // the second carries the answer F of the look-up, and the merge returns -1 instead of a count.
    EXPECT_EQ(copy_new_data(wpath("Dest.phf").c_str(), wpath("Src.phf").c_str(), keys, "NAME,CITY"), -1);
    const auto boxes = box_texts();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[0].find(u"CITY"), std::u16string::npos);
    EXPECT_EQ(boxes[1], u"Error when looking for record#1\n   in file: " + wpath("Src.phf") + u" (result=F)");
    EXPECT_EQ(people_of("Dest.phf").size(), 1u);
}

TEST_F(MergeTest, FilesThatAreNotRecordFilesOrCannotBeOpenedGiveMinusOne) {
    make_people("Dest.phf", {{"SMI  1", "Smith Ann"}});
    write_bytes(path("Src.txt"), {1, 2, 3});
    TKeyInfo keys("KEY", "REC#");
    EXPECT_EQ(copy_new_data(wpath("Dest.phf").c_str(), wpath("Src.txt").c_str(), keys, "NAME"), -1);
    // Reading the boxes also clears them, so the check after the missing file cannot be satisfied
    // by this first report.
    auto boxes = box_texts();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(u"is not a physical file"), std::u16string::npos);

    EXPECT_EQ(copy_new_data(wpath("Dest.phf").c_str(), wpath("Missing.phf").c_str(), keys, "NAME"), -1);
    EXPECT_FALSE(box_texts().empty());
    EXPECT_EQ(people_of("Dest.phf").size(), 1u);
}
