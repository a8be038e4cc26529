#pragma once

// The crypto engine's process-wide state, all in one place. Only the GUI thread drives the engine,
// one job after another, and each job picks its alphabet and keys its cipher just before it starts;
// keying swaps the tables and the generator bank for all callers. reset_engine_state() puts
// everything back as module initialisation left it (tests start from there).

#include <cstdint>

#include "foundation/text/tstring.h"

// ---------------------------------------------------------------- current character set

// The set that the generator bank, the cipher and the checksums work over: a set pointer
// with its size (alphabet mode), null with 256 (byte mode), or null with 0 (none yet).
extern const char* charseTP;
extern int charset_sizE;

// Membership flags per ASCII code, built for the set named by valid_typE.
extern bool valid_cH[128];
extern const char* valid_typE;
extern bool valid_builT; // valid_cH holds the flags of valid_typE

// Place of an ASCII code in scrub_charS (resp. replace_bY), SCRUB_SIZE when it has none.
extern unsigned char scrub_indeX[128];
extern unsigned char replace_indeX[128];
extern bool scrub_index_builT;
extern bool replace_index_builT;

// Work string of the escaping operations.
extern TString new_stR;

// ---------------------------------------------------------------- generator bank

inline constexpr int MAX_RNG = 5;
inline constexpr int NUM_PRIME = 54;

extern int num_RNG;
extern int curr_RNG;
extern long long keY[MAX_RNG];
extern long long r_mulT[MAX_RNG];
extern long long r_offseT[MAX_RNG];
extern long long init_seeD[MAX_RNG];
extern long long mod_diV[MAX_RNG];
extern long long encoding_seeD[MAX_RNG];
extern long long MIN_MOD_DIV;
extern long long MAX_RANGE;
extern const int primeF[NUM_PRIME + 1];

// A draw reduces by its generator's modulus through a reciprocal computed once per
// modulus; mod_reciprocaL_for[g] names the modulus the reciprocal belongs to, so a
// modulus set by any other route is noticed and its reciprocal recomputed.
extern unsigned long long mod_reciprocaL[MAX_RNG];
extern long long mod_reciprocaL_for[MAX_RNG];

// Self-test results of the bank (developer instruments).
extern int disT[100];
extern int cdisT[32][32];
extern int rnumbeR[10000];
extern int min_counT;
extern int max_counT;

// Generator 0's built-in seed, multiplier and addend. Chosen once for this system and
// frozen by the test vectors: draws made before the bank is first derived, and the key of
// generator 0 (which every later derivation starts from), depend on them.
inline constexpr long long DEFAULT_SEED = 1948727;
inline constexpr long long DEFAULT_MULT = 25173;
inline constexpr long long DEFAULT_OFFSET = 13849;

// The random source that re-keys the bank when a random arrangement finds it without
// generators: fills the text with hexadecimal digits and returns true, or returns false.
// Null until the random source is installed; the bank then falls back on its own keys.
// Wiring, not state: reset_engine_state() leaves it alone.
using TRandomSourceFetch = bool (*)(TString& hex);
extern TRandomSourceFetch random_source_fetcH;

// ---------------------------------------------------------------- pair tables

inline constexpr int MAX_BASE = 256;
inline constexpr int MAX_CELLS = MAX_BASE * MAX_BASE;

// One pair table: cell (i, j), at index i * 256 + j, holds the output pair as the symbol
// indices x * 256 + y; the flags say which cells are assigned. Only the B x B corner is used.
struct TPairTable {
    uint16_t cell[MAX_CELLS];
    uint8_t assigned[MAX_CELLS];
};

inline constexpr int pair_index(int i, int j) { return (i << 8) | j; }

extern TPairTable trans_matriX;
extern TPairTable decoding_matriX;
extern uint16_t choiceS[MAX_CELLS];     // pool of all B * B pairs, as x * 256 + y
extern unsigned char lookup_indeX[128]; // index of an ASCII code in the tables' alphabet, B when none
extern const char* char_ptR;            // alphabet of the tables, null in byte mode
extern int BASE_SIZE;
extern int MATRIX_SIZE;
extern bool tables_keyeD; // a keying has completed since start (or since the last refused one)

// ---------------------------------------------------------------- polynomial ring

extern int RING_ORDER;
extern int NTRU_Q;
extern const int n_choicE[25];
extern const int q_choicE[25];
extern bool DEBUG_POLY;
extern int gcd_luT[99][99];
inline constexpr int INVERSE_CACHE_SIZE = 4283;
extern int inverse_luT[INVERSE_CACHE_SIZE];

// ---------------------------------------------------------------- memory block

inline constexpr int FILE_BLOCK_SIZE = 32768;                   // content bytes of one block
inline constexpr int FILE_BLOCK_CAPACITY = FILE_BLOCK_SIZE + 3; // room for a checksum behind them

// The marker byte lies directly in front of the block, so that the marker and the first
// block form one contiguous run.
extern unsigned char memory_blocK[1 + FILE_BLOCK_CAPACITY];
inline unsigned char& decrypt_alL = memory_blocK[0];
inline unsigned char* const file_blocK = memory_blocK + 1;
extern int block_leN;
extern int block_poS;

// ---------------------------------------------------------------- id code

extern int P1MAX;
extern int P2MAX;

// ---------------------------------------------------------------- clearing after use

// An encryption or a decryption leaves clear content in the memory block and its key in
// the pair tables and the generator bank (either deciphers what the key does). While a
// TEngineClear lives an operation runs; when the outermost one ends, on whatever path, the
// block, the tables and the bank are cleared so that none of it outlives the operation in
// memory. Operations nest (a public-key decryption opens the private key first, a question
// box lets other work run): only the outermost clears. Each operation keys what it needs
// before use, so nothing it writes depends on what was cleared.
class TEngineClear {
public:
    TEngineClear();
    ~TEngineClear();
    TEngineClear(const TEngineClear&) = delete;
    TEngineClear& operator=(const TEngineClear&) = delete;
    // The block is this operation's result (a deciphered private key, left for the key
    // wrap): it stays; the tables and the bank are cleared all the same.
    void KeepBlock() { keep_block_ = true; }

private:
    bool keep_block_ = false;
};

// What the outermost TEngineClear does: the tables and the bank back as module
// initialisation left them, and unless keep_block the memory block zeroed and empty; every
// byte cleared in a way the compiler may not leave out.
void clear_engine_secrets(bool keep_block);

// ---------------------------------------------------------------- lifecycle

// Everything above as module initialisation leaves it: no character set, generator 0 with
// its built-in values, tables not set up, N = 821 and q = 4093 with empty caches, an empty
// memory block, the byte ranges of the id code.
void reset_engine_state();
