// Throughput of the pair-table cipher: keying the byte-mode table, and enciphering and
// deciphering a 32 KiB block (one container block) and 64 MiB in such blocks, run by run and
// with several runs through the passes at once. The second reports x_one_run: how many times
// faster it is than the run-by-run path over the same bytes, measured in the same run, and
// fails when the two give different bytes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "crypto/charset/character_sets.h"
#include "crypto/cipher/pair_table.h"
#include "crypto/cipher/scramble.h"
#include "foundation/text/tstring.h"

namespace {

void key_bytes() {
    setup_charset(nullptr, 256);
    TString key(u"Correct-Horse_Battery~Staple!");
    init_sym_encoding(key);
}

std::vector<unsigned char> data_of(size_t n) {
    std::vector<unsigned char> d(n);
    for (size_t i = 0; i < n; ++i)
        d[i] = static_cast<unsigned char>(i * 131 + (i >> 9));
    return d;
}

void BM_KeyByteTable(benchmark::State& state) {
    for (auto _ : state) {
        key_bytes();
        benchmark::DoNotOptimize(trans_matriX.cell[0]);
    }
}
BENCHMARK(BM_KeyByteTable)->Unit(benchmark::kMillisecond);

void run(benchmark::State& state, char mode) {
    key_bytes();
    const auto total = static_cast<size_t>(state.range(0));
    auto data = data_of(total);
    TString err;
    if (mode == 'D')
        scramble(data.data(), 16, 'D', err); // builds the decoding table outside the timing
    for (auto _ : state) {
        for (size_t at = 0; at < total; at += 32768)
            scramble(data.data() + at, static_cast<int>(std::min<size_t>(32768, total - at)), mode, err);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(total));
}

void BM_Encipher(benchmark::State& state) { run(state, 'E'); }
void BM_Decipher(benchmark::State& state) { run(state, 'D'); }
BENCHMARK(BM_Encipher)->Arg(32 << 10)->Arg(64 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Decipher)->Arg(32 << 10)->Arg(64 << 20)->Unit(benchmark::kMicrosecond);

// The run-by-run path over data, and the time it took.
double one_run_pass(std::vector<unsigned char>& data, char mode) {
    TString err;
    const auto start = std::chrono::steady_clock::now();
    for (size_t at = 0; at < data.size(); at += 32768)
        scramble(data.data() + at, static_cast<int>(std::min<size_t>(32768, data.size() - at)), mode, err);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void run_together(benchmark::State& state, char mode) {
    key_bytes();
    const auto total = static_cast<size_t>(state.range(0));
    const auto original = data_of(total);
    TString err;
    const TCipherWay way = mode == 'E' ? TCipherWay::Encipher : TCipherWay::Decipher;
    if (way == TCipherWay::Decipher)
        scramble_runs(data_of(16).data(), 16, 32768, way, err);
    // The yardstick and the check: the run-by-run path over the same bytes, the median of three.
    std::vector<double> one_run;
    std::vector<unsigned char> reference;
    for (int i = 0; i < 3; ++i) {
        reference = original;
        one_run.push_back(one_run_pass(reference, mode));
    }
    std::sort(one_run.begin(), one_run.end());
    auto data = original;
    scramble_runs(data.data(), static_cast<long long>(total), 32768, way, err);
    if (data != reference) {
        state.SkipWithError("the runs together give other bytes than run by run");
        return;
    }
    double together = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        scramble_runs(data.data(), static_cast<long long>(total), 32768, way, err);
        together += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(total));
    state.counters["x_one_run"] = one_run[1] / (together / static_cast<double>(state.iterations()));
}

void BM_EncipherRuns(benchmark::State& state) { run_together(state, 'E'); }
void BM_DecipherRuns(benchmark::State& state) { run_together(state, 'D'); }
BENCHMARK(BM_EncipherRuns)->Arg(64 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecipherRuns)->Arg(64 << 20)->Unit(benchmark::kMicrosecond);

} // namespace
