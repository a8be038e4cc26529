#include "crypto/container/body_runs.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "crypto/cipher/scramble.h"
#include "crypto/state/engine_state.h"
#include "foundation/text/tstring.h"
#include "platform/os/large_buffer.h"
#include "platform/os/worker_pool.h"

namespace {

// Runs handled per read: the cipher takes them through its passes several at a time, and
// the file is read and written in large pieces. With threads, each gets as many.
constexpr long long RUNS_PER_BATCH = 32;

char one_thread(const TBodyRead& read, const TBodyWrite& write, char mode, TString& err) {
    std::vector<unsigned char> batch(static_cast<size_t>(RUNS_PER_BATCH * FILE_BLOCK_SIZE));
    const auto size = static_cast<long long>(batch.size());
    for (;;) {
        const long long got = read(batch.data(), size);
        if (got < 0)
            return 'R';
        if (got == 0)
            return 'Y';
        if (!scramble_runs(batch.data(), got, FILE_BLOCK_SIZE, mode, err))
            return 'C';
        if (!write(batch.data(), got))
            return 'W';
        if (got < size)
            return 'Y';
    }
}

// The disk is read and written in pieces no larger than this: the kernel copies large pieces
// into and out of the page cache several times slower than pieces of a few hundred KiB.
constexpr long long PIECE = 256 * 1024;

long long read_pieces(const TBodyRead& read, unsigned char* to, long long n) {
    long long got = 0;
    while (got < n) {
        const long long one = read(to + got, std::min(PIECE, n - got));
        if (one < 0)
            return one;
        got += one;
        if (one < std::min(PIECE, n - got + one))
            break; // the end of the content
    }
    return got;
}

bool write_pieces(const TBodyWrite& write, const unsigned char* data, long long n) {
    for (long long at = 0; at < n; at += PIECE)
        if (!write(data + at, std::min(PIECE, n - at)))
            return false;
    return true;
}

} // namespace

char body_runs(const TBodyRead& read, const TBodyWrite& write, char mode, TString& err) {
    plat::os::TWorkerPool pool;
    if (pool.Size() == 1)
        return one_thread(read, write, mode, err);
    // Two batches: the threads encipher one while this thread writes the one before it and
    // reads the one after, so the disk and the cipher keep each other busy. The batches
    // outlive the runs in flight, which are waited for however the loop ends.
    const auto size = static_cast<long long>(pool.Size()) * RUNS_PER_BATCH * FILE_BLOCK_SIZE;
    std::vector<unsigned char> ready, next;
    plat::os::size_large_buffer(ready, static_cast<size_t>(size));
    plat::os::size_large_buffer(next, static_cast<size_t>(size));
    TRunsInFlight flight(pool);
    long long got = read_pieces(read, ready.data(), size);
    if (got < 0)
        return 'R';
    if (got == 0)
        return 'Y';
    if (!flight.Start(ready.data(), got, FILE_BLOCK_SIZE, mode, err))
        return 'C';
    for (;;) {
        const long long more = got < size ? 0 : read_pieces(read, next.data(), size);
        flight.Wait();
        if (more < 0)
            return 'R';
        if (more > 0 && !flight.Start(next.data(), more, FILE_BLOCK_SIZE, mode, err))
            return 'C';
        if (!write_pieces(write, ready.data(), got))
            return 'W';
        if (more == 0)
            return 'Y';
        std::swap(ready, next);
        got = more;
    }
}
