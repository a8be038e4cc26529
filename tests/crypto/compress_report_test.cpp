// Developer reports of the pattern index and its hash table: they find the faults they are
// there to find, their counts add up, and they never show the text the patterns came from.
#include <gtest/gtest.h>

#include <string>

#include "crypto/compress/pattern_build.h"
#include "crypto/compress/pattern_hash.h"
#include "crypto/compress/pattern_index.h"
#include "crypto/compress/pattern_report.h"
#include "foundation/diag/messages.h"
#include "tests/crypto/compress_fixture.h"
#include "tests/support/text_printers.h"

namespace {

class ReportTest : public CompressTest {
protected:
    // The base set-up runs first and its tear-down last, so test mode is switched on and off while
    // the fixture's own state is in place.
    void SetUp() override {
        CompressTest::SetUp();
        set_test_mode(true);
    }
    void TearDown() override {
        set_test_mode(false);
        CompressTest::TearDown();
    }

    // An index built from prose that carries a word the reports must never show.
    void build() {
        // The added word is not in the prose word list. Its three occurrences give the index a
        // repeated piece that later checks can look for in the reports.
        TString text = latin1_text(make_prose(6000) + " Zebulonquartz Zebulonquartz Zebulonquartz");
        ASSERT_TRUE(create_index(text));
        ASSERT_GT(pattern_indeX.Num_ele(), 10);
    }

    // With no box shown this gives an empty string, so a search for expected text fails as a plain
    // test failure instead of reading the back of an empty list.
    std::u16string last_box() { return ui_->boxes.empty() ? std::u16string() : ui_->boxes.back().text; }

    // Not slot 0: an entry number of 0 also means "not in the table".
    static int empty_primary_slot() {
        // A slot counts as empty only with neither a pattern nor a chain link, so a pattern placed
        // here by hand disturbs no existing chain.
        for (int k = 1; k < HASH_MOD; ++k)
            if (!hash_tablE[k].pattern && hash_tablE[k].next == -1)
                return k;
        return -1;
    }
};

bool holds(const std::u16string& text, const std::u16string& part) { return text.find(part) != std::u16string::npos; }

TEST_F(ReportTest, HashStatsFindsMisplacedMissingAndForeignEntries) {
    build();
    EXPECT_FALSE(hash_stats("clean", false, false));
    EXPECT_TRUE(hash_stats("asked", false, true));
    EXPECT_TRUE(holds(last_box(), u"Hash table stats @asked: ("));
    EXPECT_TRUE(holds(last_box(), u"\n  Available: "));
    EXPECT_FALSE(holds(last_box(), u"Total !="));
    EXPECT_GE(perc_chainS, 0.0);
    EXPECT_LE(perc_chainS, 100.0);

    // A pattern moved out of its own slot: missing where the lookup goes, misplaced where it lies.
    int i = 1;
    // Looks for a pattern that sits in its own primary slot with no chain behind it. Moving such a
    // pattern leaves every other entry reachable, so the report can name this one alone. The
    // assertions below confirm that the loop stopped on a match.
    while (i < pattern_indeX.Num_ele() && !(hash_tablE[hash_index(pattern_indeX[i])].pattern == &pattern_indeX[i] &&
                                            hash_tablE[hash_index(pattern_indeX[i])].next == -1))
        ++i;
    TFPattern* p = &pattern_indeX[i];
    const int home = hash_index(*p);
    ASSERT_EQ(hash_tablE[home].pattern, p) << "a pattern alone in its slot";
    ASSERT_EQ(hash_tablE[home].next, -1);
    const int away = empty_primary_slot();
    // Only the table is changed. The index still holds the pattern at i, so a lookup through its
    // hash now ends at an empty slot.
    hash_tablE[home].pattern = nullptr;
    hash_tablE[away].pattern = p;
    EXPECT_TRUE(hash_stats("moved", false, false));
    // One move must be reported from both sides: as a pattern that its lookup at home does not
    // find, and as an entry at away whose hash says home.
    TString expected_missing;
    expected_missing << u"\nk=" << away << u" first=" << home << u" i=" << i << u" ";
    TString expected_bad;
    expected_bad << u"\n@" << away << u"->" << home << u" (instead of " << away << u")";
    EXPECT_TRUE(holds(last_box(), str(expected_missing))) << to_utf8(last_box());
    EXPECT_TRUE(holds(last_box(), str(expected_bad))) << to_utf8(last_box());
    // Undone by hand so that the next fault is tested against a table that agrees with the index
    // again.
    hash_tablE[away].pattern = nullptr;
    hash_tablE[home].pattern = p;
    EXPECT_FALSE(hash_stats("put back", false, false));

    // A pattern that the index does not hold.
    TFPattern foreign(2);
    // These bytes hash to 3 + 1 + 2 * 256 = 516. The assertion below makes sure that slot is free,
    // since storing there would otherwise hide a pattern of the index.
    const unsigned char bytes[2] = {1, 2};
    foreign.Set(bytes, 2);
    const int slot = hash_index(foreign);
    ASSERT_EQ(hash_tablE[slot].pattern, nullptr);
    hash_tablE[slot].pattern = &foreign;
    EXPECT_TRUE(hash_stats("foreign", false, false));
    TString expected_extra(u"\nExtra:\n@");
    expected_extra << slot;
    EXPECT_TRUE(holds(last_box(), str(expected_extra))) << to_utf8(last_box());
    // The table holds a plain pointer to a local object, so the slot is emptied before the test
    // goes on.
    hash_tablE[slot].pattern = nullptr;

    // A length no build makes ends the check with its own report.
    TFPattern odd(0);
    hash_tablE[slot].pattern = &odd;
    TString expected_length(u"Length for hash_tablE[");
    expected_length << slot << u"] = 0";
    EXPECT_TRUE(hash_stats("length", true, false));
    EXPECT_TRUE(reported(str(expected_length)));
    hash_tablE[slot].pattern = nullptr;

    // Checks each box collected in this test, the fault reports included, not just the last one.
    for (const auto& box : ui_->boxes)
        EXPECT_FALSE(holds(box.text, u"Zebulon"));
}

TEST_F(ReportTest, ChainStatistics) {
    pattern_indeX.Clear(false);
    init_hash();
    MAX_W = 10;
    // Three 8-byte patterns on one slot (the 8th byte hashes like the 1st) and one alone.
    const unsigned char a[8] = {1, 0, 0, 0, 0, 0, 0, 2};
    const unsigned char b[8] = {2, 0, 0, 0, 0, 0, 0, 1};
    const unsigned char c[8] = {3, 0, 0, 0, 0, 0, 0, 0};
    const unsigned char d[2] = {9, 9};
    for (const unsigned char* bytes : {a, b, c})
        ASSERT_TRUE(pattern_indeX.AddHash(bytes, 8, hash_index(bytes, 8)));
    ASSERT_TRUE(pattern_indeX.AddHash(d, 2, hash_index(d, 2)));
    EXPECT_TRUE(hash_stats("chains", false, true));
    // Two primary slots are in use and one of them has a chain, hence 50 percent. That chain has
    // two overflow entries, so average and maximum are both 2; the primary entry is not counted in
    // the chain length.
    EXPECT_DOUBLE_EQ(perc_chainS, 50.0);
    EXPECT_DOUBLE_EQ(avg_chaiN, 2.0);
    EXPECT_EQ(max_chaiN, 2);
    EXPECT_TRUE(holds(last_box(), u"(4 patterns)")) << to_utf8(last_box());
    EXPECT_TRUE(holds(last_box(), u"\n  Collision space: 2\n  Available: 43688")) << to_utf8(last_box());
}

TEST_F(ReportTest, DistributionAddsUpAndShowsNoText) {
    pattern_indeX.Clear(false);
    show_dist("Empty");
    EXPECT_TRUE(holds(last_box(), u"Empty:  MAX_W="));
    EXPECT_TRUE(holds(last_box(), u"(None) => 0\nTotal # of Patterns: 0"));

    build();
    show_dist("Built");
    const std::u16string box = last_box();
    TString total(u"\nTotal # of Patterns: ");
    total << pattern_indeX.Num_ele() << u" Total Frequency: ";
    EXPECT_TRUE(holds(box, str(total))) << to_utf8(box);
    EXPECT_TRUE(holds(box, u"C-Method=A B-Method=B"));
    EXPECT_TRUE(holds(box, u"(Pass#2)"));
    EXPECT_TRUE(holds(box, u"Bytes Saved Distribution:  (using Variable size Id#) P1MAX="));
    // The row totals of the table are the number of patterns.
    int rows = 0;
    // Adds up the number after each arrow. The search resumes one character past the previous
    // match, and an arrow without digits behind it adds 0.
    for (size_t at = box.find(u" => "); at != std::u16string::npos; at = box.find(u" => ", at + 1)) {
        size_t end = at + 4;
        int v = 0;
        while (end < box.size() && box[end] >= u'0' && box[end] <= u'9')
            v = v * 10 + (box[end++] - u'0');
        rows += v;
    }
    EXPECT_EQ(rows, 2 * pattern_indeX.Num_ele()) << "each row's total, then the grand total";
    EXPECT_FALSE(holds(box, u"Zebulon"));
    // A common word of the generated prose must stay hidden as well, not just the rare one.
    EXPECT_FALSE(holds(box, u"river"));
}

TEST_F(ReportTest, EstimatedAgainstActualFrequency) {
    pattern_indeX.Clear(false);
    // freq[1] (checking pass) and freq[2] (coding pass) of five patterns.
    const int counts[][2] = {{3, 0}, {3, 1}, {3, 3}, {2, 5}, {0, 0}};
    for (const auto& c : counts) {
        auto* p = new TFPattern(2);
        p->freq[1] = c[0];
        p->freq[2] = c[1];
        // The index grows by one place first, so that Num_ele() in the next line names the new
        // last place.
        pattern_indeX.Stretch(pattern_indeX.Num_ele() + 1);
        pattern_indeX.Init(pattern_indeX.Num_ele(), p);
    }
    compare_freq();
    EXPECT_EQ(last_box(), u"Estimated & Actual Frequency:\n# Zero: 2\n# Less: 1\n# Same: 1\n# More: 1\n\nTotal: 5");
}

TEST_F(ReportTest, HashSpread) {
    test_hash(8);
    ASSERT_EQ(boxes(), 1u);
    const std::u16string box = last_box();
    EXPECT_TRUE(holds(box, u"Stats: (len=8)\nMin index: ")) << to_utf8(box);
    EXPECT_TRUE(holds(box, u"\naverage: 1\n"));
    long long all = 0;
    // The slot counts add up to the number of slots, which is why the reported average is exactly
    // 1 however uneven the spread is.
    for (int k = 0; k < HASH_MOD; ++k)
        all += hash_freQ[k];
    EXPECT_EQ(all, HASH_MOD);
    const size_t list = box.find(u" Avg: ");
    ASSERT_NE(list, std::u16string::npos);
    // The entries start at the first line break after the average. With no break there are no
    // entries, and the length limit has nothing to check.
    const size_t first_entry = box.find(u'\n', list);
    if (first_entry != std::u16string::npos) {
        EXPECT_LE(box.size() - first_entry, 99u);
    }
}

TEST(ReportNumbers, DigitsAndBlanks) {
    // Covers both sides of each change in length, a negative number of one digit and the largest
    // 32-bit int.
    const int digits[][2] = {{-7, 1}, {0, 1}, {9, 1}, {10, 2}, {99, 2}, {100, 3}, {2147483647, 10}};
    for (const auto& d : digits)
        EXPECT_EQ(num_digits(d[0]), d[1]) << d[0];
    // The expected lengths follow n + n / 3 in whole numbers: 3 gives 4 and 10 gives 13. A
    // negative count adds nothing.
    const int blanks[][2] = {{0, 0}, {1, 1}, {3, 4}, {10, 13}, {-2, 0}};
    for (const auto& b : blanks) {
        TString out;
        add_blanks(out, b[0]);
        EXPECT_EQ(out.Length(), b[1]) << b[0];
    }
}

} // namespace
