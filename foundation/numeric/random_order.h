#pragma once

// The system's own small pseudo-random generator (15-bit values, 0..32767) and the random
// orders drawn from it. The sequence for a seed is fixed: the settings-password scrambler
// derives its built-in check value from it, so it must never change.

#include <cstdint>

#include "foundation/lists/tlistn.h"

inline constexpr int SYS_RAND_MAX = 32767;

// Seeds the generator.
void sys_srand(uint32_t seed);
// The next value, 0..SYS_RAND_MAX.
int sys_rand();

// The seed last given by new_seed or random_order; 0 = not seeded yet.
extern uint32_t seeD;

// Seeds the generator with `seed`, or, for 0, with an odd seed drawn from the tick count.
void new_seed(unsigned seed);
// The odd seed that new_seed(0) draws from a tick count t: 31..18,031.
uint32_t seed_from_ticks(uint32_t t);

// Puts the n consecutive values from base on into elements 1..n, in a random order.
// An unseeded generator is reported and seeded from the tick count first.
void random_order(TListN<int>& list, int base);
