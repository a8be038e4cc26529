#include "crypto/container/early_runs.h"

#include <algorithm>
#include <cstring>

#include "crypto/state/engine_state.h"
#include "foundation/files/disk_file.h"
#include "foundation/text/tstring.h"
#include "platform/os/file.h"
#include "platform/os/large_buffer.h"
#include "platform/os/secrets.h"

namespace {

// Runs per thread in a batch: enough to share out well, few enough that little is left to
// encipher, write and flush once the archive is complete (the last two batches always are,
// and the disk is still taking them when the final flush comes).
constexpr long long RUNS_PER_BATCH = 4;

// The runs written are flushed to the disk along the way each time this much more of them
// was written (see TFlushBehind).
constexpr size_t FLUSH_EVERY = size_t{8} << 20;

// Written in pieces no larger than this: the kernel copies large pieces into the page cache
// several times slower than pieces of a few hundred KiB.
constexpr long long PIECE = 256LL * 1024;

long long run_up(long long at) { return (at + FILE_BLOCK_SIZE - 1) / FILE_BLOCK_SIZE * FILE_BLOCK_SIZE; }

} // namespace

TEarlyRuns::TEarlyRuns(TDiskFile& out, long long body_at, const uint16_t* table, std::function<bool()> worth)
    : ouT(out), body_aT(body_at), tablE(table, table + MAX_CELLS), wortH(std::move(worth)),
      batch_byteS(static_cast<long long>(pooL.Size()) * RUNS_PER_BATCH * FILE_BLOCK_SIZE) {}

TEarlyRuns::~TEarlyRuns() {
    flighT.Wait();
    // Both hold the archive in the clear.
    plat::os::clear_secret(fillinG.data(), fillinG.size());
    plat::os::clear_secret(flyinG.data(), flyinG.size());
}

void TEarlyRuns::Final(uint64_t offset, const unsigned char* data, size_t n) {
    if (faileD || !wortH()) {
        Cut();
        fill_aT = -1;
        return;
    }
    const auto at = static_cast<long long>(offset);
    if (at != fill_aT) {
        // What was expected never came: the run it was to end stays for afterwards, and the
        // first whole run from here on begins the next batch (never the first run, which
        // carries the marker and is the caller's).
        Cut();
        fill_aT = at;
        batch_aT = std::max<long long>(FILE_BLOCK_SIZE, run_up(at));
    }
    Take(at, data, static_cast<long long>(n));
}

void TEarlyRuns::Take(long long at, const unsigned char* data, long long n) {
    while (n > 0) {
        if (at < batch_aT) {
            const long long skip = std::min(n, batch_aT - at);
            at += skip;
            data += skip;
            n -= skip;
            continue;
        }
        // The batches are made only once there is a run to take: most archives have none.
        if (fillinG.empty()) {
            plat::os::size_large_buffer(fillinG, static_cast<size_t>(batch_byteS));
            plat::os::size_large_buffer(flyinG, static_cast<size_t>(batch_byteS));
        }
        const long long copy = std::min(n, batch_byteS - filleD);
        std::memcpy(fillinG.data() + filleD, data, static_cast<size_t>(copy));
        filleD += copy;
        at += copy;
        data += copy;
        n -= copy;
        if (filleD == batch_byteS) {
            Submit(filleD);
            batch_aT = at;
        }
    }
    fill_aT = at;
}

// The whole runs of the batch go on; a partial run is dropped.
void TEarlyRuns::Cut() {
    const long long whole = filleD / FILE_BLOCK_SIZE * FILE_BLOCK_SIZE;
    if (whole > 0)
        Submit(whole);
    filleD = 0;
}

void TEarlyRuns::Submit(long long n) {
    Land();
    filleD = 0;
    if (faileD)
        return;
    TString why;
    if (!flighT.Start(fillinG.data(), n, FILE_BLOCK_SIZE, TCipherWay::Encipher, why, tablE.data())) {
        faileD = true; // told when the caller enciphers these runs itself
        return;
    }
    std::swap(fillinG, flyinG);
    flying_aT = batch_aT;
    flying_leN = n;
}

// The batch in flight, once enciphered, written where it lies: content offset c lies at
// body_at + 1 + c (behind the first run's marker).
void TEarlyRuns::Land() {
    if (flying_leN == 0)
        return;
    flighT.Wait();
    const long long n = flying_leN;
    flying_leN = 0;
    if (faileD || !ouT.Set_pos(static_cast<long>(body_aT + 1 + flying_aT))) {
        faileD = true;
        return;
    }
    for (long long at = 0; at < n; at += PIECE)
        if (!ouT.Put_block(flyinG.data() + at, static_cast<unsigned>(std::min(PIECE, n - at)))) {
            faileD = true;
            return;
        }
    if (!flusH && ouT.Stream())
        flusH.emplace(ouT.Stream()->fd(), FLUSH_EVERY);
    if (flusH)
        flusH->Wrote(static_cast<size_t>(n));
    if (!writteN.empty() && writteN.back().second == flying_aT)
        writteN.back().second += n;
    else
        writteN.emplace_back(flying_aT, flying_aT + n);
}

void TEarlyRuns::Rewritten(uint64_t offset) {
    // Every run holding a byte from offset on is to be written again; what is held before
    // it still stands.
    const auto cut = static_cast<long long>(offset) / FILE_BLOCK_SIZE * FILE_BLOCK_SIZE;
    filleD = std::clamp(cut - batch_aT, 0LL, filleD);
    Cut();
    Land();
    fill_aT = -1;
    while (!writteN.empty() && writteN.back().first >= cut)
        writteN.pop_back();
    if (!writteN.empty())
        writteN.back().second = std::min(writteN.back().second, cut);
}

void TEarlyRuns::Finish() {
    Cut();
    Land();
}
