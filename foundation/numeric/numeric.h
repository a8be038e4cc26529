#pragma once

// Small numeric helpers: sign and clamping, digit counts, the system's rounding, chopping
// and comparison to a number of decimals, and little-endian byte values. The system's
// `long` is 32 bits; these take and give int32_t where it says long.

#include <cstdint>

// -1 for a negative value, 1 otherwise (0 included).
int sign(int32_t x);
long long habs(long long x);

// v clamped into lo..hi (lo wins when the range is empty); a clamp, not a test.
int inrange(int v, int lo, int hi);
double inrange(double v, double lo, double hi);

void swap(int& a, int& b);
void swap(double& a, double& b);

// How many decimal digits n needs; anything under 10, negatives too, counts as 1.
int digits_req(int n);
// Decimal digits of |n|; 0 for 0.
int num_int_digits(int n);

// How many steps of `step` cover v: rounds up for v >= 0, toward zero for negative v.
int32_t ceiling(int32_t v, int step);

// x rounded, cut or compared to d decimals, d taken into 0..5. The integer parts are 32-bit,
// so x * 10^d must stay within +-2,147,483,647.
double round(double x, int d);
double chop(double x, int d);
bool eq(float a, float b, int d);

// x truncated toward zero and limited to -2,147,483,647..2,147,483,647 (NaN gives 0).
int toint(double x);

// Reads 1 to 4 bytes, least significant first, as a signed number; -1 for n < 1.
int toint(const unsigned char* bytes, int n);
int32_t tolong(const unsigned char* bytes, int n);
// As toint, unsigned; 0 for n < 1.
unsigned touint(const unsigned char* bytes, int n);
uint32_t toulong(const unsigned char* bytes, int n);
