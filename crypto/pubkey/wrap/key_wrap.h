#pragma once

// The key wrap: a file key of 9 to 45 characters is packed into a polynomial m modulo 3
// (groups of nine characters from its end, 37 trits each) and stored ahead of the data as
// e = 3 r h1 + h2 m modulo q, with a fresh random r; the private key (P1, f) gives
// m = P1 ((f e mod q) mod 3) back.
//
// append_epw: > 0 the size of the output (file size or text length); 0 no public key
// given; -1 public key not readable, or refused by its check (public_key_check.h); -2 key
// block not appended; -3 the key not packable.
// read_epw: 'Y' unwrapped, more data follows; 'L' unwrapped, the source ends; '1' private
// key not readable; '3' private key source holds more than two polynomials; a method
// letter: its second polynomial failed; 'h'/'H' key block not readable (file/text); 'u'/'U'
// key block of an unknown method; 'N'/'Q' key block of another ring order/modulus; 'P'
// the unwrapped key is not 9 to 45 characters (wrong private key or damaged block).

class TDiskFile;
class TPolynomial;
class TString;

int append_epw(TString& key, TDiskFile& out, const char16_t* pub);
int append_epw(TString& key, TString& out, const char16_t* pub);
// A null or empty priv reads the private key from the memory block, which is cleared
// once it has been read, whatever the outcome.
char read_epw(TDiskFile& in, const char16_t* priv, TString& key);
char read_epw(TString& text, const char16_t* priv, TString& key);

void encrypt_msg(TPolynomial& e, TPolynomial& m, TPolynomial& h1, TPolynomial& h2);
void decrypt_msg(TPolynomial& m, TPolynomial& e, TPolynomial& P1, TPolynomial& f);

// Zeroes the memory block and its counters.
void clear_memory_block();
