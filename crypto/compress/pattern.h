#pragma once

// One candidate pattern of the pattern compressor, with the counts and savings that decide
// whether it stays in the index, and the settings of the compressor that its ordering reads.
//
// The compressed form depends on every rule here (the hash, the savings, the sort keys):
// the reader does not, since the index travels with the data, but the frozen fixtures do.

#include <cstddef>
#include <cstring>
#include <utility>

#include "crypto/state/engine_state.h"

class TString;

inline constexpr int MAX_PATTERN_LEN = 30;  // the longest pattern any reader accepts
inline constexpr int PATTERN_BLOCK = 32768; // bytes of input coded as one block

// Settings of the compressor (P1MAX and P2MAX, the id ranges, live with the engine state).
extern int MIN_W;
extern int MAX_W;
extern char sort_bY;
extern int freq_offseT;
extern char where_exiT;
extern unsigned char pattern_gaP[PATTERN_BLOCK];

enum TWhichPass { FIRST_PASS = 0, SECOND_PASS = 1, THIRD_PASS = 2 };

// What coding a pattern gains: each of its freq occurrences (len bytes) shrinks to an id of
// id_len symbols, minus the cost of listing it in the index (its bytes plus a length).
int bytes_saved(int len, int freq, int id_len);
// How often a pattern of this length must occur to be worth keeping.
inline int min_freq(int len) { return freq_offseT + (len == 2 ? 4 : len == 3 ? 3 : 2); }
// Highest id when the symbols P1MAX..size-1 open two-symbol ids with size2 + 1 seconds.
int get_p2max(int size, int size2);
// One-symbol count for a code that must reach `needed` values.
int get_p1max(int size, int size2, int needed);

class TFPattern {
public:
    explicit TFPattern(int w = 0);
    TFPattern(const TFPattern&) = delete;
    // Copies the bytes, freq[0], freq[1], the savings and the id; freq[2] stays.
    TFPattern& operator=(const TFPattern& other);

    void Set(const unsigned char* src, int n);
    // len characters of s from start, the low byte of each.
    void Set(TString& s, int start);
    void Calc(int one_size, TWhichPass p);
    bool Delete(char mode, TWhichPass p) const;
    bool operator==(const TFPattern& other) const;
    bool Same(const unsigned char* bytes, int n) const {
        return len == n && std::memcmp(pEntry, bytes, static_cast<size_t>(n)) == 0;
    }
    // The sort key and order of the distribution sort. They sit here, inline, because a
    // cleaning sorts tens of thousands of patterns many times over.
    int Value() const;
    bool operator<(const TFPattern& b) const;
    // For the 'F' and 'A' orders, which are strict weak orders: a < b exactly when a's key is
    // less than b's, so a sort can compare keys read once instead of patterns.
    std::pair<long long, long long> OrderKey() const;
    void MarkUsed(int& pos) const;
    void Append(TString& out) const;
    void AppendChars(TString& out) const;

    // Patterns are made and dropped by the tens of thousands per index build: they come
    // from a pool of fixed-size cells rather than from the general heap.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;

    static constexpr int cap = MAX_PATTERN_LEN;
    int len = 0;
    unsigned char pEntry[MAX_PATTERN_LEN] = {};
    int freq[3] = {0, 0, 0};
    int saved1 = -60;
    int saved2 = -60;
    int id = 0;
    int hash = -1; // primary slot while the table holds the pattern
};
// One cache line each: a cleaning reads every pattern of the index, several times over.
static_assert(sizeof(TFPattern) <= 64);

inline bool TFPattern::Delete(char mode, TWhichPass p) const {
    if (mode == 'M')
        return true;
    if (mode == 'S')
        return saved1 != -60 && (id > P1MAX ? saved2 : saved1) <= 0;
    return freq[p] < min_freq(len);
}

inline int TFPattern::Value() const {
    if (sort_bY == 'A')
        return (saved2 > 0 ? saved2 : 0) - saved1;
    if (sort_bY == 'S')
        return id <= P1MAX ? -999999 : -saved2;
    const int e = freq[0] - min_freq(len);
    const int first = len > 0 ? pEntry[0] >> 5 : 0;
    return -8 * (MAX_W - MIN_W + 1) * e - 8 * len - first;
}

inline std::pair<long long, long long> TFPattern::OrderKey() const {
    if (sort_bY == 'A') {
        const long long loss = static_cast<long long>(saved1) - (saved2 > 0 ? saved2 : 0);
        return {-loss, -static_cast<long long>(freq[1])};
    }
    const long long e = static_cast<long long>(freq[0]) - min_freq(len);
    return {-e, -static_cast<long long>(len)};
}

inline bool TFPattern::operator<(const TFPattern& b) const {
    if (sort_bY == 'A') {
        const int loss_a = saved1 - (saved2 > 0 ? saved2 : 0);
        const int loss_b = b.saved1 - (b.saved2 > 0 ? b.saved2 : 0);
        if (loss_a != loss_b)
            return loss_a > loss_b;
        return freq[1] > b.freq[1];
    }
    if (sort_bY == 'S') {
        if (id <= P1MAX || b.id <= P1MAX)
            return false;
        // The saving is compared only for larger: a smaller saving with more uses still
        // comes first. The compressed form of every text depends on this order.
        return saved2 > b.saved2 || freq[1] > b.freq[1];
    }
    const int e_a = freq[0] - min_freq(len);
    const int e_b = b.freq[0] - min_freq(b.len);
    if (e_a != e_b)
        return e_a > e_b;
    return len > b.len;
}
