#pragma once

// The body of a packed container enciphered and written while its archive is still being
// made. Every run of the archive whose bytes are all final (see TArchiveWatcher) goes through
// the cipher on a pool's threads and is written where it lies in the container, so that once
// the archive is complete only the runs that hold its records and its directory are left.
// Nothing here is ever told as a failure: a run that could not be written (or was taken from
// bytes that changed after all) is simply not among those written, and the caller writes it
// afterwards as any other, where a failure is told as it always was.

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "crypto/cipher/scramble.h"
#include "platform/os/flush_behind.h"
#include "platform/os/worker_pool.h"
#include "platform/zip/zip_store.h"

class TDiskFile;

// Content offsets [from, to) of runs written, in order.
using TRunRanges = std::vector<std::pair<long long, long long>>;

class TEarlyRuns : public plat::zip::TArchiveWatcher {
public:
    // body_at: where the content's first run (with its marker) begins in `out`; table: the
    // enciphering table as it was keyed, copied; worth: asked as bytes come, whether the
    // archive is still likely to be kept (while not, its runs are left for afterwards).
    TEarlyRuns(TDiskFile& out, long long body_at, const uint16_t* table, std::function<bool()> worth);
    ~TEarlyRuns() override; // waits for the runs in flight; clears what it held
    TEarlyRuns(const TEarlyRuns&) = delete;
    TEarlyRuns& operator=(const TEarlyRuns&) = delete;

    void Final(uint64_t offset, const unsigned char* data, size_t n) override;
    void Rewritten(uint64_t offset) override;

    // Writes the whole runs still held or in flight; the archive is complete.
    void Finish();
    const TRunRanges& Written() const { return writteN; }

private:
    void Take(long long at, const unsigned char* data, long long n);
    void Cut();
    void Submit(long long n);
    void Land();

    plat::os::TWorkerPool pooL; // first: the batch size is the pool's
    TDiskFile& ouT;
    long long body_aT;
    std::vector<uint16_t> tablE;
    std::function<bool()> wortH;
    TRunRanges writteN;
    bool faileD = false; // a write failed: nothing more is taken

    long long batch_byteS;
    long long fill_aT = -1; // the content offset of the next byte expected; -1 none
    long long batch_aT = 0; // where the batch being filled begins
    long long filleD = 0;
    long long flying_aT = 0, flying_leN = 0; // the batch being enciphered
    std::vector<unsigned char> fillinG, flyinG;
    TRunsInFlight flighT{pooL};
    std::optional<plat::os::TFlushBehind> flusH; // once a batch was written
};
