// Dealing the pair tables from the generator bank.
#include "crypto/cipher/pair_table.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "crypto/bank/generator_bank.h"
#include "crypto/charset/character_sets.h"
#include "foundation/diag/debug_msg.h"
#include "foundation/text/tstring.h"

namespace {

// Builds from a key a table that replaces each pair of symbols by another pair, and the inverse
// table for reading back. init_sym_encoding restores a remembered keying or has deal_tables key
// the bank, clear and size the tables, shuffle all pairs in choiceS and deal them out cell by
// cell. init_sym_decoding then inverts the result and must run before the decode functions are
// used. Tables, bank and character set are shared globals: the set has to be current before
// keying, and the tables go on using the set they were dealt for through char_ptR and BASE_SIZE.
constexpr uint16_t UNASSIGNED_CELL = ('*' << 8) | '*';

void report_matrix(const char16_t* head, int i, int j, const char16_t* tail) {
    TString text(head);
    text << i << u"," << j << tail << u"\n   Charset=" << charset_name(char_ptR) << u" BASE_SIZE=" << BASE_SIZE;
    debug_msg(text.Str_ptr(), 1);
}

// The symbol held at index k of the tables' alphabet, as a character.
char16_t symbol_char(int k) { return char_ptR ? static_cast<char16_t>(char_ptR[k]) : static_cast<char16_t>(k); }

int symbol_index(unsigned c) {
    if (!char_ptR)
        return c < 256 ? static_cast<int>(c) : -1;
    if (c >= 128)
        return -1;
    // Characters outside the set are stored with an index not below BASE_SIZE, which becomes -1
    // here.
    const int k = lookup_indeX[c];
    return k < BASE_SIZE ? k : -1;
}

} // namespace

// Both tests count: tables_keyeD falls as soon as a new keying starts, while the first cell may
// still be filled from the last one.
bool tables_set_up() { return tables_keyeD && trans_matriX.assigned[0]; }

// Wraps an index that is at most one step outside the table: with 88 symbols, -1 becomes 87 and 88
// becomes 0.
int fix(int k) {
    if (k < 0)
        return k + BASE_SIZE;
    if (k >= BASE_SIZE)
        return k - BASE_SIZE;
    return k;
}

void save_item(uint16_t& item, int i, int j) { item = static_cast<uint16_t>(pair_index(i, j)); }
void assign_item(uint16_t& dst, uint16_t src) { dst = src; }
void swap_item(uint16_t& a, uint16_t& b) { std::swap(a, b); }

bool get_coord(uint16_t cell, int& i, int& j) {
    // A cell packs a pair into 16 bits, the first symbol's index in the high byte and the second's
    // in the low byte. That is why a set can have at most 256 symbols.
    i = cell >> 8;
    j = cell & 255;
    return i < BASE_SIZE && j < BASE_SIZE;
}

bool get_coord(const char16_t* pair, int& i, int& j) {
    // In byte mode this refuses, so the functions on wide characters return false there and leave
    // the pair as it was.
    if (!char_ptR)
        return false;
    i = symbol_index(pair[0]);
    j = symbol_index(pair[1]);
    return i >= 0 && j >= 0;
}

namespace {

bool map_byte_pair(unsigned char* pair, const TPairTable& table) {
    const int i = symbol_index(pair[0]);
    const int j = symbol_index(pair[1]);
    // Both symbols are checked before either is written, so a refused pair stays unchanged.
    if (i < 0 || j < 0)
        return false;
    const uint16_t v = table.cell[pair_index(i, j)];
    pair[0] = static_cast<unsigned char>(char_ptR ? char_ptR[v >> 8] : v >> 8);
    pair[1] = static_cast<unsigned char>(char_ptR ? char_ptR[v & 255] : v & 255);
    return true;
}

bool map_char_pair(char16_t* pair, const TPairTable& table) {
    int i = 0, j = 0;
    if (!get_coord(pair, i, j))
        return false;
    const uint16_t v = table.cell[pair_index(i, j)];
    pair[0] = symbol_char(v >> 8);
    pair[1] = symbol_char(v & 255);
    return true;
}

} // namespace

bool encode_pair_byte(unsigned char* pair) { return map_byte_pair(pair, trans_matriX); }
bool decode_pair_byte(unsigned char* pair) { return map_byte_pair(pair, decoding_matriX); }
bool encode_pair_ch(char16_t* pair) { return map_char_pair(pair, trans_matriX); }
bool decode_pair_ch(char16_t* pair) { return map_char_pair(pair, decoding_matriX); }

bool is_different(uint16_t item, int i, int j) {
    const int x = item >> 8;
    const int y = item & 255;
    // A pair that would leave either symbol as it was is refused: cell 3,5 takes neither 3,y nor
    // x,5.
    if (x == i || y == j)
        return false;
    // The four diagonal neighbours are compared, wrapping at the edges: with 88 symbols, cell 0,0
    // looks at 87,87 and 87,1 and 1,87 and 1,1. Neighbours not dealt yet put no limit on the
    // choice.
    const int rows[2] = {fix(i - 1), fix(i + 1)};
    const int cols[2] = {fix(j - 1), fix(j + 1)};
    for (const int r : rows)
        for (const int c : cols) {
            const int k = pair_index(r, c);
            if (trans_matriX.assigned[k]) {
                const uint16_t v = trans_matriX.cell[k];
                if ((v >> 8) == x || (v & 255) == y)
                    return false;
            }
        }
    return true;
}

bool is_similar(const TPairTable& table, int a, int b) {
    // a and b are cell indexes as pair_index makes them. An unfilled cell is similar to nothing.
    if (!table.assigned[a] || !table.assigned[b])
        return false;
    const uint16_t u = table.cell[a];
    const uint16_t v = table.cell[b];
    return (u >> 8) == (v >> 8) || (u & 255) == (v & 255);
}

void set_tm_size() {
    if (!charseTP && charset_sizE == 0) {
        report_no_charset("set_tm_size");
        return;
    }
    if (charset_sizE < 1 || charset_sizE > MAX_BASE) {
        // The tables hold at most 256 symbols; a larger size would deal outside them.
        TString text(u"Invalid charset size in set_tm_size(): ");
        text << charset_sizE;
        debug_msg(text.Str_ptr(), 1);
        return;
    }
    // A refused size returns before this point and leaves the old values standing, which is how
    // deal_tables notices the refusal.
    BASE_SIZE = charset_sizE;
    MATRIX_SIZE = BASE_SIZE * BASE_SIZE;
    char_ptR = charseTP;
    // Both tables are emptied: is_different must see only cells of the present deal, and
    // init_sym_decoding rebuilds only when its first cell is unassigned.
    for (int i = 0; i < BASE_SIZE; ++i)
        for (int j = 0; j < BASE_SIZE; ++j) {
            const int k = pair_index(i, j);
            // The filler reads as the pair 42,42, which is a real pair in a set of more than 42
            // symbols. The assigned flag, not the cell's value, tells whether a cell is filled.
            trans_matriX.cell[k] = decoding_matriX.cell[k] = UNASSIGNED_CELL;
            trans_matriX.assigned[k] = decoding_matriX.assigned[k] = 0;
        }
    if (char_ptR) {
        // The fill is the first index past the set, 88 for a set of 88, so symbol_index can tell
        // absent characters. 255 is the most a byte holds.
        std::memset(lookup_indeX, std::min(BASE_SIZE, 255), sizeof lookup_indeX);
        for (int i = 0; i < BASE_SIZE && char_ptR[i]; ++i) {
            const auto c = static_cast<unsigned char>(char_ptR[i]);
            if (c < 128)
                lookup_indeX[c] = static_cast<unsigned char>(i);
        }
    }
}

namespace {

// Everything a keying sets, as it left it.
struct TKeying {
    std::u16string key;
    const char* charset = nullptr;
    int charset_size = 0;
    int num_rng = 0, curr_rng = 0;
    // One row for each array of bank_arrayS, in that order; a new array there needs another row
    // here and a higher count in both copy loops.
    long long bank[6][MAX_RNG] = {};
    unsigned long long reciprocal[MAX_RNG] = {};
    long long reciprocal_for[MAX_RNG] = {};
    long long min_mod_div = 0, max_range = 0;
    std::unique_ptr<TPairTable> trans, decoding;
    std::vector<uint16_t> choices;
    unsigned char lookup[128] = {};
    const char* tables_charset = nullptr;
    int base = 0, matrix = 0;
};

constexpr size_t MEMO_KEYINGS = 8;
bool memo_oN = false;
std::vector<std::unique_ptr<TKeying>> memO;

long long* const bank_arrayS[6] = {keY, r_mulT, r_offseT, init_seeD, mod_diV, encoding_seeD};

std::u16string text_of(const TString& key) { return std::u16string(key.Str_ptr(), static_cast<size_t>(key.Length())); }

void remember_keying(const std::u16string& key) {
    auto k = std::make_unique<TKeying>();
    k->key = key;
    k->charset = charseTP;
    k->charset_size = charset_sizE;
    k->num_rng = num_RNG;
    // The position and the generator states are taken after the deal, so draws that follow a
    // restore continue as they would after dealing anew.
    k->curr_rng = curr_RNG;
    for (int a = 0; a < 6; ++a)
        std::copy(bank_arrayS[a], bank_arrayS[a] + MAX_RNG, k->bank[a]);
    std::copy(mod_reciprocaL, mod_reciprocaL + MAX_RNG, k->reciprocal);
    std::copy(mod_reciprocaL_for, mod_reciprocaL_for + MAX_RNG, k->reciprocal_for);
    k->min_mod_div = MIN_MOD_DIV;
    k->max_range = MAX_RANGE;
    k->trans = std::make_unique<TPairTable>(trans_matriX);
    k->decoding = std::make_unique<TPairTable>(decoding_matriX);
    k->choices.assign(choiceS, choiceS + MAX_CELLS);
    std::copy(lookup_indeX, lookup_indeX + 128, k->lookup);
    k->tables_charset = char_ptR;
    k->base = BASE_SIZE;
    k->matrix = MATRIX_SIZE;
    // When eight keyings are held, the one stored first goes. Restoring a keying does not move it
    // back in the order.
    if (memO.size() == MEMO_KEYINGS)
        memO.erase(memO.begin());
    memO.push_back(std::move(k));
}

bool restore_keying(const std::u16string& key) {
    for (const auto& k : memO) {
        // The same key gives other tables under another set or size, so all three must match. The
        // set is compared by address.
        if (k->key != key || k->charset != charseTP || k->charset_size != charset_sizE)
            continue;
        num_RNG = k->num_rng;
        curr_RNG = k->curr_rng;
        for (int a = 0; a < 6; ++a)
            std::copy(k->bank[a], k->bank[a] + MAX_RNG, bank_arrayS[a]);
        std::copy(k->reciprocal, k->reciprocal + MAX_RNG, mod_reciprocaL);
        std::copy(k->reciprocal_for, k->reciprocal_for + MAX_RNG, mod_reciprocaL_for);
        MIN_MOD_DIV = k->min_mod_div;
        MAX_RANGE = k->max_range;
        trans_matriX = *k->trans;
        // The copy was taken right after a deal, when this table was still empty, so
        // init_sym_decoding has to be called after a restore as well.
        decoding_matriX = *k->decoding;
        std::copy(k->choices.begin(), k->choices.end(), choiceS);
        std::copy(k->lookup, k->lookup + 128, lookup_indeX);
        char_ptR = k->tables_charset;
        BASE_SIZE = k->base;
        MATRIX_SIZE = k->matrix;
        tables_keyeD = true;
        return true;
    }
    return false;
}

bool deal_tables(TString& key);

} // namespace

void set_keying_memo(bool on) {
    memo_oN = on;
    // Switching the memo off also discards the remembered keyings, each of which holds its key
    // text.
    if (!on)
        memO.clear();
}

bool init_sym_encoding(TString& key) {
    if (!memo_oN)
        return deal_tables(key);
    const std::u16string text = text_of(key);
    // Without a current set the search is skipped, so that deal_tables reports the missing set
    // instead of a restore hiding it.
    if (charseTP || charset_sizE != 0)
        if (restore_keying(text))
            return true;
    // A keying that failed is not remembered, so the next call with that key tries again.
    if (!deal_tables(key))
        return false;
    remember_keying(text);
    return true;
}

namespace {

bool deal_tables(TString& key) {
    if (!charseTP && charset_sizE == 0) {
        report_no_charset("init_sym_encoding");
        return false;
    }
    // Until this keying completes, nothing may be enciphered under the tables of the last one.
    tables_keyeD = false;
    // The bank must be keyed before the shuffle below, which takes its random numbers from it.
    if (!create_keys_pw(key))
        return false;
    set_tm_size();
    // set_tm_size returns nothing, so a refused size shows only as tables that do not match the
    // current set.
    if (BASE_SIZE != charset_sizE || char_ptR != charseTP)
        return false;
    const int b = BASE_SIZE;
    const int cells = b * b;

    for (int i = 0; i < b; ++i)
        for (int j = 0; j < b; ++j)
            save_item(choiceS[i * b + j], i, j);

    // Entry k - 1 trades places with a later one, never with itself. A set of 88 has 7,744 cells
    // and takes 7,742 calls of random; a change to their number or order would give other tables
    // for the same key.
    for (int k = 1; k <= cells - 2; ++k)
        swap_item(choiceS[k - 1], choiceS[random(k, cells - 1)]);

    int d = 0;
    for (int i = 0; i < b; ++i)
        for (int j = 0; j < b; ++j) {
            // Entries before d are dealt. The search takes the first remaining pair that
            // is_different accepts for this cell.
            int p = d;
            while (p < cells && !is_different(choiceS[p], i, j))
                ++p;
            // When no remaining pair fits, the next one is dealt all the same, so the neighbour
            // rule is a preference and not a guarantee.
            if (p == cells)
                p = d;
            const int k = pair_index(i, j);
            trans_matriX.cell[k] = choiceS[p];
            trans_matriX.assigned[k] = 1;
            // The pair passed over at d moves to the gap at p and stays available. Each pair is
            // thus dealt exactly once, which makes the table invertible.
            if (p != d)
                swap_item(choiceS[p], choiceS[d]);
            ++d;
        }

    for (int i = 0; i < b; ++i)
        for (int j = 0; j < b; ++j) {
            const int k = pair_index(i, j);
            if (!trans_matriX.assigned[k]) {
                report_matrix(u"Encoding matrix element [", i, j, u"] has not been initialized");
                return false;
            }
            int x = 0, y = 0;
            if (!get_coord(trans_matriX.cell[k], x, y)) {
                report_matrix(u"Encoding matrix element [", i, j, u"] holds a symbol outside the set");
                return false;
            }
        }
    // Set only after each cell has passed the check; until then tables_set_up answers false.
    tables_keyeD = true;
    return true;
}

} // namespace

void init_sym_decoding() {
    // Repeated calls cost nothing once the table is built, and without a completed keying the call
    // does nothing.
    if (decoding_matriX.assigned[0] || !tables_set_up())
        return;
    const int b = BASE_SIZE;
    for (int i = 0; i < b; ++i)
        for (int j = 0; j < b; ++j) {
            int x = 0, y = 0;
            if (!get_coord(trans_matriX.cell[pair_index(i, j)], x, y)) {
                TString text(u"Cannot find coord of trans_matriX[");
                text << i << u"," << j << u"] k=" << x << u" n=" << y;
                debug_msg(text.Str_ptr(), 1);
                return;
            }
            // Swaps position and content: if cell 3,5 holds 10,2, then decoding cell 10,2 receives
            // 3,5.
            const int k = pair_index(x, y);
            save_item(decoding_matriX.cell[k], i, j);
            decoding_matriX.assigned[k] = 1;
        }
    // As many cells are written as the table has, so a gap here would mean that two cells of
    // trans_matriX hold the same pair.
    for (int r = 0; r < b; ++r)
        for (int c = 0; c < b; ++c)
            if (!decoding_matriX.assigned[pair_index(r, c)]) {
                TString text(u"Decoding matrix element [:");
                text << r << u"," << c << u"] has not been initialized";
                debug_msg(text.Str_ptr(), 1);
                return;
            }
}

void copy_tm(TPairTable& dst, const TPairTable& src) {
    // Copies the part in use for the current BASE_SIZE; cells of dst outside it keep their
    // contents.
    for (int i = 0; i < BASE_SIZE; ++i)
        for (int j = 0; j < BASE_SIZE; ++j) {
            const int k = pair_index(i, j);
            dst.cell[k] = src.cell[k];
            dst.assigned[k] = src.assigned[k];
        }
}
