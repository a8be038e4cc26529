#pragma once

// How a TPolynomial is stored: a three-byte header (method letter, ring-order character,
// modulus character) and a body in the method that the writer estimates smallest. The
// header characters are allowed_charS[i] for N = n_choicE[i] and q = q_choicE[j], "^" for
// a polynomial modulo 3. Every header read sets the engine's N, and q unless it marks a
// polynomial modulo 3, so the key files and key blocks carry their ring with them.
//
//   'D' index, value of each non-zero coefficient     'E' every value from 0 to the degree
//   'F' positions of the zeros, count, sign bits        'G' positions of the non-zeros, ...
//   'H' positions in value order, nibble differences    'I' the same, byte differences
//   'd', 'e' the text forms of 'D' and 'E'; 'S' a marker that only sets N and q;
//   'J' a diagnostic 'E' that readers refuse.

#include "crypto/ring/polynomial.h"
#include "foundation/lists/tlistn.h"
#include "foundation/lists/tlistr.h"

class TString;

// The method letter last written or read, and the sizes guessed when 'D' and 'E' were last
// weighed against each other.
extern char methoD;
extern int size_D;
extern int size_E;

// One coefficient of a polynomial written in value order ('H', 'I').
struct TPolyItem {
    int value = 0;
    int index = 0;
    int Value() const { return value; }
    bool operator<(const TPolyItem& b) const { return value < b.value; }
};

bool save_header(unsigned char* buf, char method, int m);
// False for an invalid header, which changes nothing. A valid one sets RING_ORDER, and
// NTRU_Q (emptying the inverse cache) for a modulus other than 3; m becomes -3 or -q.
bool get_header(char& method, int& m, const unsigned char* buf);
int expected_size(int n, int range, int t);
// 'D' or 'E' for p by the size estimate with one-unit values up to t.
char smallest_method(const TPolynomial& p, int t);
// 'H' or 'I'; fills the list in value order and turns the values into differences.
char choose_hi(const TPolynomial& p, TListR<TPolyItem>& list);
// Writes the list to a text file for debugging, one "k: value" line each.
bool save_array(const char16_t* path, TListN<int>& list);
