#include "crypto/container/body_runs.h"

#include <utility>
#include <vector>

#include "crypto/cipher/scramble.h"
#include "crypto/state/engine_state.h"
#include "foundation/text/tstring.h"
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

} // namespace

char body_runs(const TBodyRead& read, const TBodyWrite& write, char mode, TString& err) {
    plat::os::TWorkerPool pool;
    if (pool.Size() == 1)
        return one_thread(read, write, mode, err);
    // Two batches: the threads encipher one while this thread writes the one before it and
    // reads the one after, so the disk and the cipher keep each other busy. The batches
    // outlive the runs in flight, which are waited for however the loop ends.
    const auto size = static_cast<long long>(pool.Size()) * RUNS_PER_BATCH * FILE_BLOCK_SIZE;
    std::vector<unsigned char> ready(static_cast<size_t>(size)), next(static_cast<size_t>(size));
    TRunsInFlight flight(pool);
    long long got = read(ready.data(), size);
    if (got < 0)
        return 'R';
    if (got == 0)
        return 'Y';
    if (!flight.Start(ready.data(), got, FILE_BLOCK_SIZE, mode, err))
        return 'C';
    for (;;) {
        const long long more = got < size ? 0 : read(next.data(), size);
        flight.Wait();
        if (more < 0)
            return 'R';
        if (more > 0 && !flight.Start(next.data(), more, FILE_BLOCK_SIZE, mode, err))
            return 'C';
        if (!write(ready.data(), got))
            return 'W';
        if (more == 0)
            return 'Y';
        std::swap(ready, next);
        got = more;
    }
}
