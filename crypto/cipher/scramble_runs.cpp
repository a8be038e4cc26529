// Many independent runs through the two passes at once. One run's passes are a single chain
// of dependent table loads, so a lone run waits on memory at every pair; running several runs
// side by side in one thread lets those loads overlap. The result is byte for byte what each
// run would give on its own.
#include <algorithm>
#include <cstddef>

#include "crypto/cipher/pair_table.h"
#include "crypto/cipher/scramble.h"
#include "crypto/state/engine_state.h"
#include "foundation/text/tstring.h"
#include "platform/os/worker_pool.h"

namespace {

// Runs taken through the passes together: enough loads in flight to hide their latency,
// few enough that every lane's carry stays in a register (more lanes spill, and runs 32 KiB
// apart then also crowd the same cache sets).
constexpr int LANES = 8;

// The lanes are K runs lying `stride` bytes apart from base. With the stride known when
// compiling (S > 0) every lane is a fixed offset from one pointer, so the unrolled lanes keep
// their carries in registers; the byte stores cannot then make the compiler reload a lane's
// pointer, as they would with an array of pointers. S == 0 takes the stride as given.
template <int K, int S> struct TLanes {
    unsigned char* base;
    ptrdiff_t stride;
    ptrdiff_t step() const { return S > 0 ? S : stride; }
};

// The backward pass over pairs from, ..., to of every lane (see the one-run pass).
template <int K, int S> void backward_lanes(TLanes<K, S> d, int from, int to, const uint16_t* table) {
    const ptrdiff_t s = d.step();
    unsigned carry[K];
#pragma GCC unroll 16
    for (int k = 0; k < K; ++k)
        carry[k] = d.base[k * s + from + 1];
    for (int p = from; p >= to; --p) {
        unsigned char* const q = d.base + p;
#pragma GCC unroll 16
        for (int k = 0; k < K; ++k) {
            const uint16_t v = table[(static_cast<unsigned>(q[k * s]) << 8) | carry[k]];
            q[k * s + 1] = static_cast<unsigned char>(v & 255);
            carry[k] = v >> 8;
        }
    }
#pragma GCC unroll 16
    for (int k = 0; k < K; ++k)
        d.base[k * s + to] = static_cast<unsigned char>(carry[k]);
}

template <int K, int S> void forward_lanes(TLanes<K, S> d, int from, int to, const uint16_t* table) {
    const ptrdiff_t s = d.step();
    unsigned carry[K];
#pragma GCC unroll 16
    for (int k = 0; k < K; ++k)
        carry[k] = d.base[k * s + from];
    for (int p = from; p <= to; ++p) {
        unsigned char* const q = d.base + p;
#pragma GCC unroll 16
        for (int k = 0; k < K; ++k) {
            const uint16_t v = table[(carry[k] << 8) | q[k * s + 1]];
            q[k * s] = static_cast<unsigned char>(v >> 8);
            carry[k] = v & 255;
        }
    }
#pragma GCC unroll 16
    for (int k = 0; k < K; ++k)
        d.base[k * s + to + 1] = static_cast<unsigned char>(carry[k]);
}

// K runs of n >= 2 bytes each, through `table`: the trans table to encipher, the decoding
// table to decipher.
template <int K, int S> void passes_lanes(TLanes<K, S> d, int n, bool encipher, const uint16_t* table) {
    if (encipher) {
        backward_lanes(d, n - 2, 0, table);
        if (n >= 3)
            forward_lanes(d, 1, n - 2, table);
    } else {
        if (n >= 3)
            backward_lanes(d, n - 2, 1, table);
        forward_lanes(d, 0, n - 2, table);
    }
}

const uint16_t* engine_table(bool encipher) { return encipher ? trans_matriX.cell : decoding_matriX.cell; }

// Every whole group of LANES runs from data on; returns how many runs it took.
long long lanes_of_runs(unsigned char* data, long long whole, int run_len, bool encipher, const uint16_t* table) {
    long long done = 0;
    for (; done + LANES <= whole; done += LANES) {
        unsigned char* const base = data + done * run_len;
        if (run_len == FILE_BLOCK_SIZE)
            passes_lanes(TLanes<LANES, FILE_BLOCK_SIZE>{base, run_len}, run_len, encipher, table);
        else
            passes_lanes(TLanes<LANES, 0>{base, run_len}, run_len, encipher, table);
    }
    return done;
}

// The `count` < LANES runs at data side by side, in as many lanes.
template <int S>
void few_runs(unsigned char* data, long long count, int run_len, bool encipher, const uint16_t* table) {
    switch (count) {
    case 1: passes_lanes(TLanes<1, S>{data, run_len}, run_len, encipher, table); break;
    case 2: passes_lanes(TLanes<2, S>{data, run_len}, run_len, encipher, table); break;
    case 3: passes_lanes(TLanes<3, S>{data, run_len}, run_len, encipher, table); break;
    case 4: passes_lanes(TLanes<4, S>{data, run_len}, run_len, encipher, table); break;
    case 5: passes_lanes(TLanes<5, S>{data, run_len}, run_len, encipher, table); break;
    case 6: passes_lanes(TLanes<6, S>{data, run_len}, run_len, encipher, table); break;
    case 7: passes_lanes(TLanes<7, S>{data, run_len}, run_len, encipher, table); break;
    default: break;
    }
}

// The runs from `done` on, one at a time: the short tail, or all of them for an alphabet.
bool runs_one_by_one(unsigned char* data, long long total, int run_len, long long done, char mode, TString& err) {
    for (long long at = done * run_len; at < total; at += run_len) {
        const int n = static_cast<int>(std::min<long long>(run_len, total - at));
        if (!scramble(data + at, n, mode, err))
            return false;
    }
    return true;
}

// Groups of LANES runs given to one thread at a time: enough to be worth a hand-over, few
// enough that the threads finish a batch together.
constexpr long long GROUPS_PER_SHARE = 2;

} // namespace

bool TRunsInFlight::Start(unsigned char* data, long long total, int run_len, TCipherWay way, TString& err,
                          const uint16_t* table) {
    err = u"";
    if (total <= 0 || !data || char_ptR || run_len < 2 || total / run_len < LANES)
        return scramble_runs(data, total, run_len, way, err);
    const char mode = way_letter(way);
    if (!scramble(data, 0, mode, err))
        return false; // the same checks as one run
    const bool encipher = way == TCipherWay::Encipher;
    if (!encipher && !table)
        init_sym_decoding();
    if (!table)
        table = engine_table(encipher);
    const long long groups = total / run_len / LANES;
    const long long shares = (groups + GROUPS_PER_SHARE - 1) / GROUPS_PER_SHARE;
    {
        std::lock_guard lock(locK);
        lefT += static_cast<int>(shares);
    }
    for (long long s = 0; s < shares; ++s) {
        const long long first = s * GROUPS_PER_SHARE * LANES;
        const long long runs = std::min(GROUPS_PER_SHARE, groups - s * GROUPS_PER_SHARE) * LANES;
        pooL.Post([this, at = data + first * run_len, runs, run_len, encipher, table] {
            (void)lanes_of_runs(at, runs, run_len, encipher, table);
            Finished();
        });
    }
    return runs_one_by_one(data, total, run_len, groups * LANES, mode, err);
}

void TRunsInFlight::Finished() {
    std::lock_guard lock(locK);
    if (--lefT == 0)
        doNE.notify_all();
}

void TRunsInFlight::Wait() {
    std::unique_lock lock(locK);
    doNE.wait(lock, [this] { return lefT == 0; });
}

bool scramble_runs(unsigned char* data, long long total, int run_len, TCipherWay way, TString& err) {
    err = u"";
    const char mode = way_letter(way);
    if (total <= 0 || !data)
        return scramble(data, 0, mode, err);
    if (run_len < 1) {
        err = u"Software error";
        return false;
    }
    const bool encipher = way == TCipherWay::Encipher;
    const long long whole = total / run_len;
    long long done = 0;
    // The lanes need the byte-mode tables; an alphabet and the short tail go one run at a time.
    if (!char_ptR && run_len >= 2 && whole >= LANES) {
        if (!scramble(data, 0, mode, err))
            return false; // the same checks as one run
        if (!encipher)
            init_sym_decoding();
        done = lanes_of_runs(data, whole, run_len, encipher, engine_table(encipher));
    }
    return runs_one_by_one(data, total, run_len, done, mode, err);
}

void scramble_runs_through(unsigned char* data, long long total, int run_len, TCipherWay way, const uint16_t* table) {
    if (total <= 0 || !data || run_len < 2)
        return;
    const bool encipher = way == TCipherWay::Encipher;
    const long long whole = total / run_len;
    // A piece of an archive spans a few dozen runs: those left over from the groups of
    // LANES still go side by side, and only a short last run alone.
    const long long done = lanes_of_runs(data, whole, run_len, encipher, table);
    unsigned char* const rest = data + done * run_len;
    if (run_len == FILE_BLOCK_SIZE)
        few_runs<FILE_BLOCK_SIZE>(rest, whole - done, run_len, encipher, table);
    else
        few_runs<0>(rest, whole - done, run_len, encipher, table);
    const long long tail = total - whole * run_len;
    if (tail >= 2)
        passes_lanes(TLanes<1, 0>{data + whole * run_len, run_len}, static_cast<int>(tail), encipher, table);
}
