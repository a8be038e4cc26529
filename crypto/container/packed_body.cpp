#include "crypto/container/packed_body.h"

#include <algorithm>
#include <cstring>

#include "crypto/cipher/scramble.h"
#include "crypto/state/engine_state.h"
#include "foundation/files/disk_file.h"
#include "foundation/text/tstring.h"
#include "platform/os/large_buffer.h"
#include "platform/os/secrets.h"

namespace {

// Runs deciphered per read of the container and thread: the archive is mostly read front to
// back, so a batch serves many requests, and the cipher takes its runs several at a time.
constexpr long long RUNS_PER_BATCH = 32;

} // namespace

TPackedBody::TPackedBody(TDiskFile& in, long long body_at, const unsigned char* first, int first_len)
    : iN(in), body_aT(body_at), firsT(first, first + first_len),
      batch_byteS(static_cast<long long>(pooL.Size()) * RUNS_PER_BATCH * FILE_BLOCK_SIZE) {
    // The first run is the marker and FILE_BLOCK_SIZE content bytes; the content ends with the file.
    sizE = std::max(0LL, static_cast<long long>(in.Size()) - body_at - 1);
}

TPackedBody::~TPackedBody() {
    plat::os::clear_secret(firsT.data(), firsT.size());
    batcH.resize(batcH.capacity()); // a shorter last batch leaves earlier content beyond the size
    plat::os::clear_secret(batcH.data(), batcH.size());
}

bool TPackedBody::Load(long long batch) {
    const long long start = FILE_BLOCK_SIZE + batch * batch_byteS;
    const long long n = std::min(batch_byteS, sizE - start);
    if (n <= 0)
        return false;
    plat::os::size_large_buffer(batcH, static_cast<size_t>(n));
    batch_starT = -1;
    // Content offset c >= FILE_BLOCK_SIZE lies at body_at + 1 + c in the container.
    if (!iN.Set_pos(static_cast<long>(body_aT + 1 + start)))
        return false;
    if (iN.Get_block(batcH.data(), static_cast<unsigned>(n)) != static_cast<unsigned>(n))
        return false;
    TString err;
    TRunsInFlight runs(pooL);
    if (!runs.Start(batcH.data(), n, FILE_BLOCK_SIZE, 'D', err))
        return false;
    runs.Wait();
    batch_starT = start;
    return true;
}

bool TPackedBody::Read(uint64_t offset, void* to, size_t n) {
    auto* out = static_cast<unsigned char*>(to);
    auto at = static_cast<long long>(offset);
    auto left = static_cast<long long>(n);
    if (at < 0 || left > sizE - at)
        return false;
    while (left > 0) {
        long long got = 0;
        if (at < static_cast<long long>(firsT.size())) {
            got = std::min(left, static_cast<long long>(firsT.size()) - at);
            std::memcpy(out, firsT.data() + at, static_cast<size_t>(got));
        } else {
            const long long batch = (at - FILE_BLOCK_SIZE) / batch_byteS;
            if (batch_starT != FILE_BLOCK_SIZE + batch * batch_byteS && !Load(batch))
                return false;
            const long long within = at - batch_starT;
            got = std::min(left, static_cast<long long>(batcH.size()) - within);
            std::memcpy(out, batcH.data() + within, static_cast<size_t>(got));
        }
        out += got;
        at += got;
        left -= got;
    }
    return true;
}
