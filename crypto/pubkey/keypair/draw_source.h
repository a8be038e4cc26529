#pragma once

// Where TPolynomial::Random draws from. A key pair made from a creation key must come out
// the same every time, so its draws come from the generator bank keyed by that key; a
// random pair and the per-wrap r must be unpredictable, so they come from the kernel. The
// kernel is the default; a scope selects the bank for as long as it lives.

#include "foundation/lists/tlistn.h"

enum class TDrawSource { kernel, bank };

extern TDrawSource poly_draW;

class TScopedDrawSource {
public:
    explicit TScopedDrawSource(TDrawSource source) : previous_(poly_draW) { poly_draW = source; }
    ~TScopedDrawSource() { poly_draW = previous_; }
    TScopedDrawSource(const TScopedDrawSource&) = delete;
    TScopedDrawSource& operator=(const TScopedDrawSource&) = delete;

private:
    TDrawSource previous_;
};

// A value in lo..hi inclusive from the current source.
long long draw_value(long long lo, long long hi);
// n distinct elements of the pool into out, drawn as the bank's random_seq draws them; the
// pool keeps the others.
bool draw_seq(TListN<int>& out, int n, TListN<int>& pool);
// Uniform in 0..n-1 (n > 0) from the kernel's generator.
unsigned long long kernel_below(unsigned long long n);
