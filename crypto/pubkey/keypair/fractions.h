#pragma once

// Fractions a/b of 64-bit integers. Kept reduced: b > 0, gcd(a, b) = 1, zero as 0/1.

// Reduces a/b; true when it had to divide, false when b is 0.
bool simplify(long long& a, long long& b);
// Least common multiple of two denominators.
long long common_denom(long long b, long long d);
// Index of the highest set bit (0 for 1), -1 for x <= 0.
int num_bits(long long x);
// -1 when x < y, else the largest k for which x halved k times is still >= y.
int num_bits(long long x, long long y);
void add_fractions(long long& a, long long& b, long long c, long long d);
// a/b into 0 <= value < m.
void mod_fraction(long long& a, long long& b, int m);
void multiply_fractions(long long& a, long long& b, long long c, long long d);
bool ge(long long a, long long b, long long c, long long d);
bool gt(long long a, long long b, long long c, long long d);
// The largest power of two that divides x; 0 for x = 0, which has none.
long long even_factors(long long x);
