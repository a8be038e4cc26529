// Throughput of the pair-table cipher: keying the byte-mode table, and enciphering and
// deciphering a 32 KiB block (one container block) and 64 MiB in such blocks.
#include <benchmark/benchmark.h>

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
    if (mode == 'D') scramble(data.data(), 16, 'D', err); // builds the decoding table outside the timing
    for (auto _ : state) {
        for (size_t at = 0; at < total; at += 32768)
            scramble(data.data() + at, static_cast<int>(std::min<size_t>(32768, total - at)), mode, err);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(total));
}

void BM_Encipher(benchmark::State& state) {
    run(state, 'E');
}
void BM_Decipher(benchmark::State& state) {
    run(state, 'D');
}
BENCHMARK(BM_Encipher)->Arg(32 << 10)->Arg(64 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Decipher)->Arg(32 << 10)->Arg(64 << 20)->Unit(benchmark::kMicrosecond);

} // namespace
