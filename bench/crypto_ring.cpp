// One product in the ring Z_q[x]/(x^N - 1) at N = 821, q = 4093: dense balanced residues,
// and a sparse ternary factor as the key wrap multiplies.
#include <benchmark/benchmark.h>

#include <random>

#include "crypto/ring/polynomial.h"
#include "crypto/state/engine_state.h"

namespace {

void fill(TPolynomial& p, std::mt19937& gen, int lo, int hi, int every) {
    std::uniform_int_distribution<int> coef(lo, hi);
    for (int i = 0; i < RING_ORDER; ++i)
        p.Set(i, i % every == 0 ? coef(gen) : 0);
}

void BM_RingProduct(benchmark::State& state) {
    reset_engine_state();
    std::mt19937 gen(1);
    TPolynomial a(-4093), b(-4093), c(-4093);
    fill(a, gen, -2046, 2046, 1);
    fill(b, gen, -2046, 2046, 1);
    for (auto _ : state) {
        c.Multiply(a, b);
        benchmark::DoNotOptimize(c.Coefficients());
    }
}
BENCHMARK(BM_RingProduct)->Unit(benchmark::kMicrosecond);

void BM_RingProductTernary(benchmark::State& state) {
    reset_engine_state();
    std::mt19937 gen(2);
    TPolynomial a(-4093), r(-3), c(-4093);
    fill(a, gen, -2046, 2046, 1);
    fill(r, gen, -1, 1, 3);
    for (auto _ : state) {
        c.Multiply(r, a);
        benchmark::DoNotOptimize(c.Coefficients());
    }
}
BENCHMARK(BM_RingProductTernary)->Unit(benchmark::kMicrosecond);

} // namespace
