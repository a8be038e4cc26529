#pragma once

// The two key files of a key pair, each two polynomials with nothing before, between or
// after them: the public key file (".bkey") h1 then h2, both modulo q; the private key
// file (".vkey") P1 modulo 3 then f modulo q. Without a path both work on the memory
// block, where a deciphered private key is handed on.

class TDiskFile;
class TPolynomial;

// The file's size (the block's length without a path), 0 on failure; a file that could
// not be written completely is removed.
int save_poly(TPolynomial& p1, TPolynomial& p2, char16_t, char16_t, const char16_t* path);
// 'Y' success (a source that ends after p1 leaves p2 as it was); '1' the source or p1
// failed; '3' data after p2, or p2 is a marker or has no reader; a method letter: p2 failed.
char read_poly(TPolynomial& p1, TPolynomial& p2, char16_t, char16_t, const char16_t* path);
// read_poly's letters over a source already open (a file, or the memory block from its start).
char read_poly_pair(TPolynomial& p1, TPolynomial& p2, TDiskFile& source);
