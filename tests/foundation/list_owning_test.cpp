/*
 * Checks who owns what in TListR, a list of pointers that deletes its objects. TTracked keeps the
 * ids of living objects in one static set, and a test compares that set with the list after a
 * step. A negative id marks a copy, which shows that a bad subscript handed out a scratch object
 * and not one of the list's own. Misuse reports collect in the UI double; reported() and quiet()
 * both clear them, so a check covers just the steps since the last one.
 */
#include "foundation/lists/tlistr.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "tests/foundation/list_report_helpers.h"

namespace {

// An object that knows when it is deleted, so the tests can see what the list owns.
struct TTracked {
    // A static inside the function is built on first use, so it exists before the first id goes
    // in.
    static std::set<int>& alive() {
        static std::set<int> ids;
        return ids;
    }
    // Positive for a tracked object, negative for a copy of one, 0 for a default object. The
    // destructor erases positive ids only.
    int id = 0;
    TTracked() = default;
    explicit TTracked(int i) : id(i) { alive().insert(i); }
    // Copies are not tracked: they carry the negated id of what they copy.
    TTracked(const TTracked& other) : id(-other.id) {}
    TTracked& operator=(const TTracked& other) {
        id = -other.id;
        return *this;
    }
    ~TTracked() {
        if (id > 0)
            alive().erase(id);
    }
};

// The set is shared by all tests in the process, so it is emptied before each one and must be
// empty after it. Lists local to a test body are gone by the time TearDown runs.
class OwningList : public ListReports {
protected:
    void SetUp() override { TTracked::alive().clear(); }
    void TearDown() override { EXPECT_TRUE(TTracked::alive().empty()) << "objects outlived their list"; }

    // A list holding objects 1..n.
    static void fill(TListR<TTracked>& list, int n) {
        // Init takes an index only within the bounds, so the slots must exist first.
        list.Stretch(n, 1);
        for (int i = 1; i <= n; ++i)
            list.Init(i, new TTracked(i));
    }
    // The list must have no empty slot here: reading one makes a report and puts the negated id of
    // a copy in the result.
    static std::vector<int> ids(TListR<TTracked>& list) {
        std::vector<int> out;
        for (int i = list.Lower(); i <= list.Upper(); ++i)
            out.push_back(list[i].id);
        return out;
    }
};

// Growth to n gives n + 5 + n*n/(2n + 20) in whole numbers, but the first allocation is exact. Had
// `ten` started with 17 slots, 11 would have fit and the capacity would have stayed 17.
TEST_F(OwningList, GrowthFollowsTheCapacityRule) {
    TListR<TTracked> list("r");
    ASSERT_TRUE(list.Stretch(1, 1));
    EXPECT_EQ(list.Capacity(), 1u);
    ASSERT_TRUE(list.Stretch(2, 1));
    EXPECT_EQ(list.Capacity(), 7u); // 2 + 5 + 4/24
    ASSERT_TRUE(list.Stretch(10, 1));
    EXPECT_EQ(list.Capacity(), 10u + 5 + 100 / 40);
    TListR<TTracked> ten("r");
    ten.Stretch(10, 1);
    ten.Stretch(11, 1);
    EXPECT_EQ(ten.Capacity(), 18u); // 11 + 5 + 121/42
    EXPECT_TRUE(quiet());
}

TEST_F(OwningList, ShrinkDeletesAndRegrowGivesEmptySlots) {
    TListR<TTracked> list("r");
    fill(list, 5);
    ASSERT_TRUE(list.Stretch(3, 1));
    EXPECT_EQ(TTracked::alive(), (std::set<int>{1, 2, 3}));
    ASSERT_TRUE(list.Stretch(5, 1));
    // Regrowing is silent by itself; it is the read of the emptied slot 4 that reports.
    EXPECT_TRUE(quiet());
    EXPECT_EQ(list[4].id, -1); // a copy of object 1
    EXPECT_TRUE(reported(u"Array subscript to null pointer: r[4]"));
    EXPECT_EQ(TTracked::alive(), (std::set<int>{1, 2, 3}));
}

TEST_F(OwningList, RemoveDeletesAndClosesTheGap) {
    TListR<TTracked> list("r");
    fill(list, 4);
    // -1 means the last element. Its object is deleted, so there is nothing to return but null.
    EXPECT_EQ(list.Remove(-1), nullptr);
    EXPECT_EQ(ids(list), (std::vector<int>{1, 2, 3}));
    list.Remove(1);
    EXPECT_EQ(ids(list), (std::vector<int>{2, 3}));
    list.Remove(0);
    EXPECT_TRUE(reported(u"Array subscript out of range: r[0]"));
    EXPECT_EQ(TTracked::alive(), (std::set<int>{2, 3}));
    // The slot left behind at the old end is empty when it comes back.
    list.Stretch(3, 1);
    list[3];
    EXPECT_TRUE(reported(u"Array subscript to null pointer: r[3]"));
}

TEST_F(OwningList, RemoveByPointer) {
    TListR<TTracked> list("r");
    fill(list, 3);
    // Lives on the stack, so the list must not delete it. The failed search gives index -1, which
    // shows up in the report.
    TTracked stranger(9);
    list.Remove(&stranger);
    EXPECT_TRUE(reported(u"Invalid move index: r[-1]"));
    EXPECT_EQ(list.Num_ele(), 3);
    list.Remove(&list[2]);
    EXPECT_EQ(ids(list), (std::vector<int>{1, 3}));
    EXPECT_EQ(TTracked::alive(), (std::set<int>{1, 3, 9}));
    // A null pointer closes the first empty slot.
    list.ToDelete(1);
    // ToDelete frees the object but keeps its slot, so the count is still 2.
    EXPECT_EQ(list.Num_ele(), 2);
    list.Remove(static_cast<TTracked*>(nullptr));
    EXPECT_EQ(ids(list), (std::vector<int>{3}));
    EXPECT_TRUE(quiet());
}

TEST_F(OwningList, InitTakesOwnershipOnlyWithinTheBounds) {
    TListR<TTracked> list("r");
    fill(list, 3);
    auto* outsider = new TTracked(4);
    // A refused Init leaves the object with the caller. It changes hands only when slot 2 takes
    // it, and object 2 is deleted at that moment.
    list.Init(4, outsider);
    EXPECT_TRUE(reported(u"Init() index > Upper: r[4]"));
    list.Init(0, outsider);
    EXPECT_TRUE(reported(u"Init() index < Lower: r[0]"));
    EXPECT_EQ(TTracked::alive().count(4), 1u);
    list.Init(2, outsider);
    EXPECT_EQ(TTracked::alive(), (std::set<int>{1, 3, 4}));
    // Deleting the old object without comparing pointers would leave slot 2 dangling.
    list.Init(2, outsider); // the same object again stays
    EXPECT_EQ(list[2].id, 4);
    // Null is reported and still takes effect: object 3 is deleted and its slot is left empty.
    list.Init(3, nullptr);
    EXPECT_TRUE(reported(u"Init(null) r[3]"));
    EXPECT_EQ(TTracked::alive(), (std::set<int>{1, 4}));
}

TEST_F(OwningList, FallbacksNeverHandOutTheListsObjects) {
    TListR<TTracked> list("r");
    fill(list, 3);
    EXPECT_EQ(list[0].id, -1);
    EXPECT_TRUE(reported(u"Array Subscript < Lower: r[0]"));
    EXPECT_EQ(list[7].id, -3);
    EXPECT_TRUE(reported(u"Array subscript > Upper (3): r[7]"));
    list[7].id = 50;
    forget();
    EXPECT_EQ(ids(list), (std::vector<int>{1, 2, 3}));
}

TEST_F(OwningList, ReadingAnEmptyListLeavesOneEmptySlot) {
    TListR<TTracked> list("r");
    // The id 0 belongs to a default object. The slot that appears is number 1, not the 3 asked
    // for.
    EXPECT_EQ(list[3].id, 0);
    EXPECT_TRUE(reported(u"Subscript into Empty Array: r[3]"));
    EXPECT_EQ(list.Num_ele(), 1);
    list.Init(1, new TTracked(1));
    EXPECT_EQ(list[1].id, 1);
    EXPECT_TRUE(quiet());
}

// Last(k) reads index Upper + 1 - k, so of three elements Last(3) is the first. The fallbacks
// cross over: 0 gives a copy of the first object, 4 a copy of the last.
TEST_F(OwningList, LastCountsFromTheEnd) {
    TListR<TTracked> list("r");
    fill(list, 3);
    EXPECT_EQ(list.Last(1).id, 3);
    EXPECT_EQ(list.Last(3).id, 1);
    EXPECT_TRUE(quiet());
    EXPECT_EQ(list.Last(0).id, -1);
    EXPECT_TRUE(reported(u"Last() beyond beginning: r[0]"));
    EXPECT_EQ(list.Last(4).id, -3);
    EXPECT_TRUE(reported(u"Last() beyond end: r[4]"));
    list.ToDelete(2);
    EXPECT_EQ(list.Last(2).id, -1);
    EXPECT_TRUE(reported(u"While calling Last()\n   found uninitialized element: r[1]"));

    TListR<TTracked> empty("e");
    EXPECT_EQ(empty.Last(1).id, 0);
    EXPECT_TRUE(reported(u"Last() into empty array: e[1]"));
    EXPECT_EQ(empty.Num_ele(), 1);
}

TEST_F(OwningList, SwapExchangesPointersOnly) {
    TListR<TTracked> list("r");
    fill(list, 3);
    // Comparing addresses shows that the object itself did not move or get copied.
    TTracked* first = &list[1];
    list.Swap(1, 3);
    EXPECT_EQ(&list[3], first);
    EXPECT_EQ(ids(list), (std::vector<int>{3, 2, 1}));
    list.Swap(1, 4);
    EXPECT_TRUE(reported(u"Invalid swap index: r[4]"));
}

TEST_F(OwningList, InvalidStretchAndThePointerCap) {
    TListR<TTracked> list("r");
    fill(list, 2);
    // Upper may go down to lower - 1, which is an empty list; here 0 is below 3 - 1 = 2.
    EXPECT_FALSE(list.Stretch(0, 3));
    EXPECT_TRUE(reported(u"Invalid stretch: r[0]"));
    EXPECT_EQ(list.Num_ele(), 2);

    TListR<TTracked> big("big");
    // A request above the cap is cut down to it and succeeds silently. Once the list is full,
    // further growth fails, and only the first refusal is reported.
    ASSERT_TRUE(big.Stretch(1600000, 1));
    EXPECT_EQ(big.Num_ele(), 1500000);
    EXPECT_FALSE(big.Stretch(1500001, 1));
    EXPECT_TRUE(reported(u"List is already >= max:  big[1500000]"));
    EXPECT_FALSE(big.Stretch(1500002, 1));
    EXPECT_TRUE(quiet());
}

// The inner block ends the list's life before the last check, with slot 3 empty, so the destructor
// also has to cope with a null pointer.
TEST_F(OwningList, DestructorDeletesEveryObject) {
    {
        TListR<TTracked> list("r");
        fill(list, 6);
        list.ToDelete(3);
        EXPECT_EQ(TTracked::alive().size(), 5u);
    }
    EXPECT_TRUE(TTracked::alive().empty());
}

} // namespace
