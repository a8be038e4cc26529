#pragma once

// The packed content of a container read where it lies: the archive's bytes at any offset,
// deciphered from the runs that hold them, so that the archive never exists on disk in the
// clear. The runs are enciphered each by itself, so any of them can be read alone.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "crypto/cipher/scramble.h"
#include "platform/os/worker_pool.h"
#include "platform/zip/archive_read_at.h"

class TDiskFile;
namespace plat::os {
class TFile;
}

class TPackedBody : public plat::zip::TArchiveReadAt {
public:
    // in: the container; body_at: where the first run (with its marker) begins; first: the
    // content of the first run, already deciphered.
    TPackedBody(TDiskFile& in, long long body_at, const unsigned char* first, int first_len);
    ~TPackedBody() override; // clears the deciphered content it holds
    TPackedBody(const TPackedBody&) = delete;
    TPackedBody& operator=(const TPackedBody&) = delete;

    // Batches held at once: the one being read from and those after it, deciphered while it
    // is read, so that the threads never wait for the reader nor the reader for one batch.
    static constexpr long long DEPTH = 4;

    long long Size() const { return sizE; }
    // n bytes of the content at offset into `to`; false when the container cannot be read.
    // Reads that go front to back are served from batches deciphered ahead on the pool; the
    // first, or one behind the last, deciphers only its own runs, as ReadAt does.
    bool Read(uint64_t offset, void* to, size_t n);

    // The content for several threads at once, or null when the body cannot give it so (the
    // container is not open, or its runs are not in bytes): Read then serves every request.
    const plat::zip::TArchiveReadAt* Shared() const { return streaM ? this : nullptr; }
    // As Read, on any thread and beside Read, with nothing read ahead nor kept: the runs that
    // hold the bytes are read from the container and deciphered into `to` itself, those it
    // holds only part of beside it. Only when Shared() is not null.
    bool ReadAt(uint64_t offset, unsigned char* to, size_t n) const override;

private:
    // Runs deciphered together, on the pool's threads while flight is set.
    struct TBatch {
        std::vector<unsigned char> bytes;
        long long index = -1; // which batch it holds (or is being deciphered into it)
        std::unique_ptr<TRunsInFlight> flight;
    };

    bool Load(long long batch);
    // Reads batch `index` from the container into b and starts deciphering it.
    bool Begin(TBatch& b, long long index);
    static void Finish(TBatch& b);
    // The runs [first, first + count) (first >= 1) as they lie in the container into `to`;
    // their length, below 0 when they cannot all be read.
    long long Raw(long long first, long long count, unsigned char* to) const;
    // The parts of the runs head and tail (-1: none) that [at, end) holds, into `to` (which
    // stands for at), each run deciphered whole beside it.
    bool Parts(long long head, long long tail, long long at, long long end, unsigned char* to) const;
    long long StartOf(long long index) const;
    TBatch& SlotOf(long long index) { return batcheS[static_cast<size_t>(index % DEPTH)]; }

    plat::os::TWorkerPool pooL; // deciphers a batch's runs side by side
    TDiskFile& iN;
    const plat::os::TFile* streaM = nullptr; // the container's, for reads at any offset
    long long body_aT;
    long long sizE = 0;
    std::vector<unsigned char> firsT;
    std::vector<uint16_t> tablE; // the decoding table as it was keyed
    long long batch_byteS;
    std::mutex locK; // one reader at a time
    // Batch i lives in slot i % DEPTH: the archive is mostly read front to back, and the batch
    // being read from leaves the batches after it in flight.
    std::array<TBatch, DEPTH> batcheS;
    TBatch* currenT = nullptr; // the batch being read from, deciphered
    bool reaD = false;         // whether Read was called
    long long enD = 0;         // where the last Read ended
};
