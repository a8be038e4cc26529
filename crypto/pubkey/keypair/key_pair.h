#pragma once

// A VAVI-2d2 key pair in the current ring (RING_ORDER, NTRU_Q), laid out as in the key files:
// h1 and h2 (mod q) are public; P1 (mod 3) and f (mod q) are private.

#include "crypto/ring/polynomial.h"

class TString;

struct TKeyPair {
    TKeyPair() = default;
    // A copy is made whole, each piece with its own modulus.
    TKeyPair(const TKeyPair&) = default;
    // Assigning polynomials copies coefficients only, so a pair assigned from one of another
    // ring would keep this ring's moduli: a pair is copied, never assigned.
    TKeyPair& operator=(const TKeyPair&) = delete;

    TPolynomial h1{-4093};
    TPolynomial h2{-4093};
    TPolynomial P1{-3};
    TPolynomial f{-4093};
};

// Non-zero coefficients of the pieces of a pair (odd, so each has the value 1 at x = 1).
int pair_weight_f(int n);
int pair_weight_g();
int pair_weight_b(int n);

// The largest magnitude that a coefficient of 3 r a + b m can reach for any r and m the key
// wrap can draw, with a = f h1 and b = f h2 (both balanced modulo q).
long long wrap_bound(const TPolynomial& a, const TPolynomial& b);

// Makes a pair: from the creation key (9 to 45 characters of allowed_charS; the same key
// gives the same pair for the same ring), or at random when it is null. False with an
// error text when no pair passed the checks.
bool make_key_pair(TKeyPair& pair, const TString* creation_key, TString& error);

// Writes the public key file; and the private key into the memory block, where it waits to
// be enciphered under the master password. Both give the byte count, 0 on failure.
int save_public_key(TKeyPair& pair, const char16_t* path);
int save_private_key(TKeyPair& pair, const char16_t* path);
