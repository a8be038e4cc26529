#pragma once

// Integer helpers of the polynomial ring: gcd and inverses (each with a cache), base
// conversions and the base-87 value of key texts. The ring parameters RING_ORDER and
// NTRU_Q and the caches live with the engine state.

class TString;

long long abs64(long long x);
long long gcd(long long a, long long b);
// Extended Euclid on |a| and |b| (b != 0); x * |a| == gcd (mod |b|), x in 0..|b|-1.
long long xgcd(long long a, long long b, long long& x, long long& y);
// a mod b in 0..b-1 (b > 0).
long long mod(long long a, long long b);
void set_ntru_q(int q);
// The b in 1..|m|-1 with a * b = 1 (mod |m|); 0 when a and m share a factor.
long long get_int_inverse(long long a, long long m);
// Digits of v >= 0 in base 2..36, most significant first; "0" for 0.
void convert_base(TString& s, long long v, int base);
// x for n < 2, else x squared n - 1 times (wrapping in 64 bits).
long long power64(long long x, int n);
void swap(long long& a, long long& b);
// Base-87 value of up to nine characters over allowed_charS.
long long get_value(TString& s);
// Base-87 value of n characters (n <= 9); a character outside allowed_charS counts as its
// code modulo 87.
long long base87_value(const char16_t* s, int n);
// Inserts the base-87 digits of v >= 0 in front of s, at least `min` of them.
void insert_base87(TString& s, long long v, int min);
