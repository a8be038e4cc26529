/*
 * Pins down the behaviour of TListN, the list that stores elements by value, in its dense and
 * sparse forms. Most tests build a list with fill(), apply a few operations and compare items()
 * with the expected vector. Misuse does not throw: the call falls back or refuses and makes a
 * report, which reported() or quiet() checks and clears, so the order of those checks matters. The
 * last part runs one common sequence over several element types.
 */
#include "foundation/lists/tlist.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/foundation/list_report_helpers.h"

namespace {

using ValueList = ListReports;

// Stays within Lower and Upper, so it makes no reports and never triggers the empty-list read that
// would add an element.
std::vector<int> items(TListN<int>& list) {
    std::vector<int> out;
    for (int i = list.Lower(); i <= list.Upper(); ++i)
        out.push_back(list[i]);
    return out;
}

// Sets the bounds to 1..n before writing, because Init on a dense list does not grow it.
void fill(TListN<int>& list, const std::vector<int>& values) {
    list.Stretch(static_cast<int>(values.size()), 1);
    for (size_t k = 0; k < values.size(); ++k)
        list.Init(static_cast<int>(k) + 1, values[k]);
}

// The first allocation is exact, later ones add room. At 20 and 21 the forms n + 5 + n/4 and n +
// n/2 agree, giving 30 and 31; at 2 only the first gives 7.
TEST_F(ValueList, GrowthFollowsTheCapacityRule) {
    TListN<int> list("x");
    EXPECT_EQ(list.Num_ele(), 0);
    EXPECT_EQ(list.Capacity(), 0u);
    list.Add(1);
    EXPECT_EQ(list.Capacity(), 1u);
    list.Add(2);
    EXPECT_EQ(list.Capacity(), 7u); // 2 + 5 + 2/4
    list.Stretch(20, 1);
    EXPECT_EQ(list.Capacity(), 20u + 20u / 2);
    TListN<int> twenty("x", 20);
    twenty.Stretch(21, 1);
    EXPECT_EQ(twenty.Capacity(), 31u);
    EXPECT_TRUE(quiet());
}

TEST_F(ValueList, ShrinkAndRegrowWithinCapacityKeepsOldSlots) {
    TListN<int> list("x");
    fill(list, {1, 2, 3, 4});
    // Shrinking moves the upper bound and leaves the values in storage, so 3 and 4 return on
    // regrowth. Code that regrows a list must not expect cleared slots.
    ASSERT_TRUE(list.Stretch(2, 1));
    EXPECT_EQ(items(list), (std::vector<int>{1, 2}));
    ASSERT_TRUE(list.Stretch(4, 1));
    EXPECT_EQ(items(list), (std::vector<int>{1, 2, 3, 4}));
    // A different lower bound renumbers the slots.
    ASSERT_TRUE(list.Stretch(3, 0));
    EXPECT_EQ(list[0], 1);
    EXPECT_EQ(list[3], 4);
}

TEST_F(ValueList, InvalidStretchChangesNothing) {
    TListN<int> list("x");
    fill(list, {7, 8, 9});
    // The arguments are upper, then lower. Upper must be at least lower - 1: 4 is below 5 and is
    // refused, while 5 with lower 6 is a valid empty list.
    EXPECT_FALSE(list.Stretch(4, 6));
    EXPECT_TRUE(reported(u"Invalid stretch: x[4]"));
    EXPECT_EQ(items(list), (std::vector<int>{7, 8, 9}));
    EXPECT_TRUE(list.Stretch(5, 6));
    EXPECT_EQ(list.Num_ele(), 0);
    EXPECT_TRUE(quiet());
}

TEST_F(ValueList, OutOfRangeReadsFallBackWithoutTouchingTheList) {
    TListN<int> list("x");
    fill(list, {10, 20, 30});
    EXPECT_EQ(list[0], 10);
    EXPECT_TRUE(reported(u"Array subscript < Lower: x[0]"));
    EXPECT_EQ(list[9], 30);
    EXPECT_TRUE(reported(u"Array subscript > Upper (3): x[9]"));
    // A write through a fallback lands nowhere.
    list[9] = 99;
    list[-4] = 98;
    // Two reports are waiting, and reported() accepts exactly one, so they are dropped.
    forget();
    EXPECT_EQ(items(list), (std::vector<int>{10, 20, 30}));
}

TEST_F(ValueList, ReadingAnEmptyListMakesOneElement) {
    TListN<int> list("x");
    // The new element is number 1 with the default value, whatever index was read. The later write
    // to list[1] therefore reaches real storage.
    EXPECT_EQ(list[5], 0);
    EXPECT_TRUE(reported(u"Subscript into empty array: x[5]"));
    EXPECT_EQ(list.Num_ele(), 1);
    list[1] = 4;
    EXPECT_EQ(list[1], 4);
    EXPECT_TRUE(quiet());
}

TEST_F(ValueList, WrapFlagFoldsHighIndicesIntoTheCapacity) {
    TListN<int> list("x", 4);
    for (int i = 1; i <= 4; ++i)
        list.Init(i, i * 10);
    // With four slots, the index drops by 4 until it fits: 5 becomes 1, and 11 becomes 3. Without
    // the flag both reads would be reported.
    list.Set_wrap(true);
    EXPECT_EQ(list[5], 10);
    EXPECT_EQ(list[11], 30);
    EXPECT_TRUE(quiet());
}

TEST_F(ValueList, RemoveTakesOutAndReportsBadIndices) {
    TListN<int> list("x");
    fill(list, {1, 2, 3});
    // -1 takes the last element. Remove hands back the value, or the default when the index is
    // bad.
    EXPECT_EQ(list.Remove(-1), 3);
    EXPECT_EQ(items(list), (std::vector<int>{1, 2}));
    EXPECT_EQ(list.Remove(7), 0);
    EXPECT_TRUE(reported(u"Remove subscript out of range: x[7]"));
    EXPECT_EQ(list.Remove(1), 1);
    EXPECT_EQ(items(list), (std::vector<int>{2}));

    int out = -1;
    // Move writes to its first argument and closes the gap. The text given is the start of the
    // report for a bad index; a null text keeps the failure silent. The target is untouched in
    // both cases.
    EXPECT_FALSE(list.Move(out, 5, "Bad move:"));
    EXPECT_TRUE(reported(u"Bad move: x[5]"));
    EXPECT_FALSE(list.Move(out, 5, nullptr));
    EXPECT_EQ(out, -1);
    EXPECT_TRUE(quiet());
}

TEST_F(ValueList, MoveIntoOneOfItsOwnElements) {
    TListN<int> list("x");
    fill(list, {1, 2, 3});
    // The target is a reference into the same list. Value 3 lands in slot 1, then slot 3 is
    // closed, leaving 3, 2.
    EXPECT_TRUE(list.Move(list[1], 3, INVALID_MOVE));
    EXPECT_EQ(items(list), (std::vector<int>{3, 2}));
}

// Insert grows the list by one first and checks the index against the new bounds. With three
// elements, 9 is cut to 4; with four, index 5 is valid. An index below Lower becomes 1. The value
// is inserted even when the index was reported.
TEST_F(ValueList, InsertClampsToTheGrownBounds) {
    TListN<int> list("x");
    fill(list, {1, 2, 3});
    EXPECT_TRUE(list.Insert(9, 9));
    EXPECT_TRUE(reported(u"Inserting @ index > Upper: x[9]"));
    EXPECT_EQ(items(list), (std::vector<int>{1, 2, 3, 9}));
    EXPECT_TRUE(list.Insert(8, 5)); // one past the end: an append
    EXPECT_TRUE(quiet());
    EXPECT_TRUE(list.Insert(0, -2));
    EXPECT_TRUE(reported(u"Inserting @ index < Lower: x[-2]"));
    EXPECT_TRUE(list.Insert(5, 2));
    EXPECT_EQ(items(list), (std::vector<int>{0, 5, 1, 2, 3, 9, 8}));
}

TEST_F(ValueList, AddOfOwnElementSurvivesTheGrowth) {
    TListN<int> list("x");
    list.Add(42);
    // Each argument refers to storage that Add may replace while growing; reading it too late
    // would copy from freed memory.
    for (int k = 0; k < 40; ++k)
        list.Add(list[1]);
    EXPECT_EQ(list.Num_ele(), 41);
    EXPECT_EQ(list.Last(), 42);
}

TEST_F(ValueList, SortOrders) {
    struct Case {
        int order;
        std::vector<int> in;
        std::vector<int> out;
    };
    // Orders 1 and -1 sort up and down. Order 0 sorts within each sign: a slot that held a
    // negative number still holds one, and both groups run by rising size. So -1, 5, -3, 2 becomes
    // -1, 2, -3, 5. Order 2 leaves the list alone.
    const Case cases[] = {
        {1, {5, -1, 3, 0, 3}, {-1, 0, 3, 3, 5}},
        {-1, {5, -1, 3, 0, 3}, {5, 3, 3, 0, -1}},
        {0, {-1, 5, -3, 2}, {-1, 2, -3, 5}},
        {0, {0, -7, -2, 4, 1, -9}, {0, -2, -7, 1, 4, -9}},
        {2, {3, 1, 2}, {3, 1, 2}},
    };
    for (const Case& c : cases) {
        TListN<int> list("x");
        fill(list, c.in);
        list.Sort(c.order, 0);
        EXPECT_EQ(items(list), c.out) << "order " << c.order;
    }
    TListN<int> part("x");
    fill(part, {4, 3, 2, 1});
    // The second argument limits the sort to the first three elements; the 1 at the end stays
    // although it is the smallest.
    part.Sort(1, 3);
    EXPECT_EQ(items(part), (std::vector<int>{2, 3, 4, 1}));
}

// A value that compares by its key only, to see which of two equal keys ends where.
struct TTagged {
    int key = 0;
    char tag = ' ';
    bool operator<(const TTagged& b) const { return key < b.key; }
};
// Order 0 asks for the sign of an element, so the type needs this overload. The leading ::
// matters: inside this namespace the plain name would find only this function, which takes no int.
int sign(const TTagged& t) { return ::sign(t.key); }

// Slots 1 and 3 trade places, which carries 'a' past its equal 'b' and gives c, b, a. A stable
// sort would give c, a, b, so callers can't rely on the order of equal keys.
TEST_F(ValueList, SortIsAnExchangeSortNotAStableOne) {
    TListN<TTagged> list("x", 3);
    list.Init(1, {2, 'a'});
    list.Init(2, {2, 'b'});
    list.Init(3, {1, 'c'});
    list.Sort(1, 0);
    EXPECT_EQ(list[1].tag, 'c');
    EXPECT_EQ(list[2].tag, 'b');
    EXPECT_EQ(list[3].tag, 'a');
}

TEST_F(ValueList, LastCountsFromTheEnd) {
    TListN<int> list("x");
    fill(list, {1, 2, 3});
    EXPECT_EQ(list.Last(1), 3);
    EXPECT_EQ(list.Last(3), 1);
    EXPECT_TRUE(quiet());
    // 0 falls back to the first value and 5 to the last, both as copies: the write through Last(5)
    // further down changes no element.
    EXPECT_EQ(list.Last(0), 1);
    EXPECT_TRUE(reported(u"Last() beyond beginning: x[0]"));
    EXPECT_EQ(list.Last(5), 3);
    EXPECT_TRUE(reported(u"Last() beyond end: x[5]"));
    list.Last(5) = 77;
    forget();
    EXPECT_EQ(items(list), (std::vector<int>{1, 2, 3}));

    TListN<int> empty("e");
    EXPECT_EQ(empty.Last(1), 0);
    EXPECT_TRUE(reported(u"Last() into empty array: e[1]"));
    EXPECT_EQ(empty.Num_ele(), 1);
}

TEST_F(ValueList, SwapAndInListReportAndSearch) {
    TListN<int> list("x");
    fill(list, {4, 5, 6, 5});
    list.Swap(1, 3);
    EXPECT_EQ(items(list), (std::vector<int>{6, 5, 4, 5}));
    // Only the index that is out of range appears in the report, whichever argument it was.
    list.Swap(0, 2);
    EXPECT_TRUE(reported(u"Invalid swap index: x[0]"));
    list.Swap(2, 8);
    EXPECT_TRUE(reported(u"Invalid swap index: x[8]"));
    EXPECT_EQ(list.In_list(5), 2);
    // The second argument is where the search starts, so the 5 at index 2 is passed over.
    EXPECT_EQ(list.In_list(5, 3), 4);
    EXPECT_EQ(list.In_list(7), 0);
}

TEST_F(ValueList, AssignmentCopiesBoundsAndElementsNotTheName) {
    TListN<int> src("src");
    fill(src, {1, 2, 3, 4, 5});
    TListN<int> dst("dst");
    dst.Add(9);
    dst = src;
    EXPECT_EQ(items(dst), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(dst.Capacity(), src.Capacity());
    EXPECT_STREQ(dst.Name(), "dst");
    // Self-assignment must not release the elements it is about to read.
    dst = dst;
    EXPECT_EQ(dst.Num_ele(), 5);

    TListN<int> sparse("sp", 5, 1, u'S');
    // A sparse source with nothing stored is refused as uninitialized. After one Init it is
    // refused for its type instead. Both reports name the target, and its five elements survive.
    dst = sparse;
    EXPECT_TRUE(reported(u"Assigning from an uninitialized array dst[0]"));
    sparse.Init(2, 4);
    dst = sparse;
    EXPECT_TRUE(reported(u"Assigning different array types dst[0]"));
    EXPECT_EQ(dst.Num_ele(), 5);
}

TEST_F(ValueList, ConstructorReportsNamesAndReversedBounds) {
    TListN<int> unnamed("", 4);
    EXPECT_TRUE(reported(u"No name for array of size: 4"));
    TListN<int> nameless("");
    EXPECT_TRUE(reported(u"No name for array"));
    // Upper comes before lower here, so 1 and 5 arrive reversed: 1 is below 5 - 1. The constructor
    // reports it and swaps them.
    TListN<int> reversed("r", 1, 5);
    EXPECT_TRUE(reported(u"upper<lower-1 in r() constructor/nWill assume they are reversed!"));
    EXPECT_EQ(reversed.Lower(), 1);
    EXPECT_EQ(reversed.Upper(), 5);
    // A list with an empty name is reported as "EOT" from its first misuse on.
    unnamed[9];
    EXPECT_TRUE(reported(u"Array subscript > Upper (4): EOT[9]"));
    EXPECT_STREQ(unnamed.Name(), "EOT");
}

TEST_F(ValueList, UnnamedListsMakeNoDebugReport) {
    TListN<int> list(nullptr, 2);
    // Whatever the constructor reported about the null name is not the point here; only the bad
    // subscript below counts.
    forget();
    list[7];
    EXPECT_TRUE(quiet());
}

TEST_F(ValueList, BoolListStopsAtTheCap) {
    TListN<bool> flags("flags");
    // The request is cut to the cap without a report, and the capacity gets no spare room beyond
    // it. After that the first refused growth is reported and later ones fail quietly, whether
    // through Add, Insert or Stretch.
    ASSERT_TRUE(flags.Stretch(12000005, 1));
    EXPECT_TRUE(quiet());
    EXPECT_EQ(flags.Num_ele(), 12000000);
    EXPECT_EQ(flags.Capacity(), 12000000u);
    EXPECT_FALSE(flags[12000000]);
    EXPECT_FALSE(flags.Add(true));
    EXPECT_TRUE(reported(u"List is already >= max:  flags[12000000]"));
    EXPECT_FALSE(flags.Insert(true, 1));
    EXPECT_FALSE(flags.Stretch(12000001, 1));
    EXPECT_TRUE(quiet());
}

// The cap is 12,000,000 divided by the element size: 3,000,000 for a 4-byte int, 1,500,000 for an
// 8-byte double. Stretch cuts a larger request down, but the constructor refuses a size that
// reaches the cap and leaves the list empty.
TEST_F(ValueList, CapsFollowTheElementSize) {
    TListN<int> ints("ints");
    ASSERT_TRUE(ints.Stretch(3000001, 1));
    EXPECT_EQ(ints.Num_ele(), 3000000);
    TListN<double> at_cap("d", 1500000);
    EXPECT_TRUE(reported(u"List is already >= max:  d[1500000]"));
    EXPECT_EQ(at_cap.Num_ele(), 0);
    EXPECT_EQ(at_cap.Capacity(), 0u);
    TListN<double> below("d", 1499999);
    EXPECT_TRUE(quiet());
    EXPECT_EQ(below.Num_ele(), 1499999);
}

TEST_F(ValueList, SparseListStoresOnlyWhatDiffersFromTheDefault) {
    TListN<int> list("sp", 10, 1, u'S');
    // Until something is stored, any read is reported. After the first Init, an index without an
    // entry quietly reads as the default.
    EXPECT_EQ(list[3], 0);
    EXPECT_TRUE(reported(u"Subscript into uninitialized array: sp[3]"));
    list.Init(5, 50);
    EXPECT_EQ(list[4], 0);
    EXPECT_EQ(list[5], 50);
    list.Init(6, 0); // the default: nothing stored
    EXPECT_EQ(list.In_list(50), 5);
    // Entries from index 3 on are renumbered, so 50 moves from 5 to 6, and Remove(3) later brings
    // it back to 5.
    EXPECT_TRUE(list.Insert(30, 3));
    EXPECT_EQ(list.Num_ele(), 11);
    EXPECT_EQ(list[3], 30);
    EXPECT_EQ(list[5], 0);
    EXPECT_EQ(list[6], 50);
    EXPECT_TRUE(quiet());
    // A write to an index without an entry must not change every other absent index.
    list[8] = 7;
    EXPECT_EQ(list[9], 0);
    EXPECT_EQ(list[8], 0);

    EXPECT_EQ(list.Remove(3), 30);
    EXPECT_EQ(list[5], 50);
    list.Swap(1, 5);
    EXPECT_EQ(list[1], 50);
    EXPECT_EQ(list[5], 0);
    // Unlike a dense list, which falls back to its first element, this one gives the default: slot
    // 1 holds 50 by now.
    EXPECT_EQ(list[0], 0);
    EXPECT_TRUE(reported(u"Array subscript < Lower: sp[0]"));
    EXPECT_TRUE(list.Stretch(0, 1));
    EXPECT_EQ(list.In_list(50), 0);
}

TEST_F(ValueList, DestroyLeavesAUsableEmptyList) {
    TListN<int> list("x");
    fill(list, {1, 2});
    // The old values must not come back either: the list after Add holds just the 3.
    list.Destroy();
    EXPECT_EQ(list.Num_ele(), 0);
    EXPECT_TRUE(list.Add(3));
    EXPECT_EQ(items(list), (std::vector<int>{3}));
}

TEST_F(ValueList, InitOutsideADenseListWritesNothing) {
    TListN<int> list("x");
    fill(list, {1, 2});
    list.Init(3, 9);
    EXPECT_TRUE(reported(u"Init() index > Upper: x[3]"));
    list.Init(0, 9);
    EXPECT_TRUE(reported(u"Init() index < Lower: x[0]"));
    EXPECT_EQ(items(list), (std::vector<int>{1, 2}));
}

TEST_F(ValueList, NumTrueAndRemovePtr) {
    TListN<bool> flags("flags", 5);
    flags.Init(1, true);
    flags.Init(3, true);
    flags.Init(5, true);
    // 0 counts the whole list; 4 stops after index 4 and so leaves out the flag at 5.
    EXPECT_EQ(num_true(flags, 0), 3);
    EXPECT_EQ(num_true(flags, 4), 2);

    TListN<int> starts("starts");
    fill(starts, {0, 4, 9, 15});
    // Removing an entry shifts the later ones down. With 0 they drop by the gap, so 9 and 15
    // become 4 and 10. With 2 in the next call, 4 and 10 drop by 2 each, to 2 and 8. An empty list
    // is ignored without a report.
    remove_ptr(starts, 2, 0); // the gap after entry 2 is 5
    EXPECT_EQ(items(starts), (std::vector<int>{0, 4, 10}));
    remove_ptr(starts, 1, 2);
    EXPECT_EQ(items(starts), (std::vector<int>{2, 8}));
    remove_ptr(starts, 3, 0);
    EXPECT_TRUE(reported(u"remove_ptr subscript out of range: starts[3]"));
    TListN<int> none("none");
    remove_ptr(none, 1, 0);
    EXPECT_TRUE(quiet());
}

} // namespace

namespace {

// The element types the system keeps in value lists, each through the members it uses.
template <class T> void round_trip(T a, T b) {
    TListN<T> list("typed", 2);
    list.Init(1, a);
    list.Init(2, b);
    // The list was built with two slots, so this forces growth and both values must survive it.
    // The third slot is never read, as its content is not part of the check.
    ASSERT_TRUE(list.Stretch(3, 1));
    EXPECT_TRUE(list[1] == a);
    T out{};
    // Move takes out the first value and b slides into slot 1, where Remove finds it. The one
    // element left is the third slot.
    EXPECT_TRUE(list.Move(out, 1, INVALID_MOVE));
    EXPECT_TRUE(out == a);
    EXPECT_TRUE(list.Remove(1) == b);
    EXPECT_EQ(list.Num_ele(), 1);
    TListN<T> copy("copy");
    copy = list;
    EXPECT_EQ(copy.Num_ele(), 1);
}

// The values are chosen to expose narrowing: five billion does not fit in 32 bits, and 1e300 does
// not fit in a float. The text pointers are compared by address, not by content.
TEST_F(ValueList, SystemElementTypes) {
    round_trip<bool>(true, false);
    round_trip<char>('a', 'b');
    round_trip<short>(-3, 4);
    round_trip<int32_t>(-70000, 80000);
    round_trip<long long>(-5000000000LL, 6000000000LL);
    round_trip<float>(1.5f, -2.5f);
    round_trip<double>(1e300, -1e-300);
    round_trip<const char16_t*>(u"a", u"b");
    EXPECT_TRUE(quiet());
}

} // namespace
