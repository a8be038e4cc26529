#pragma once

// Inverse of a polynomial in Z_p[x]/(x^N - 1) for a prime p (q, or 3), by the extended
// Euclidean algorithm on integer residues: exact at every step, no fractions, no overflow.

class TPolynomial;

// out := a^-1 with out's modulus -p (balanced); false (out untouched) when a shares a
// factor with x^N - 1 modulo p.
bool exact_inverse(TPolynomial& out, const TPolynomial& a, int p);
