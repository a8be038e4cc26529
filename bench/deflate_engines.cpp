// The deflate and inflate engines packaged for this system, on the same 1 MiB blocks of real
// text and of noise: zlib (the yardstick, at the default level 6 and at level 1), libdeflate
// (at 6, which the archives use, and at 5, 4 and 1) and ISA-L (at its levels 1 to 3). Each
// block is deflated by itself, as the container's blocks are, and inflated back from zlib's
// level 6 output, which every engine must read. Each result carries
// its time as a multiple of zlib's in the same run ("x_zlib": deflate beside zlib -6, inflate
// beside zlib's inflate) and the size it made ("ratio", packed / plain). The opening of each
// libdeflate level 6 block for the next to follow (the walk of its codes) is timed beside
// zlib's inflate of the same block ("x_zlib") and libdeflate's deflate of it ("x_deflate").
#include <benchmark/benchmark.h>

#include <isa-l.h>
#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/real_text.h"
#include "platform/zip/stream_join.h"

namespace {

using Clock = std::chrono::steady_clock;
using TBytes = std::vector<unsigned char>;

constexpr size_t BLOCK = 1u << 20;
constexpr size_t BLOCKS = 32;

const std::vector<TBytes>& blocks(bool text) {
    static std::vector<TBytes> made[2];
    std::vector<TBytes>& out = made[text];
    if (out.empty()) {
        std::string all;
        if (text) {
            real_text(BLOCK * BLOCKS, [&all](const char* bytes, size_t n) { all.append(bytes, n); });
        } else {
            all.resize(BLOCK * BLOCKS);
            uint64_t x = 0x243F6A8885A308D3ull;
            for (char& c : all) {
                x ^= x << 13;
                x ^= x >> 7;
                x ^= x << 17;
                c = static_cast<char>(x >> 24);
            }
        }
        for (size_t i = 0; i < BLOCKS; ++i)
            out.emplace_back(all.begin() + static_cast<std::ptrdiff_t>(i * BLOCK),
                             all.begin() + static_cast<std::ptrdiff_t>((i + 1) * BLOCK));
    }
    return out;
}

// Packs one block into out (sized to fit); returns the packed size, 0 on failure.
using TDeflate = std::function<size_t(const TBytes& in, TBytes& out)>;
// Unpacks packed into out (sized to the plain block); false on failure.
using TInflate = std::function<bool(const TBytes& packed, TBytes& out)>;

TDeflate zlib_deflate(int level) {
    return [level](const TBytes& in, TBytes& out) -> size_t {
        z_stream z{};
        if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            return 0;
        out.resize(deflateBound(&z, in.size()));
        z.next_in = const_cast<unsigned char*>(in.data());
        z.avail_in = static_cast<uInt>(in.size());
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        const int r = deflate(&z, Z_FINISH);
        const size_t n = out.size() - z.avail_out;
        deflateEnd(&z);
        return r == Z_STREAM_END ? n : 0;
    };
}

TDeflate libdeflate_deflate(int level) {
    auto c = std::shared_ptr<libdeflate_compressor>(libdeflate_alloc_compressor(level), libdeflate_free_compressor);
    return [c](const TBytes& in, TBytes& out) -> size_t {
        out.resize(libdeflate_deflate_compress_bound(c.get(), in.size()));
        return libdeflate_deflate_compress(c.get(), in.data(), in.size(), out.data(), out.size());
    };
}

TDeflate isal_deflate(int level) {
    const size_t buf = level == 1 ? ISAL_DEF_LVL1_DEFAULT : level == 2 ? ISAL_DEF_LVL2_DEFAULT : ISAL_DEF_LVL3_DEFAULT;
    auto level_buf = std::make_shared<TBytes>(buf);
    return [level_buf, level](const TBytes& in, TBytes& out) -> size_t {
        isal_zstream z;
        isal_deflate_stateless_init(&z);
        out.resize(in.size() + in.size() / 16 + 1024);
        z.level = static_cast<uint32_t>(level);
        z.level_buf = level_buf->data();
        z.level_buf_size = static_cast<uint32_t>(level_buf->size());
        z.next_in = const_cast<unsigned char*>(in.data());
        z.avail_in = static_cast<uint32_t>(in.size());
        z.next_out = out.data();
        z.avail_out = static_cast<uint32_t>(out.size());
        z.end_of_stream = 1;
        return isal_deflate_stateless(&z) == COMP_OK ? out.size() - z.avail_out : 0;
    };
}

bool zlib_inflate(const TBytes& packed, TBytes& out) {
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK)
        return false;
    z.next_in = const_cast<unsigned char*>(packed.data());
    z.avail_in = static_cast<uInt>(packed.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    const int r = inflate(&z, Z_FINISH);
    inflateEnd(&z);
    return r == Z_STREAM_END && z.avail_out == 0;
}

TInflate libdeflate_inflate() {
    auto d = std::shared_ptr<libdeflate_decompressor>(libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
    return [d](const TBytes& packed, TBytes& out) {
        size_t made = 0;
        return libdeflate_deflate_decompress(d.get(), packed.data(), packed.size(), out.data(), out.size(), &made) ==
                   LIBDEFLATE_SUCCESS &&
               made == out.size();
    };
}

bool isal_inflate(const TBytes& packed, TBytes& out) {
    auto state = std::make_unique<inflate_state>();
    isal_inflate_init(state.get());
    state->next_in = const_cast<unsigned char*>(packed.data());
    state->avail_in = static_cast<uint32_t>(packed.size());
    state->next_out = out.data();
    state->avail_out = static_cast<uint32_t>(out.size());
    return isal_inflate_stateless(state.get()) == ISAL_DECOMP_OK && state->avail_out == 0;
}

// Seconds to deflate every block once; the packed sizes into *packed.
double deflate_all(const TDeflate& engine, bool text, size_t* packed) {
    TBytes out;
    size_t total = 0;
    const std::vector<TBytes>& plain = blocks(text);
    const auto start = Clock::now();
    for (const TBytes& b : plain)
        total += engine(b, out);
    const double t = std::chrono::duration<double>(Clock::now() - start).count();
    if (packed)
        *packed = total;
    return t;
}

// zlib's level 6 output of every block: what the inflaters read.
const std::vector<TBytes>& packed_blocks(bool text) {
    static std::vector<TBytes> made[2];
    if (made[text].empty())
        for (const TBytes& b : blocks(text)) {
            TBytes out;
            out.resize(zlib_deflate(6)(b, out));
            made[text].push_back(std::move(out));
        }
    return made[text];
}

double inflate_all(const TInflate& engine, bool text, bool& ok) {
    TBytes out(BLOCK);
    ok = true;
    const std::vector<TBytes>& packed = packed_blocks(text);
    const auto start = Clock::now();
    for (const TBytes& p : packed)
        ok = engine(p, out) && ok;
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The yardsticks: the median of three, taken once per kind of block.
double median3(const std::function<double()>& measure) {
    double t[3];
    for (double& one : t)
        one = measure();
    std::sort(t, t + 3);
    return t[1];
}

double zlib6_time(bool text) {
    static double t[2] = {0, 0};
    if (t[text] == 0)
        t[text] = median3([text] { return deflate_all(zlib_deflate(6), text, nullptr); });
    return t[text];
}

double zlib_inflate_time(bool text) {
    static double t[2] = {0, 0};
    bool ok = false;
    if (t[text] == 0)
        t[text] = median3([text, &ok] { return inflate_all(zlib_inflate, text, ok); });
    return t[text];
}

enum TEngine { ZLIB6, ZLIB1, LIBDEFLATE6, LIBDEFLATE1, ISAL1, ISAL2, ISAL3, LIBDEFLATE4, LIBDEFLATE5 };

TDeflate deflater(int engine) {
    switch (engine) {
    case ZLIB6: return zlib_deflate(6);
    case ZLIB1: return zlib_deflate(1);
    case LIBDEFLATE6: return libdeflate_deflate(6);
    case LIBDEFLATE1: return libdeflate_deflate(1);
    case LIBDEFLATE4: return libdeflate_deflate(4);
    case LIBDEFLATE5: return libdeflate_deflate(5);
    case ISAL2: return isal_deflate(2);
    case ISAL3: return isal_deflate(3);
    default: return isal_deflate(1);
    }
}

// Arguments: the engine (TEngine), 1 for text or 0 for noise.
void BM_Deflate(benchmark::State& state) {
    const bool text = state.range(1) != 0;
    const TDeflate engine = deflater(static_cast<int>(state.range(0)));
    double total = 0;
    size_t packed = 0;
    for (auto _ : state) {
        const double t = deflate_all(engine, text, &packed);
        state.SetIterationTime(t);
        total += t;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * BLOCK * BLOCKS));
    state.counters["x_zlib"] = total / static_cast<double>(state.iterations()) / zlib6_time(text);
    state.counters["ratio"] = static_cast<double>(packed) / static_cast<double>(BLOCK * BLOCKS);
}

// Arguments: 0 zlib, 1 libdeflate, 2 ISA-L; 1 for text or 0 for noise.
void BM_Inflate(benchmark::State& state) {
    const bool text = state.range(1) != 0;
    const TInflate engine = state.range(0) == 0   ? TInflate(zlib_inflate)
                            : state.range(0) == 1 ? libdeflate_inflate()
                                                  : TInflate(isal_inflate);
    double total = 0;
    for (auto _ : state) {
        bool ok = false;
        const double t = inflate_all(engine, text, ok);
        if (!ok) {
            state.SkipWithError("the engine did not give the blocks back");
            return;
        }
        state.SetIterationTime(t);
        total += t;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * BLOCK * BLOCKS));
    state.counters["x_zlib"] = total / static_cast<double>(state.iterations()) / zlib_inflate_time(text);
}

// The CPU time of this thread: on a machine busy with other work, wall time would count the
// moments it waited for a core.
double thread_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

double cpu_seconds_of(const std::function<void()>& job) {
    const double start = thread_seconds();
    job();
    return thread_seconds() - start;
}

// Arguments: 1 for text or 0 for noise. Times are this thread's CPU time.
void BM_OpenBlock(benchmark::State& state) {
    const bool text = state.range(0) != 0;
    std::vector<TBytes> whole;
    const TDeflate engine = libdeflate_deflate(6);
    for (const TBytes& b : blocks(text)) {
        TBytes out;
        out.resize(engine(b, out));
        whole.push_back(std::move(out));
    }
    const double deflate_time =
        median3([text] { return cpu_seconds_of([text] { (void)deflate_all(libdeflate_deflate(6), text, nullptr); }); });
    const double inflate_time = median3([&whole] {
        TBytes out(BLOCK);
        return cpu_seconds_of([&] {
            for (const TBytes& p : whole)
                (void)zlib_inflate(p, out);
        });
    });
    plat::zip::TStreamJoin join;
    double total = 0;
    for (auto _ : state) {
        std::vector<TBytes> pieces = whole; // opened in place
        for (TBytes& p : pieces)
            p.resize(p.size() + plat::zip::JOIN_EXTRA);
        bool ok = true;
        const double t = cpu_seconds_of([&] {
            for (size_t i = 0; i < pieces.size(); ++i)
                ok = join.Open(pieces[i].data(), whole[i].size(), BLOCK) > 0 && ok;
        });
        if (!ok) {
            state.SkipWithError("a block could not be opened");
            return;
        }
        state.SetIterationTime(t);
        total += t;
    }
    const double each = total / static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * BLOCK * BLOCKS));
    state.counters["x_zlib"] = each / inflate_time;
    state.counters["x_deflate"] = each / deflate_time;
}

BENCHMARK(BM_OpenBlock)->Arg(1)->Arg(0)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Deflate)
    ->ArgsProduct({{ZLIB6, ZLIB1, LIBDEFLATE6, LIBDEFLATE5, LIBDEFLATE4, LIBDEFLATE1, ISAL1, ISAL2, ISAL3}, {1, 0}})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Inflate)->ArgsProduct({{0, 1, 2}, {1, 0}})->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
