// Many independent runs through the two passes at once. One run's passes are a single chain
// of dependent table loads, so a lone run waits on memory at every pair; running several runs
// side by side in one thread lets those loads overlap. The result is byte for byte what each
// run would give on its own.
#include <algorithm>

#include "crypto/cipher/pair_table.h"
#include "crypto/cipher/scramble.h"
#include "crypto/state/engine_state.h"
#include "foundation/text/tstring.h"

namespace {

// Runs taken through the passes together: enough loads in flight to hide their latency,
// few enough that the runs being worked on and the table stay in the caches.
constexpr int LANES = 8;

// The backward pass over pairs from, ..., to of every lane (see the one-run pass).
template <int K> void backward_lanes(unsigned char* const* d, int from, int to, const uint16_t* table) {
    unsigned carry[K];
    for (int k = 0; k < K; ++k)
        carry[k] = d[k][from + 1];
    for (int p = from; p >= to; --p)
        for (int k = 0; k < K; ++k) {
            const uint16_t v = table[(static_cast<unsigned>(d[k][p]) << 8) | carry[k]];
            d[k][p + 1] = static_cast<unsigned char>(v & 255);
            carry[k] = v >> 8;
        }
    for (int k = 0; k < K; ++k)
        d[k][to] = static_cast<unsigned char>(carry[k]);
}

template <int K> void forward_lanes(unsigned char* const* d, int from, int to, const uint16_t* table) {
    unsigned carry[K];
    for (int k = 0; k < K; ++k)
        carry[k] = d[k][from];
    for (int p = from; p <= to; ++p)
        for (int k = 0; k < K; ++k) {
            const uint16_t v = table[(carry[k] << 8) | d[k][p + 1]];
            d[k][p] = static_cast<unsigned char>(v >> 8);
            carry[k] = v & 255;
        }
    for (int k = 0; k < K; ++k)
        d[k][to + 1] = static_cast<unsigned char>(carry[k]);
}

// K runs of n >= 2 bytes each.
template <int K> void passes_lanes(unsigned char* const* d, int n, bool encipher) {
    if (encipher) {
        backward_lanes<K>(d, n - 2, 0, trans_matriX.cell);
        if (n >= 3)
            forward_lanes<K>(d, 1, n - 2, trans_matriX.cell);
    } else {
        if (n >= 3)
            backward_lanes<K>(d, n - 2, 1, decoding_matriX.cell);
        forward_lanes<K>(d, 0, n - 2, decoding_matriX.cell);
    }
}

} // namespace

bool scramble_runs(unsigned char* data, long long total, int run_len, char mode, TString& err) {
    err = u"";
    if (total <= 0 || !data)
        return scramble(data, 0, mode, err);
    if (run_len < 1) {
        err = u"Software error";
        return false;
    }
    const bool encipher = mode == 'E';
    const long long whole = total / run_len;
    long long done = 0;
    // The lanes need the byte-mode tables; an alphabet and the short tail go one run at a time.
    if (!char_ptR && run_len >= 2 && whole >= LANES) {
        if (!scramble(data, 0, mode, err))
            return false; // the same checks as one run
        if (!encipher)
            init_sym_decoding();
        unsigned char* lanes[LANES];
        for (; done + LANES <= whole; done += LANES) {
            for (int k = 0; k < LANES; ++k)
                lanes[k] = data + (done + k) * run_len;
            passes_lanes<LANES>(lanes, run_len, encipher);
        }
    }
    for (long long at = done * run_len; at < total; at += run_len) {
        const int n = static_cast<int>(std::min<long long>(run_len, total - at));
        if (!scramble(data + at, n, mode, err))
            return false;
    }
    return true;
}
