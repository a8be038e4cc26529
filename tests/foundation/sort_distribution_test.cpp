#include "foundation/sort/distribution_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/foundation/list_report_helpers.h"

namespace {

// An object with a key and an identity, ordered by key alone.
struct TKeyed {
    int key = 0;
    int id = 0;
    TKeyed() = default;
    TKeyed(int k, int i) : key(k), id(i) {}
    int Value() const { return key; }
    bool operator<(const TKeyed& b) const { return key < b.key; }
};

// A deterministic generator for the key sets (the tests must not depend on the run).
class TKeyGen {
public:
    explicit TKeyGen(uint64_t seed) : state_(seed * 2862933555777941757ULL + 3037000493ULL) {}
    uint32_t next() {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<uint32_t>(state_ >> 32);
    }
    int below(int n) { return static_cast<int>(next() % static_cast<uint32_t>(n)); }

private:
    uint64_t state_;
};

class DistributionSort : public ListReports {
protected:
    void SetUp() override { prepare_sort(37500); }
    void TearDown() override { delete_sort(); }

    static void fill(TListR<TKeyed>& list, const std::vector<int>& keys) {
        list.Stretch(static_cast<int>(keys.size()), 1);
        for (size_t k = 0; k < keys.size(); ++k)
            list.Init(static_cast<int>(k) + 1, new TKeyed(keys[k], static_cast<int>(k) + 1));
    }
    static std::vector<int> keys(TListR<TKeyed>& list) {
        std::vector<int> out;
        for (int i = 1; i <= list.Upper(); ++i)
            out.push_back(list[i].key);
        return out;
    }
    static std::set<const TKeyed*> objects(TListR<TKeyed>& list) {
        std::set<const TKeyed*> out;
        for (int i = 1; i <= list.Upper(); ++i)
            out.insert(&list[i]);
        return out;
    }
    static const TListSetting* remembered(const char* name) {
        for (int i = 1; i <= list_infO.Upper(); ++i)
            if (list_infO[i].name == name)
                return &list_infO[i];
        return nullptr;
    }

    // Sorts the keys under `name` and checks that the list holds its own objects in order.
    bool sort_and_check(const char* name, const std::vector<int>& in) {
        TListR<TKeyed> list(name);
        fill(list, in);
        const auto before = objects(list);
        const bool result = sort(list, 1);
        std::vector<int> expected = in;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(keys(list), expected) << name;
        EXPECT_EQ(objects(list), before) << name << ": objects were copied or lost";
        return result;
    }
};

TEST_F(DistributionSort, Helpers) {
    EXPECT_EQ(MAX_CLASSES, 775);
    prepare_sort(0);
    EXPECT_EQ(MAX_CLASSES, 25);
    prepare_sort(37500);
    EXPECT_EQ(perc_adjust(11), 40);
    EXPECT_EQ(perc_adjust(50), 64);
    EXPECT_EQ(perc_adjust(100), 95);
    EXPECT_EQ(move_value(100, 200, 40), 140);
    EXPECT_EQ(move_value(1000, 0, 110), -100);
    // The difference and the product wrap around in 32 bits.
    EXPECT_EQ(move_value(-2000000000, 2000000000, 50),
              -2000000000 + static_cast<int>(static_cast<int32_t>(4000000000u * 50u) / 100));
    struct Case {
        const char16_t* text;
        int key;
    };
    for (const Case c : {Case{u"ABC", 786}, Case{u"Ab", 29}, Case{u"abcdef", 786}, Case{u"a1c", -1}, Case{u"", 0},
                         Case{u"a-b", 731}, Case{u"\u0141", 1}}) { // only the low 8 bits count
        EXPECT_EQ(key_val3(TString(c.text)), c.key) << to_utf8(c.text);
    }
}

TEST_F(DistributionSort, FewObjectsNeedNoWorkArrays) {
    delete_sort();
    TListR<TKeyed> list("few");
    EXPECT_TRUE(sort(list, 1));
    fill(list, {5});
    EXPECT_TRUE(sort(list, 1));
    EXPECT_TRUE(quiet());
}

TEST_F(DistributionSort, WithoutWorkArraysNothingMoves) {
    delete_sort();
    EXPECT_EQ(class_counT, nullptr);
    TListR<TKeyed> list("unprepared");
    fill(list, {3, 1, 2});
    EXPECT_FALSE(sort(list, 1));
    EXPECT_TRUE(reported(u"class_counT=null in sort"));
    EXPECT_EQ(keys(list), (std::vector<int>{3, 1, 2}));
}

TEST_F(DistributionSort, ClassesFollowTheCount) {
    EXPECT_TRUE(sort_and_check("ten", {9, 3, 7, 1, 8, 2, 6, 0, 5, 4}));
    EXPECT_EQ(num_classeS, 10);
    std::vector<int> many;
    TKeyGen gen(1);
    for (int k = 0; k < 10000; ++k)
        many.push_back(gen.below(1000000));
    EXPECT_TRUE(sort_and_check("tenthousand", many));
    EXPECT_EQ(num_classeS, 775);
    EXPECT_TRUE(quiet());
}

TEST_F(DistributionSort, SortsFromTheGivenFirstIndexOnly) {
    TListR<TKeyed> list("tail");
    fill(list, {50, 40, 9, 7, 8, 1});
    EXPECT_TRUE(sort(list, 3));
    EXPECT_EQ(keys(list), (std::vector<int>{50, 40, 1, 7, 8, 9}));
}

TEST_F(DistributionSort, RangeIsRememberedByName) {
    EXPECT_TRUE(sort_and_check("remember", {10, 20, 30, 40, 50}));
    const TListSetting* setting = remembered("remember");
    ASSERT_NE(setting, nullptr);
    EXPECT_EQ(setting->min_value, 10);
    EXPECT_EQ(setting->max_value, 50);
    const int entries = list_infO.Num_ele();

    // A second list of that name starts from the remembered range; keys beyond it go to
    // the first or last class and still end in order.
    EXPECT_TRUE(sort_and_check("remember", {900, -5, 25, 12, 1000, 45, -70}));
    EXPECT_EQ(list_infO.Num_ele(), entries);
    EXPECT_EQ(remembered("remember")->min_value, 10);
    EXPECT_EQ(remembered("remember")->max_value, 50);
    EXPECT_TRUE(quiet());
}

TEST_F(DistributionSort, CrowdedKeysSettleAtTheEighthPass) {
    std::vector<int> in;
    for (int k = -350; k <= 349; ++k)
        in.push_back(k * 1000);
    in.insert(in.end(), 300, 0);
    EXPECT_TRUE(sort_and_check("crowded", in));
    const TListSetting* setting = remembered("crowded");
    ASSERT_NE(setting, nullptr);
    EXPECT_EQ(setting->min_value, -1100);
    EXPECT_EQ(setting->max_value, 74);
    EXPECT_TRUE(quiet());
}

TEST_F(DistributionSort, WrappingKeysExhaustThePassesAndStillEndSorted) {
    std::vector<int> in;
    for (int k = -350; k <= 349; ++k)
        in.push_back(k * 1000000);
    in.insert(in.end(), 300, 0);
    EXPECT_FALSE(sort_and_check("wrapping", in));
    EXPECT_TRUE(reported(u"Cannot adjust sorting parameters,\n   when sorting wrapping[]"));
}

TEST_F(DistributionSort, KeySetsThatExhaustThePassesEndSorted) {
    // Crowds far from each other, extremes of the key range, and keys that defeat the
    // adaptation: whatever happens to the range, the result is the sorted list.
    struct Shape {
        const char* name;
        int count;
        int (*key)(TKeyGen&, int);
    };
    const Shape shapes[] = {
        {"extremes", 3000, [](TKeyGen& g, int) { return g.below(2) ? INT_MAX - g.below(3) : INT_MIN + g.below(3); }},
        {"crowdplusoutliers", 5000,
         [](TKeyGen& g, int k) { return k % 500 == 0 ? (k % 1000 ? INT_MAX : INT_MIN) : g.below(7); }},
        {"wide", 4000, [](TKeyGen& g, int) { return static_cast<int>(g.next()); }},
        {"twocrowds", 6000, [](TKeyGen& g, int k) { return (k % 2 ? 2000000000 : -2000000000) + g.below(50); }},
        {"geometric", 2500, [](TKeyGen& g, int) { return 1 << g.below(31); }},
        {"allequal", 1000, [](TKeyGen&, int) { return 42; }},
        {"millions", 1000, [](TKeyGen&, int k) { return k < 700 ? (k - 350) * 1000000 : 0; }},
    };
    int gave_up = 0;
    for (const Shape& shape : shapes) {
        TKeyGen gen(static_cast<uint64_t>(shape.count));
        std::vector<int> in;
        for (int k = 0; k < shape.count; ++k)
            in.push_back(shape.key(gen, k));
        if (!sort_and_check(shape.name, in)) {
            ++gave_up;
            EXPECT_TRUE(reported(u"when sorting " + std::u16string(TString(shape.name).Str_ptr()) + u"[]"));
        }
        EXPECT_TRUE(quiet()) << shape.name;
        // A second sort of the same name starts from the range the first one ended with.
        sort_and_check(shape.name, in);
        forget();
    }
    EXPECT_GE(gave_up, 1);
}

TEST_F(DistributionSort, RandomKeySetsOfManySizes) {
    TKeyGen gen(99);
    for (int round = 0; round < 40; ++round) {
        const int count = 2 + gen.below(3000);
        const int spread = 1 + gen.below(1000000);
        std::vector<int> in;
        for (int k = 0; k < count; ++k)
            in.push_back(gen.below(spread) - spread / 2);
        const std::string name = "random" + std::string(1, static_cast<char>('a' + round % 26)) +
                                 std::string(1, static_cast<char>('a' + round / 26));
        sort_and_check(name.c_str(), in);
        forget();
    }
}

TEST_F(DistributionSort, EmptySlotsAreReportedAndSurvive) {
    TListR<TKeyed> list("holes");
    fill(list, {3, 1, 2});
    list.ToDelete(2);
    sort(list, 1);
    EXPECT_GT(count(), 0u);
    forget();
    EXPECT_EQ(list.Num_ele(), 3);
}

// For a strict weak order the last pass may merge: the objects must come out in exactly the
// order the insertion pass gives, ties included (the pattern index depends on it). Few
// distinct keys make many ties; a coarse Value() leaves the classes full of them.
struct TTied {
    int key = 0;
    int id = 0;
    TTied() = default;
    TTied(int k, int i) : key(k), id(i) {}
    int Value() const { return key / 7; }
    bool operator<(const TTied& b) const { return key < b.key; }
};

TEST_F(DistributionSort, MergeGivesTheInsertionPassOrderForAStrictWeakOrder) {
    TKeyGen gen(7);
    for (const int count : {2, 3, 57, 1000, 20000})
        for (const int distinct : {1, 5, 300}) {
            SCOPED_TRACE(std::to_string(count) + " objects, " + std::to_string(distinct) + " keys");
            std::vector<int> in;
            for (int k = 0; k < count; ++k)
                in.push_back(gen.below(distinct) * 3 - distinct);
            std::vector<int> order[2];
            for (const bool merge : {false, true}) {
                TListR<TTied> list(merge ? "tied-merge" : "tied-insert");
                list.Stretch(count, 1);
                for (int k = 0; k < count; ++k)
                    list.Init(k + 1, new TTied(in[static_cast<size_t>(k)], k + 1));
                sort(list, 1, merge);
                for (int i = 1; i <= count; ++i)
                    order[merge].push_back(list[i].id);
                for (int i = 2; i <= count; ++i)
                    ASSERT_FALSE(list[i] < list[i - 1]);
            }
            EXPECT_EQ(order[1], order[0]);
            forget();
        }
}

// The same with order keys read once (as the pattern index sorts): each class is sorted by
// itself, a class of one key left as it is, one of a few keys or of thousands dealt out, one of
// more merged, and when a key that orders first lies in a later class the whole is sorted
// again. Every way must give the order of the plain stable sort (that of the insertion pass,
// as above) over what permute left.
enum class TShape { FOLLOWS_KEY, ONE_CLASS, AGAINST_KEY };
TShape value_shapE = TShape::FOLLOWS_KEY;

struct TShaped {
    int key = 0;
    int id = 0;
    TShaped() = default;
    TShaped(int k, int i) : key(k), id(i) {}
    int Value() const {
        switch (value_shapE) {
        case TShape::FOLLOWS_KEY: return key / 7;
        case TShape::ONE_CLASS: return 0;
        case TShape::AGAINST_KEY: return -(key / 5);
        }
        return 0;
    }
    std::pair<long long, long long> Parts() const { return {key / 16, key % 16}; }
    bool operator<(const TShaped& b) const { return Parts() < b.Parts(); }
};
struct TOrderKeyed : TShaped {
    using TShaped::TShaped;
    std::pair<long long, long long> OrderKey() const { return Parts(); }
};

template <class T> std::vector<int> ids_after_sort(const char* name, const std::vector<int>& in) {
    TListR<T> list(name);
    const int count = static_cast<int>(in.size());
    list.Stretch(count, 1);
    for (int k = 0; k < count; ++k)
        list.Init(k + 1, new T(in[static_cast<size_t>(k)], k + 1));
    sort(list, 1, true);
    std::vector<int> ids;
    for (int i = 1; i <= count; ++i)
        ids.push_back(list[i].id);
    return ids;
}

TEST_F(DistributionSort, KeyedMergeGivesTheStableOrder) {
    struct TCase {
        TShape shape;
        int count;
        int distinct;
    };
    const TCase cases[] = {
        {TShape::FOLLOWS_KEY, 20000, 1},   {TShape::FOLLOWS_KEY, 20000, 40}, {TShape::FOLLOWS_KEY, 20000, 9000},
        {TShape::ONE_CLASS, 20000, 3},     {TShape::ONE_CLASS, 20000, 3000}, {TShape::ONE_CLASS, 30000, 100000},
        {TShape::AGAINST_KEY, 20000, 300}, {TShape::AGAINST_KEY, 57, 5},     {TShape::FOLLOWS_KEY, 3, 2},
    };
    TKeyGen gen(11);
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.shape)) + ": " + std::to_string(c.count) + " objects, " +
                     std::to_string(c.distinct) + " keys");
        value_shapE = c.shape;
        std::vector<int> in;
        for (int k = 0; k < c.count; ++k)
            in.push_back(gen.below(c.distinct) * 3);
        // Lists of names of their own: a range remembered from another case would hide the shape.
        const std::string name = "keyed-" + std::to_string(&c - cases);
        EXPECT_EQ(ids_after_sort<TOrderKeyed>((name + "-merge").c_str(), in),
                  ids_after_sort<TShaped>((name + "-plain").c_str(), in));
        forget();
    }
    value_shapE = TShape::FOLLOWS_KEY;
}

} // namespace
