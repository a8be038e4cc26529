// The two passes of the pair-table cipher.
#include "crypto/cipher/scramble.h"

#include <vector>

#include "crypto/bank/random_draws.h"
#include "crypto/charset/character_sets.h"
#include "crypto/cipher/pair_table.h"
#include "crypto/state/engine_state.h"
#include "foundation/diag/debug_msg.h"
#include "foundation/text/tstring.h"

namespace {

// Maps the pairs at p = from, from - 1, ..., to (from >= to). The pair at p shares its
// second symbol with the first symbol just written at p + 1, so that symbol is carried in
// a register instead of being stored and reloaded.
void backward_pass(unsigned char* d, int from, int to, const uint16_t* table) {
    if (from < to)
        return;
    unsigned carry = d[from + 1];
    for (int p = from; p >= to; --p) {
        const uint16_t v = table[(static_cast<unsigned>(d[p]) << 8) | carry];
        d[p + 1] = static_cast<unsigned char>(v & 255);
        carry = v >> 8;
    }
    d[to] = static_cast<unsigned char>(carry);
}

// Maps the pairs at p = from, from + 1, ..., to (from <= to).
void forward_pass(unsigned char* d, int from, int to, const uint16_t* table) {
    if (from > to)
        return;
    unsigned carry = d[from];
    for (int p = from; p <= to; ++p) {
        const uint16_t v = table[(carry << 8) | d[p + 1]];
        d[p] = static_cast<unsigned char>(v >> 8);
        carry = v & 255;
    }
    d[to + 1] = static_cast<unsigned char>(carry);
}

// Runs both passes over symbol indices.
void run_passes(unsigned char* d, int n, bool encipher) {
    if (encipher) {
        backward_pass(d, n - 2, 0, trans_matriX.cell);
        forward_pass(d, 1, n - 2, trans_matriX.cell);
    } else {
        init_sym_decoding();
        backward_pass(d, n - 2, 1, decoding_matriX.cell);
        forward_pass(d, 0, n - 2, decoding_matriX.cell);
    }
}

bool not_set_up(TString& err, const char16_t* report) {
    if (tables_set_up())
        return false;
    err = u"Software error";
    debug_msg(report, 1);
    return true;
}

// Alphabet mode for bytes: a pair is mapped only when both are members.
void scramble_members(unsigned char* data, int n, bool encipher) {
    auto map = [&](int p, const TPairTable& t) {
        unsigned char* pair = data + p;
        const int i = pair[0] < 128 ? lookup_indeX[pair[0]] : BASE_SIZE;
        const int j = pair[1] < 128 ? lookup_indeX[pair[1]] : BASE_SIZE;
        if (i >= BASE_SIZE || j >= BASE_SIZE)
            return;
        const uint16_t v = t.cell[pair_index(i, j)];
        pair[0] = static_cast<unsigned char>(char_ptR[v >> 8]);
        pair[1] = static_cast<unsigned char>(char_ptR[v & 255]);
    };
    if (encipher) {
        for (int p = n - 2; p >= 0; --p)
            map(p, trans_matriX);
        for (int p = 1; p <= n - 2; ++p)
            map(p, trans_matriX);
    } else {
        init_sym_decoding();
        for (int p = n - 2; p >= 1; --p)
            map(p, decoding_matriX);
        for (int p = 0; p <= n - 2; ++p)
            map(p, decoding_matriX);
    }
}

// Symbol index of a text character in the tables' alphabet, -1 when it is none.
int text_symbol(char16_t c) {
    if (!char_ptR || c >= 128)
        return -1;
    const int k = lookup_indeX[c];
    return k < BASE_SIZE ? k : -1;
}

} // namespace

bool scramble(unsigned char* data, int n, char mode, TString& err) {
    err = u"";
    if (not_set_up(err, u"Symmetric encoding matrix (byte) is not setup yet"))
        return false;
    if (n < 2 || !data)
        return true;
    if (char_ptR)
        scramble_members(data, n, mode == 'E');
    else
        run_passes(data, n, mode == 'E');
    return true;
}

bool scramble(TString& text, char mode, bool salt, TString& err) {
    err = u"";
    if (not_set_up(err, u"Symmetric encoding matrix (char) is not setup yet"))
        return false;
    if (text.Length() < 2)
        return true;
    const bool encipher = mode == 'E';
    const TString original(text);
    if (encipher && salt)
        insert_salt(text);

    const int n = text.Length();
    const char16_t* s = text.Str_ptr();
    std::vector<unsigned char> symbols(static_cast<size_t>(n));
    int last_bad = -1;
    bool bad_beyond_first = false;
    for (int i = 0; i < n; ++i) {
        const int k = text_symbol(s[i]);
        if (k < 0) {
            last_bad = i;
            bad_beyond_first = bad_beyond_first || i >= 1;
        } else {
            symbols[static_cast<size_t>(i)] = static_cast<unsigned char>(k);
        }
    }
    if (last_bad >= 0) {
        // The pair and pass where the two passes would have stopped. The report names the
        // position and the code of the offending character, never the text itself.
        int p = 0;
        const char16_t* pass = u" D2)";
        if (encipher) {
            p = last_bad < n - 2 ? last_bad : n - 2;
            pass = u" E1)";
        } else if (n >= 3 && bad_beyond_first) {
            p = last_bad < n - 2 ? last_bad : n - 2;
            pass = u" D1)";
        }
        const char16_t code = text_symbol(s[p]) < 0 ? s[p] : s[p + 1];
        err = u"Invalid chars in: text @ position=";
        err << p << u" (=code " << static_cast<int>(code) << pass;
        text = original;
        return false;
    }

    run_passes(symbols.data(), n, encipher);
    TString result(n);
    for (int i = 0; i < n; ++i)
        result << static_cast<char16_t>(char_ptR[symbols[static_cast<size_t>(i)]]);
    text = result;
    if (!encipher && salt)
        remove_salt(text);
    return true;
}

void insert_salt(TString& text) {
    TString first;
    random_str(first, 1, 1, false, "insert_salt1");
    if (first.Length() == 0)
        return;
    const int index = index_in_set(charseTP, charset_sizE, first[0]);
    const int k = index * 4 / charset_sizE;
    TString salt(first);
    if (k > 0) {
        TString rest;
        random_str(rest, k, k, true, "insert_rest");
        salt << rest;
    }
    salt << text;
    text = salt;
}

void remove_salt(TString& text) {
    if (text.Length() == 0 || !charseTP || charset_sizE < 1)
        return;
    const int index = index_in_set(charseTP, charset_sizE, text[0]);
    if (index < 0)
        return;
    const int k = 1 + index * 4 / charset_sizE;
    TString rest(k < text.Length() ? text.Str_ptr() + k : u"");
    text = rest;
}
