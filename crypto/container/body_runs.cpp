#include "crypto/container/body_runs.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "crypto/cipher/scramble.h"
#include "crypto/state/engine_state.h"
#include "foundation/text/tstring.h"
#include "platform/os/large_buffer.h"
#include "platform/os/secrets.h"
#include "platform/os/worker_pool.h"

namespace {

// Runs handled per read: the cipher takes them through its passes several at a time, and
// the file is read and written in large pieces. With threads, each gets as many.
constexpr long long RUNS_PER_BATCH = 32;

// The batch size for the runs still expected: whole runs (a batch must end where a run does),
// never more than `most`; all of `most` when nothing is known.
long long batch_size(long long most, long long expected) {
    if (expected < 0)
        return most;
    const long long runs = std::max(1LL, (expected + FILE_BLOCK_SIZE - 1) / FILE_BLOCK_SIZE);
    return std::min(most, runs * FILE_BLOCK_SIZE);
}

// A batch holds clear text on one side of the cipher: cleared before it is freed.
struct TClearingFree {
    size_t size = 0;
    void operator()(unsigned char* p) const {
        plat::os::clear_secret(p, size);
        delete[] p;
    }
};
using TBatch = std::unique_ptr<unsigned char[], TClearingFree>;

// A batch is not cleared when it is made: only the bytes read into it are ever used, and
// those pages it does touch come in large pages where the system has them.
TBatch new_batch(long long size) {
    TBatch batch(new unsigned char[static_cast<size_t>(size)], TClearingFree{static_cast<size_t>(size)});
    plat::os::prefer_large_pages(batch.get(), static_cast<size_t>(size));
    return batch;
}

TBodyResult one_thread(const TBodyRead& read, const TBodyWrite& write, TCipherWay way, TString& err,
                       long long expected) {
    const long long size = batch_size(RUNS_PER_BATCH * FILE_BLOCK_SIZE, expected);
    const auto batch = new_batch(size);
    for (;;) {
        const long long got = read(batch.get(), size);
        if (got < 0)
            return TBodyResult::ReadFailed;
        if (got == 0)
            return TBodyResult::Done;
        if (!scramble_runs(batch.get(), got, FILE_BLOCK_SIZE, way, err))
            return TBodyResult::CipherRefused;
        if (!write(batch.get(), got))
            return TBodyResult::WriteFailed;
        if (got < size)
            return TBodyResult::Done;
    }
}

// The disk is read and written in pieces no larger than this: the kernel copies large pieces
// into and out of the page cache several times slower than pieces of a few hundred KiB.
constexpr long long PIECE = 256LL * 1024;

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

TBodyResult body_runs(const TBodyRead& read, const TBodyWrite& write, TCipherWay way, TString& err,
                      long long expected) {
    plat::os::TWorkerPool pool;
    if (pool.Size() == 1)
        return one_thread(read, write, way, err, expected);
    // Two batches: the threads encipher one while this thread writes the one before it and
    // reads the one after, so the disk and the cipher keep each other busy. The batches
    // outlive the runs in flight, which are waited for however the loop ends.
    const long long size = batch_size(static_cast<long long>(pool.Size()) * RUNS_PER_BATCH * FILE_BLOCK_SIZE, expected);
    auto ready = new_batch(size);
    auto next = new_batch(size);
    TRunsInFlight flight(pool);
    long long got = read_pieces(read, ready.get(), size);
    if (got < 0)
        return TBodyResult::ReadFailed;
    if (got == 0)
        return TBodyResult::Done;
    if (!flight.Start(ready.get(), got, FILE_BLOCK_SIZE, way, err))
        return TBodyResult::CipherRefused;
    for (;;) {
        const long long more = got < size ? 0 : read_pieces(read, next.get(), size);
        flight.Wait();
        if (more < 0)
            return TBodyResult::ReadFailed;
        if (more > 0 && !flight.Start(next.get(), more, FILE_BLOCK_SIZE, way, err))
            return TBodyResult::CipherRefused;
        if (!write_pieces(write, ready.get(), got))
            return TBodyResult::WriteFailed;
        if (more == 0)
            return TBodyResult::Done;
        std::swap(ready, next);
        got = more;
    }
}
