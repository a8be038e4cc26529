// The pattern index: savings and id ranges, the hash table, cleaning and ordering.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "crypto/charset/character_sets.h"
#include "crypto/compress/pattern.h"
#include "crypto/compress/pattern_hash.h"
#include "crypto/compress/pattern_index.h"
#include "tests/crypto/compress_fixture.h"

namespace {

TEST(PatternCounts, SavingsAndMinimumFrequencies) {
    EXPECT_EQ(bytes_saved(2, 4, 1), 1);
    EXPECT_EQ(bytes_saved(10, 2, 2), 5);
    EXPECT_EQ(bytes_saved(3, 1, 1), -2);
    freq_offseT = 0;
    EXPECT_EQ(min_freq(2), 4);
    EXPECT_EQ(min_freq(3), 3);
    EXPECT_EQ(min_freq(10), 2);
    freq_offseT = 2;
    EXPECT_EQ(min_freq(2), 6);
}

TEST_F(CompressTest, IdRanges) {
    EXPECT_EQ(get_p1max(87, 87, 4092), 40);
    P1MAX = 40;
    EXPECT_EQ(get_p2max(87, 87), 4176);
    // A text index of 100 patterns starts its search for P1MAX at 86.
    EXPECT_EQ(get_p1max(MSG_CHAR_SIZE - 1, MSG_CHAR_SIZE - 1, 100), 86);
    // Few patterns: every id one symbol; very many: never below a third.
    EXPECT_EQ(get_p1max(87, 87, 10), 87);
    EXPECT_EQ(get_p1max(87, 87, 100000), 29);
    pattern_indeX.Clear(true);
    EXPECT_EQ(P1MAX, 77);
    EXPECT_EQ(P2MAX, 957);
    pattern_indeX.Clear(false);
    EXPECT_EQ(P1MAX, 236);
    EXPECT_EQ(P2MAX, 1260);
}

std::unique_ptr<TFPattern> pattern_of(const std::vector<unsigned char>& bytes) {
    auto p = std::make_unique<TFPattern>(static_cast<int>(bytes.size()));
    p->Set(bytes.data(), static_cast<int>(bytes.size()));
    return p;
}

TEST_F(CompressTest, HashRepeatsItsMultipliersEverySevenBytes) {
    auto a = pattern_of({1, 2, 3, 4, 5, 6, 7, 9});
    auto b = pattern_of({9, 2, 3, 4, 5, 6, 7, 1});
    EXPECT_EQ(hash_index(*a), hash_index(*b));
    // 2n - 1 grows by 2 with the length; a zero byte adds nothing else.
    auto two = pattern_of({'q', 'z'});
    auto three = pattern_of({'q', 'z', 0});
    EXPECT_EQ(hash_index(*three), hash_index(*two) + 2);
    // The closed form: (2n - 1 + sum b_i * 256^(i mod 7)) mod 131,071.
    auto long_one = pattern_of({200, 201, 202, 203, 204, 205, 206, 207, 208, 209});
    unsigned long long h = 19;
    unsigned long long m = 1;
    for (int i = 0; i < 10; ++i) {
        h += static_cast<unsigned long long>(200 + i) * m;
        m = i % 7 == 6 ? 1 : m * 256;
    }
    EXPECT_EQ(hash_index(*long_one), static_cast<int>(h % 131071));

    init_hash();
    int slot = 0;
    ASSERT_EQ(find_hash(*a, slot, nullptr), nullptr);
    EXPECT_EQ(where_exiT, '-');
    ASSERT_TRUE(add_hash(*a, slot));
    int primary = 0;
    ASSERT_EQ(find_hash(*b, slot, &primary), nullptr);
    EXPECT_EQ(where_exiT, 'E');
    ASSERT_TRUE(add_hash(*b, slot));
    EXPECT_EQ(find_hash(*b, slot, nullptr), b.get());
    EXPECT_EQ(where_exiT, 'C');
    EXPECT_EQ(next_hash(primary), slot);
    EXPECT_EQ(find_hash(b.get()), slot);
}

TEST_F(CompressTest, LastTwoOverflowEntries) {
    init_hash();
    // Leave two free overflow entries by taking all others off the free list.
    col_avaiL = HASH_ENTRIES - 2;
    auto a = pattern_of({1, 2, 3, 4, 5, 6, 7, 9});
    auto b = pattern_of({9, 2, 3, 4, 5, 6, 7, 1});
    auto c = pattern_of({'x', 'y'});
    int slot = 0;
    find_hash(*c, slot, nullptr);
    EXPECT_TRUE(add_hash(*c, slot)) << "a primary slot needs no overflow entry";
    find_hash(*a, slot, nullptr);
    EXPECT_TRUE(add_hash(*a, slot));
    find_hash(*b, slot, nullptr);
    EXPECT_FALSE(add_hash(*b, slot));
    EXPECT_TRUE(reported(u"Only 1 collision entry available"));
    EXPECT_EQ(find_hash(*b, slot, nullptr), b.get()) << "the pattern stays stored";
}

TEST_F(CompressTest, DeletingTheHeadOfAChain) {
    init_hash();
    // Three patterns of one slot: equal sums of b_0 + b_7 (the multiplier repeats).
    auto a = pattern_of({1, 0, 0, 0, 0, 0, 0, 5});
    auto b = pattern_of({2, 0, 0, 0, 0, 0, 0, 4});
    auto c = pattern_of({3, 0, 0, 0, 0, 0, 0, 3});
    int primary = 0;
    for (TFPattern* p : {a.get(), b.get(), c.get()}) {
        int slot = 0;
        find_hash(*p, slot, &primary);
        ASSERT_TRUE(add_hash(*p, slot));
    }
    const int first_overflow = next_hash(primary);
    delete_hash(*a);
    int slot = 0;
    EXPECT_EQ(find_hash(*b, slot, nullptr), b.get());
    EXPECT_EQ(where_exiT, 'F') << "the chain's first entry moved into the primary slot";
    EXPECT_EQ(find_hash(*c, slot, nullptr), c.get());
    EXPECT_EQ(where_exiT, 'C');
    EXPECT_EQ(next_hash(next_hash(primary)), -1);
    EXPECT_EQ(col_avaiL, first_overflow) << "the freed entry is handed out next";
    EXPECT_EQ(find_hash(*a, slot, nullptr), nullptr);
    delete_hash(*a);
    EXPECT_TRUE(reported(u"Deleting an empty hash table entry"));
}

// n distinct two-to-four-byte patterns counted once each, as a counting pass leaves them.
void fill_index(int n) {
    pattern_indeX.Clear(true);
    init_hash();
    for (int i = 0; i < n; ++i) {
        unsigned char bytes[4] = {static_cast<unsigned char>(i), static_cast<unsigned char>(i >> 8),
                                  static_cast<unsigned char>(i >> 16), static_cast<unsigned char>(1 + i % 7)};
        const int len = 2 + i % 3;
        const int h = hash_index(bytes, len);
        ASSERT_TRUE(pattern_indeX.AddHash(bytes, len, h));
        // Frequencies spread over 1..6 so that several sweeps are needed.
        pattern_indeX.Last().freq[0] = 1 + (i * 7919) % 6;
    }
}

TEST_F(CompressTest, CleaningToRoomForOneBlock) {
    fill_index(50000);
    ASSERT_EQ(pattern_indeX.Num_ele(), 50000);
    EXPECT_TRUE(pattern_indeX.Clean('I'));
    EXPECT_EQ(pattern_indeX.Num_ele(), 42232);
    EXPECT_FALSE(hash_stats("after cleaning", false, false)) << "table and index agree";
    EXPECT_EQ(boxes(), 0u);

    // At or below the mark nothing is done.
    EXPECT_TRUE(pattern_indeX.Clean('I'));
    EXPECT_EQ(pattern_indeX.Num_ele(), 42232);
}

TEST_F(CompressTest, CleaningPastTheIdRangeKeepsShortIndexes) {
    fill_index(500);
    EXPECT_TRUE(pattern_indeX.Clean('M'));
    EXPECT_EQ(pattern_indeX.Num_ele(), 500);
    fill_index(1000);
    EXPECT_TRUE(pattern_indeX.Clean('M'));
    EXPECT_EQ(pattern_indeX.Num_ele(), P2MAX);
    EXPECT_FALSE(hash_stats("after M", false, false));
}

TEST_F(CompressTest, FrequencyOrder) {
    MAX_W = 30;
    freq_offseT = 0;
    sort_bY = 'F';
    auto two = pattern_of({'a', 'b'});
    auto four = pattern_of({'a', 'b', 'c', 'd'});
    two->freq[0] = 9;  // e = 5
    four->freq[0] = 7; // e = 5
    EXPECT_TRUE(*four < *two) << "equal excess: the longer first";
    EXPECT_FALSE(*two < *four);
    four->freq[0] = 6;
    EXPECT_TRUE(*two < *four);
    EXPECT_EQ(two->Value(), -8 * 29 * 5 - 16 - ('a' >> 5));
}

// The sort merges the 'F' and 'A' orders by their keys: a key must order exactly as the
// patterns do, ties included, over fields that reach every branch of both orders.
TEST_F(CompressTest, OrderKeysOrderAsThePatternsDo) {
    MAX_W = 30;
    freq_offseT = 0;
    std::vector<std::unique_ptr<TFPattern>> patterns;
    uint32_t seed = 31;
    auto next = [&seed](int m) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>((seed >> 8) % static_cast<uint32_t>(m));
    };
    for (int i = 0; i < 60; ++i) {
        std::vector<unsigned char> bytes(static_cast<size_t>(2 + next(5)), 'x');
        patterns.push_back(pattern_of(bytes));
        TFPattern& p = *patterns.back();
        p.freq[0] = next(8);
        p.freq[1] = next(4);
        p.saved1 = next(7) - 3;
        p.saved2 = next(7) - 3;
    }
    for (const char order : {'F', 'A'}) {
        sort_bY = order;
        for (const auto& a : patterns)
            for (const auto& b : patterns)
                ASSERT_EQ(*a < *b, a->OrderKey() < b->OrderKey()) << "order " << order;
    }
}

} // namespace
