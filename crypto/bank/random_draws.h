#pragma once

// Texts, bytes, keys and sequences drawn from the generator bank.

#include "foundation/lists/tlistn.h"

class TString;

// A random text of min..max characters over the current character set; the first
// character is never the set's first one unless first_ok. `where` names the caller in the
// report of a missing set.
void random_str(TString& out, int min, int max, bool first_ok, const char* where);
// n bytes of the bank: they follow from its keying, so they are for the stored formats'
// draws only, never for a secret (those come from plat::os::kernel_random_bytes).
void random_bytes(unsigned char* buf, int n);
// An easily typed key over url_charS (which it leaves current): 10 to 15 positions, no
// symbol first, last or after a symbol.
void create_easy_key(TString& out);
// A draw of a value in lo..hi inclusive.
using TDrawValue = long long (*)(long long lo, long long hi);
// Draws n distinct elements of the pool into out, each by draw(1, elements left), which
// then trade places with the last one left; the pool keeps those not drawn. False (nothing
// changed) when the pool has fewer than n.
bool draw_from_pool(TListN<int>& out, int n, TListN<int>& pool, TDrawValue draw);
// draw_from_pool over the bank's random.
bool random_seq(TListN<int>& out, int n, TListN<int>& pool);
// A random arrangement of 1..m (m = the list's size), cut to n elements (n = 0: all).
void random_seq(TListN<int>& list, int n);
// list[i] := i for every element.
void consecutive(TListN<int>& list);
// Widens x in [lo, hi] to a random w-digit base-87 number that reduces back to x - lo
// (modulo the width of the range), so the range does not show in the digits.
long long de_restrictx(long long x, long long lo, long long hi, int w);
