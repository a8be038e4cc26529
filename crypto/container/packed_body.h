#pragma once

// The packed content of a container read where it lies: the archive's bytes at any offset,
// deciphered from the runs that hold them, so that the archive never exists on disk in the
// clear. The runs are enciphered each by itself, so any of them can be read alone.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/os/worker_pool.h"

class TDiskFile;

class TPackedBody {
public:
    // in: the container; body_at: where the first run (with its marker) begins; first: the
    // content of the first run, already deciphered.
    TPackedBody(TDiskFile& in, long long body_at, const unsigned char* first, int first_len);
    ~TPackedBody(); // clears the deciphered content it holds
    TPackedBody(const TPackedBody&) = delete;
    TPackedBody& operator=(const TPackedBody&) = delete;

    long long Size() const { return sizE; }
    // n bytes of the content at offset into `to`; false when the container cannot be read.
    bool Read(uint64_t offset, void* to, size_t n);

private:
    bool Load(long long batch);

    plat::os::TWorkerPool pooL; // deciphers a batch's runs side by side
    TDiskFile& iN;
    long long body_aT;
    long long sizE = 0;
    std::vector<unsigned char> firsT;
    long long batch_byteS;
    std::vector<unsigned char> batcH; // runs deciphered together, from batch_starT on
    long long batch_starT = -1;       // content offset of batcH[0]
};
