#pragma once

// The pair-table cipher ("RIDID"): a secret key keys the generator bank, and from it a
// substitution table over ordered pairs of symbols is dealt, a permutation of all B * B
// pairs (B is 256 for bytes, else the size of the character set in use). The tables hold symbol
// indices; in byte mode a symbol's index is its byte value.

#include <cstdint>

#include "crypto/state/engine_state.h"

class TString;

// Seeds the generators from the key and shuffles the encoding table of the alphabet in use;
// the decoding table is rebuilt from it when next needed.
bool init_sym_encoding(TString& key);
// Builds the decoding table once after each keying.
void init_sym_decoding();
// Takes B and the alphabet from the current set and marks every cell unassigned.
void set_tm_size();

// Pair and item operations. A cell or item packs two symbol indices as x * 256 + y.
bool get_coord(uint16_t cell, int& i, int& j);
bool get_coord(const char16_t* pair, int& i, int& j);
bool encode_pair_byte(unsigned char* pair);
bool decode_pair_byte(unsigned char* pair);
bool encode_pair_ch(char16_t* pair);
bool decode_pair_ch(char16_t* pair);
// The placement rule of the deal: no symbol keeps its place, and no diagonal neighbour
// already holds the same first or second symbol.
bool is_different(uint16_t item, int i, int j);
// Cells a and b of the table (flat pair indices) are both assigned and share their first
// or their second symbol.
bool is_similar(const TPairTable& table, int a, int b);
int fix(int k);
void save_item(uint16_t& item, int i, int j);
void assign_item(uint16_t& dst, uint16_t src);
void swap_item(uint16_t& a, uint16_t& b);

// Developer instruments.
void copy_tm(TPairTable& dst, const TPairTable& src);
void compare_tm(const TPairTable& a, const TPairTable& b, const char* title);

// True when a keying has dealt the encoding table (what scramble needs).
bool tables_set_up();

// A keying is a function of the key and the character set alone. For the fuzzers, which key
// the same few keys for every input: while on, a keying seen before is restored as the deal
// left it (tables and generator bank alike) instead of dealt again. Off, nothing is kept.
void set_keying_memo(bool on);
