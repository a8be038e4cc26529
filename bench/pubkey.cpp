// Key-pair generation (random and from a creation key), key wrap and unwrap. The key files
// live in a folder of the run's own, removed at the end.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "crypto/pubkey/formats/key_files.h"
#include "crypto/pubkey/keypair/key_pair.h"
#include "crypto/pubkey/wrap/key_wrap.h"
#include "crypto/state/engine_state.h"
#include "foundation/sort/distribution_sort.h"
#include "foundation/text/tstring.h"

namespace {

// Puts the engine in a known state for one ring size. The reset runs before the two assignments,
// so the benchmark's own values are the ones in force on return.
void set_ring(const benchmark::State& state) {
    reset_engine_state();
    RING_ORDER = static_cast<int>(state.range(0));
    NTRU_Q = static_cast<int>(state.range(1));
}

void BM_RandomPair(benchmark::State& state) {
    set_ring(state);
    for (auto _ : state) {
        // A new pair and error text for each pass, so no pass starts from an earlier result;
        // building and destroying them counts in the time.
        TKeyPair pair;
        TString error;
        benchmark::DoNotOptimize(make_key_pair(pair, nullptr, error));
    }
}

void BM_PairFromCreationKey(benchmark::State& state) {
    set_ring(state);
    // Built once, outside the timed loop; passing its address instead of null is what sets this
    // run apart from BM_RandomPair.
    TString key(u"Creation-key-0042");
    for (auto _ : state) {
        TKeyPair pair;
        TString error;
        benchmark::DoNotOptimize(make_key_pair(pair, &key, error));
    }
}

// Owns the temporary folder for its lifetime. Copying is deleted because a copy's destructor would
// remove the folder while the other object still used it.
struct TWrapSetup {
    std::string dir;
    std::u16string pub, priv;
    TKeyPair pair;
    TWrapSetup() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zelvane-bench-pubkey-XXXXXX").string();
        // mkdtemp fills in the X's in place and returns null on failure; dir then stays empty,
        // which setup_pair reports as false and the destructor skips.
        if (mkdtemp(pattern.data()))
            dir = pattern;
    }
    ~TWrapSetup() {
        // With an error_code, a failed removal does not throw out of the destructor.
        std::error_code ec;
        if (!dir.empty())
            std::filesystem::remove_all(dir, ec);
    }
    TWrapSetup(const TWrapSetup&) = delete;
    TWrapSetup& operator=(const TWrapSetup&) = delete;
};

bool setup_pair(TWrapSetup& s, const benchmark::State& state) {
    set_ring(state);
    prepare_sort(37500);
    if (s.dir.empty())
        return false;
    const std::string pub = s.dir + "/bench_pubkey.bkey", priv = s.dir + "/bench_pubkey.vkey";
    // Widens char by char, which is enough for an ASCII path.
    s.pub.assign(pub.begin(), pub.end());
    s.priv.assign(priv.begin(), priv.end());
    TString error;
    // The && chain stops at the first failure, so nothing is saved unless the pair was made.
    return make_key_pair(s.pair, nullptr, error) && save_public_key(s.pair, s.pub.c_str()) > 0 &&
           save_private_key(s.pair, s.priv.c_str()) > 0;
}

void BM_Wrap(benchmark::State& state) {
    TWrapSetup s;
    if (!setup_pair(s, state)) {
        state.SkipWithError("no key pair");
        return;
    }
    for (auto _ : state) {
        TString key(u"FileKey0123456789abcXYZ"), text;
        benchmark::DoNotOptimize(append_epw(key, text, s.pub.c_str()));
    }
    delete_sort();
}

void BM_Unwrap(benchmark::State& state) {
    TWrapSetup s;
    if (!setup_pair(s, state)) {
        state.SkipWithError("no key pair");
        return;
    }
    TString key(u"FileKey0123456789abcXYZ"), block;
    // Wrapped once before the loop, so only the unwrap is measured.
    append_epw(key, block, s.pub.c_str());
    for (auto _ : state) {
        // Each pass reads its own copy, leaving block as it was wrapped; the copy is part of the
        // measured time.
        TString text(block), back;
        const auto got = read_epw(text, s.priv.c_str(), back);
        benchmark::DoNotOptimize(got);
        if (!(back == key)) {
            state.SkipWithError("the unwrap did not give the key back");
            // Leaves the loop rather than the function, so delete_sort still runs.
            break;
        }
    }
    delete_sort();
}

} // namespace

// In each Args pair the first number becomes RING_ORDER and the second NTRU_Q: {821, 4093} runs
// with order 821 and modulus 4093.
BENCHMARK(BM_RandomPair)->Args({821, 4093})->Args({857, 4283})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PairFromCreationKey)->Args({821, 4093})->Args({857, 4283})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Wrap)->Args({821, 4093})->Args({857, 4283})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Unwrap)->Args({821, 4093})->Args({857, 4283})->Unit(benchmark::kMillisecond);
