#pragma once

// The hash table through which the index build finds its patterns: 131,071 primary slots
// (the modulus of the hash) and 43,690 overflow entries chained through a free list. The
// table points at patterns that the index owns; it never owns them.

#include "crypto/compress/pattern.h"

class TString;

inline constexpr int HASH_MOD = 131071; // 2^17 - 1
inline constexpr int HASH_ENTRIES = 174761;
inline constexpr int HASH_OVERFLOW = HASH_ENTRIES - HASH_MOD;

struct THashEntry {
    TFPattern* pattern = nullptr;
    int next = -1;
};

extern THashEntry hash_tablE[HASH_ENTRIES];
extern int col_avaiL;
extern TString hash_msG;

// 256^(i mod 7) reduced by the modulus: the multiplier of byte i.
extern const int hash_multiplieR[7];

void init_hash();
// The hash of n bytes: (2n - 1 + sum of b_i * 256^(i mod 7)) mod 131,071.
int hash_index(const unsigned char* bytes, int n);
int hash_index(TFPattern& p);

// Looks a pattern up; `slot` gets where the lookup ended (the primary slot, the last entry
// of the chain, or the entry found) and *primary the primary slot. where_exiT: '-' empty
// slot, 'F' found in the primary slot, 'C' found on the chain, 'E' end of chain, 'D' a
// damaged chain.
TFPattern* find_hash(TFPattern& p, int& slot, int* primary);
// The same for bytes whose hash is already known (the builders hash incrementally).
TFPattern* find_hash(const unsigned char* bytes, int n, int h, int& slot);
// The entry that holds this very object; 0 when none does.
int find_hash(TFPattern* p);
int next_hash(int i);
// Stores p at the slot a failed lookup left; false (reported) when the table is full.
bool add_hash(TFPattern& p, int slot);
void delete_hash(TFPattern& p);
// Removes this very object, found through the slot it remembers (a cleaning removes
// patterns by the thousand); falls back on delete_hash when it is not there.
void delete_hash_entry(TFPattern* p);

void show_chain(TString& out, const char* title, int start, int mark1, int mark2);
void show_chain(const char* title, int start, int mark1, int mark2);
// Consistency report of the table against the index; true when it was shown.
bool hash_stats(const char* where, bool quick, bool show);
