// Definitions of the engine's process-wide state and its reset.
#include "crypto/state/engine_state.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "crypto/pubkey/keypair/inverse_search.h"
#include "platform/os/secrets.h"
#include "platform/os/state_resets.h"

namespace {

// 2,147,352,577 div the multiplier keeps multiplier times modulus close to 2^31.
constexpr long long MODULUS_BASE = 2147352577LL;
// For the default multiplier 25173 this gives 2147352577 / 25173 = 85303, less 1000 = 84303;
// multiplier times modulus is then 2,122,159,419, still below 2^31.
constexpr long long default_modulus() { return MODULUS_BASE / DEFAULT_MULT - 1000; }
// The three defaults composed in base 32,765, as a derivation reads a key.
constexpr long long default_key() { return DEFAULT_SEED * 1073545225LL + DEFAULT_MULT * 32765LL + DEFAULT_OFFSET; }
// The modulus start of the largest multiplier a derivation can give (65,535).
constexpr long long START_MIN_MOD_DIV = MODULUS_BASE / 65535 - 1000;

} // namespace

// ---------------------------------------------------------------- current character set

const char* charseTP = nullptr;
int charset_sizE = 0;
bool valid_cH[128] = {};
const char* valid_typE = nullptr;
bool valid_builT = false;
unsigned char scrub_indeX[128] = {};
unsigned char replace_indeX[128] = {};
bool scrub_index_builT = false;
bool replace_index_builT = false;
TString new_stR;

// ---------------------------------------------------------------- generator bank

int num_RNG = 1;
int curr_RNG = 0;
// Only slot 0 is filled, here and in the arrays below, to match num_RNG = 1; the other slots start
// at zero.
long long keY[MAX_RNG] = {default_key()};
long long r_mulT[MAX_RNG] = {DEFAULT_MULT};
long long r_offseT[MAX_RNG] = {DEFAULT_OFFSET};
long long init_seeD[MAX_RNG] = {DEFAULT_SEED};
long long mod_diV[MAX_RNG] = {default_modulus()};
long long encoding_seeD[MAX_RNG] = {};
long long MIN_MOD_DIV = START_MIN_MOD_DIV;
// The start value is 2147352577 / 65535 = 32766, less 1000 = 31766, so the range starts at its
// square, 1,009,078,756.
long long MAX_RANGE = START_MIN_MOD_DIV * START_MIN_MOD_DIV;
// The 54 primes below 256 in rising order, then a closing 0 that NUM_PRIME does not count.
const int primeF[NUM_PRIME + 1] = {2,   3,   5,   7,   11,  13,  17,  19,  23,  29,  31,  37,  41,  43,
                                   47,  53,  59,  61,  67,  71,  73,  79,  83,  89,  97,  101, 103, 107,
                                   109, 113, 127, 131, 137, 139, 149, 151, 157, 163, 167, 173, 179, 181,
                                   191, 193, 197, 199, 211, 223, 227, 229, 233, 239, 241, 251, 0};
unsigned long long mod_reciprocaL[MAX_RNG] = {};
long long mod_reciprocaL_for[MAX_RNG] = {};

int disT[100] = {};
int cdisT[32][32] = {};
int rnumbeR[10000] = {};
int min_counT = 0;
int max_counT = 0;

TRandomSourceFetch random_source_fetcH = nullptr;

// ---------------------------------------------------------------- pair tables

TPairTable trans_matriX = {};
TPairTable decoding_matriX = {};
uint16_t choiceS[MAX_CELLS] = {};
unsigned char lookup_indeX[128] = {};
const char* char_ptR = nullptr;
int BASE_SIZE = MAX_BASE;
int MATRIX_SIZE = MAX_CELLS;
bool tables_keyeD = false;

// ---------------------------------------------------------------- polynomial ring

const int n_choicE[25] = {821, 823, 824, 826, 827, 829, 830, 832, 833, 835, 836, 838, 839,
                          841, 842, 844, 845, 847, 848, 850, 851, 853, 854, 856, 857};
const int q_choicE[25] = {4093, 4099, 4111, 4127, 4129, 4133, 4139, 4153, 4157, 4159, 4177, 4201, 4211,
                          4217, 4219, 4229, 4231, 4241, 4243, 4253, 4259, 4261, 4271, 4273, 4283};
int RING_ORDER = n_choicE[0];
int NTRU_Q = q_choicE[0];
bool DEBUG_POLY = false;
int gcd_luT[99][99] = {};
// Has as many slots as the largest entry of q_choicE, 4283, so a residue of any listed modulus is
// a valid index. A larger modulus in that list needs a larger INVERSE_CACHE_SIZE.
int inverse_luT[INVERSE_CACHE_SIZE] = {};

// ---------------------------------------------------------------- memory block

unsigned char memory_blocK[1 + FILE_BLOCK_CAPACITY] = {};
int block_leN = 0;
int block_poS = 0;

// ---------------------------------------------------------------- id code

int P1MAX = 236;
int P2MAX = 1260;

// ---------------------------------------------------------------- clearing after use

namespace {

int clear_deptH = 0; // TEngineClear objects alive

// The bank as module initialisation leaves it: generator 0 alone with its built-in values.
void default_bank() {
    using plat::os::clear_secret;
    num_RNG = 1;
    curr_RNG = 0;
    // The arrays decay to pointers in this list, so sizeof a would give the size of a pointer; the
    // length is spelled out from MAX_RNG instead. All slots are cleared, not just the num_RNG in
    // use.
    for (long long* a : {keY, r_mulT, r_offseT, init_seeD, mod_diV, encoding_seeD})
        clear_secret(a, sizeof(long long) * MAX_RNG);
    clear_secret(mod_reciprocaL, sizeof mod_reciprocaL);
    // A zero here differs from the default modulus 84303, so the cleared reciprocal is not taken
    // for a valid one and is computed afresh.
    clear_secret(mod_reciprocaL_for, sizeof mod_reciprocaL_for);
    // Must come after the clearing loop, which also wipes slot 0. encoding_seeD has no built-in
    // value and stays zero.
    keY[0] = default_key();
    r_mulT[0] = DEFAULT_MULT;
    r_offseT[0] = DEFAULT_OFFSET;
    init_seeD[0] = DEFAULT_SEED;
    mod_diV[0] = default_modulus();
    MIN_MOD_DIV = START_MIN_MOD_DIV;
    MAX_RANGE = START_MIN_MOD_DIV * START_MIN_MOD_DIV;
}

} // namespace

TEngineClear::TEngineClear() { ++clear_deptH; }

// Runs on early returns too, such as the failure exits of encrypt_str. With two objects alive the
// inner one takes the depth from 2 to 1 and clears nothing; the outer one reaches 0 and clears.
// Only the flag of that last object counts, so KeepBlock() on a nested one has no effect.
TEngineClear::~TEngineClear() {
    if (--clear_deptH == 0)
        clear_engine_secrets(keep_block_);
}

void clear_engine_secrets(bool keep_block) {
    using plat::os::clear_secret;
    clear_secret(&trans_matriX, sizeof trans_matriX);
    clear_secret(&decoding_matriX, sizeof decoding_matriX);
    clear_secret(choiceS, sizeof choiceS);
    // The tables now hold zeros in every cell, so they must no longer pass for keyed.
    tables_keyeD = false;
    default_bank();
    // Leaves block_leN and block_poS alone as well, since the kept content is of use only with its
    // length and position.
    if (keep_block)
        return;
    // Covers the whole array of 32772 bytes: the marker byte in front, the 32768 content bytes and
    // the 3 for a checksum, whatever block_leN says.
    clear_secret(memory_blocK, sizeof memory_blocK);
    block_leN = 0;
    block_poS = 0;
}

// ---------------------------------------------------------------- lifecycle

void reset_engine_state() {
    // clear_deptH is deliberately absent from this reset: it counts live objects. Were it zeroed
    // while one lives, the destructor would take it to -1 and skip the clearing.
    charseTP = nullptr;
    // The size matters as much as the null pointer: null with 256 would mean byte mode, not "no
    // set chosen".
    charset_sizE = 0;
    std::fill(std::begin(valid_cH), std::end(valid_cH), false);
    valid_typE = nullptr;
    valid_builT = false;
    std::memset(scrub_indeX, 0, sizeof scrub_indeX);
    std::memset(replace_indeX, 0, sizeof replace_indeX);
    // The flags must fall together with the tables: 0 is a real place in the index, so a zeroed
    // table still marked as built would give every character place 0 instead of none.
    scrub_index_builT = false;
    replace_index_builT = false;
    new_stR = u"";

    default_bank();
    std::memset(disT, 0, sizeof disT);
    std::memset(cdisT, 0, sizeof cdisT);
    std::memset(rnumbeR, 0, sizeof rnumbeR);
    min_counT = max_counT = 0;

    std::memset(&trans_matriX, 0, sizeof trans_matriX);
    std::memset(&decoding_matriX, 0, sizeof decoding_matriX);
    std::memset(choiceS, 0, sizeof choiceS);
    std::memset(lookup_indeX, 0, sizeof lookup_indeX);
    char_ptR = nullptr;
    BASE_SIZE = MAX_BASE;
    MATRIX_SIZE = MAX_CELLS;
    tables_keyeD = false;

    RING_ORDER = n_choicE[0];
    NTRU_Q = q_choicE[0];
    DEBUG_POLY = false;
    std::memset(gcd_luT, 0, sizeof gcd_luT);
    std::memset(inverse_luT, 0, sizeof inverse_luT);

    std::memset(memory_blocK, 0, sizeof memory_blocK);
    block_leN = 0;
    block_poS = 0;

    // These two repeat the literals of their definitions, so a changed start value has to be
    // changed in both places.
    P1MAX = 236;
    P2MAX = 1260;

    // The progress of the last inverse search, shown while a key pair is made.
    fi_steP = 0;
    fi_polY = u"";
}

// The definitions above are this file's; so is putting them back between tests.
[[maybe_unused]] const bool engine_reset = plat::os::add_state_reset(reset_engine_state);
