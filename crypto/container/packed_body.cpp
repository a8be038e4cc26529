#include "crypto/container/packed_body.h"

#include <algorithm>
#include <cstring>

#include "crypto/cipher/pair_table.h"
#include "crypto/state/engine_state.h"
#include "foundation/files/disk_file.h"
#include "foundation/text/tstring.h"
#include "platform/os/large_buffer.h"
#include "platform/os/secrets.h"

namespace {

// Runs deciphered per read of the container and thread: the archive is mostly read front to
// back, so a batch serves many requests, and the cipher takes its runs several at a time.
constexpr long long RUNS_PER_BATCH = 32;

void clear_batch(std::vector<unsigned char>& bytes) {
    bytes.resize(bytes.capacity()); // a shorter last batch leaves earlier content beyond the size
    plat::os::clear_secret(bytes.data(), bytes.size());
}

} // namespace

TPackedBody::TPackedBody(TDiskFile& in, long long body_at, const unsigned char* first, int first_len)
    : iN(in), body_aT(body_at), firsT(first, first + first_len),
      batch_byteS(static_cast<long long>(pooL.Size()) * RUNS_PER_BATCH * FILE_BLOCK_SIZE) {
    // The first run is the marker and FILE_BLOCK_SIZE content bytes; the content ends with the file.
    sizE = std::max(0LL, static_cast<long long>(in.Size()) - body_at - 1);
    // A batch may be deciphered while the caller is elsewhere: it goes through a table of its
    // own, so that nothing the caller does to the engine's tables meanwhile can reach it.
    init_sym_decoding();
    tablE.assign(decoding_matriX.cell, decoding_matriX.cell + MAX_CELLS);
    // Runs of an alphabet go through the engine's own tables, one thread at a time.
    if (!char_ptR && tables_set_up())
        streaM = in.Stream();
}

TPackedBody::~TPackedBody() {
    for (TBatch& b : batcheS)
        Finish(b);
    plat::os::clear_secret(firsT.data(), firsT.size());
    for (TBatch& b : batcheS)
        clear_batch(b.bytes);
}

long long TPackedBody::StartOf(long long index) const { return FILE_BLOCK_SIZE + index * batch_byteS; }

void TPackedBody::Finish(TBatch& b) {
    if (b.flight)
        b.flight->Wait();
    b.flight.reset();
}

bool TPackedBody::Begin(TBatch& b, long long index) {
    Finish(b);
    b.index = -1;
    const long long start = StartOf(index);
    const long long n = std::min(batch_byteS, sizE - start);
    if (n <= 0)
        return false;
    plat::os::size_large_buffer(b.bytes, static_cast<size_t>(n));
    // Content offset c >= FILE_BLOCK_SIZE lies at body_at + 1 + c in the container.
    if (!iN.Set_pos(static_cast<long>(body_aT + 1 + start)))
        return false;
    if (iN.Get_block(b.bytes.data(), static_cast<unsigned>(n)) != static_cast<unsigned>(n))
        return false;
    TString err;
    b.flight = std::make_unique<TRunsInFlight>(pooL);
    if (!b.flight->Start(b.bytes.data(), n, FILE_BLOCK_SIZE, TCipherWay::Decipher, err, tablE.data())) {
        b.flight.reset();
        return false;
    }
    b.index = index;
    return true;
}

bool TPackedBody::Load(long long batch) {
    currenT = nullptr;
    TBatch& b = SlotOf(batch);
    if (b.index != batch && !Begin(b, batch))
        return false;
    Finish(b);
    currenT = &b;
    // The batches after it are deciphered while this one is read; one that cannot begin is
    // tried again, and its failure told, when it is asked for.
    for (long long next = batch + 1; next < batch + DEPTH && StartOf(next) < sizE; ++next)
        if (SlotOf(next).index != next)
            (void)Begin(SlotOf(next), next);
    return true;
}

bool TPackedBody::Read(uint64_t offset, void* to, size_t n) {
    std::lock_guard lock(locK);
    auto* out = static_cast<unsigned char*>(to);
    auto at = static_cast<long long>(offset);
    auto left = static_cast<long long>(n);
    if (at < 0 || left > sizE - at)
        return false;
    // The first read, or one behind the last, is of the archive's directories at its end or a
    // record they point to: only the runs it needs are deciphered, and nothing is read ahead
    // of it. What is read front to back goes by batches.
    const bool forward = reaD && at >= enD;
    reaD = true;
    enD = at + left;
    if (streaM && !forward)
        return ReadAt(offset, out, n);
    while (left > 0) {
        long long got = 0;
        if (at < static_cast<long long>(firsT.size())) {
            got = std::min(left, static_cast<long long>(firsT.size()) - at);
            std::memcpy(out, firsT.data() + at, static_cast<size_t>(got));
        } else {
            const long long batch = (at - FILE_BLOCK_SIZE) / batch_byteS;
            if ((!currenT || currenT->index != batch || currenT->flight) && !Load(batch))
                return false;
            const long long within = at - StartOf(batch);
            got = std::min(left, static_cast<long long>(currenT->bytes.size()) - within);
            std::memcpy(out, currenT->bytes.data() + within, static_cast<size_t>(got));
        }
        out += got;
        at += got;
        left -= got;
    }
    return true;
}

namespace {

// The runs a read holds only part of, deciphered beside the caller's bytes: the first and the
// last, one after the other, so that they go through the cipher side by side.
struct TPartRuns {
    std::array<unsigned char, 2 * static_cast<size_t>(FILE_BLOCK_SIZE)> bytes;
    ~TPartRuns() { plat::os::clear_secret(bytes.data(), bytes.size()); }
};

} // namespace

long long TPackedBody::Raw(long long first, long long count, unsigned char* to) const {
    const long long start = first * FILE_BLOCK_SIZE;
    const long long n = std::min(count * FILE_BLOCK_SIZE, sizE - start);
    // Content offset c >= FILE_BLOCK_SIZE lies at body_at + 1 + c in the container.
    return static_cast<long long>(streaM->read_at(body_aT + 1 + start, to, static_cast<size_t>(n))) == n ? n : -1;
}

bool TPackedBody::ReadAt(uint64_t offset, unsigned char* to, size_t n) const {
    if (!streaM || offset > static_cast<uint64_t>(sizE) || n > static_cast<uint64_t>(sizE) - offset)
        return false;
    auto at = static_cast<long long>(offset);
    const long long end = at + static_cast<long long>(n);
    if (at < FILE_BLOCK_SIZE && at < end) {
        const long long got = std::min<long long>(end, FILE_BLOCK_SIZE) - at;
        if (at + got > static_cast<long long>(firsT.size()))
            return false;
        std::memcpy(to, firsT.data() + at, static_cast<size_t>(got));
        to += got;
        at += got;
    }
    if (at == end)
        return true;
    constexpr long long RUN = FILE_BLOCK_SIZE;
    const long long first = at / RUN, last = (end - 1) / RUN;
    const bool head = at % RUN != 0, tail = end % RUN != 0 && end != sizE && (last != first || !head);
    // The runs wholly inside go straight where they belong.
    const long long whole_from = head ? first + 1 : first, whole_to = tail ? last : last + 1;
    if (whole_from < whole_to) {
        unsigned char* const whole = to + (whole_from * RUN - at);
        const long long got = Raw(whole_from, whole_to - whole_from, whole);
        if (got < 0)
            return false;
        scramble_runs_through(whole, got, FILE_BLOCK_SIZE, TCipherWay::Decipher, tablE.data());
    }
    return !(head || tail) || Parts(head ? first : -1, tail ? last : -1, at, end, to);
}

bool TPackedBody::Parts(long long head, long long tail, long long at, long long end, unsigned char* to) const {
    constexpr long long RUN = FILE_BLOCK_SIZE;
    TPartRuns part;
    long long got = 0;
    // With a tail, the head's run is not the last and so whole: the tail's lands a run behind.
    for (const long long run : {head, tail}) {
        if (run < 0)
            continue;
        const long long one = Raw(run, 1, part.bytes.data() + got);
        if (one < 0)
            return false;
        got += one;
    }
    scramble_runs_through(part.bytes.data(), got, FILE_BLOCK_SIZE, TCipherWay::Decipher, tablE.data());
    if (head >= 0)
        std::memcpy(to, part.bytes.data() + (at - head * RUN),
                    static_cast<size_t>(std::min(end, (head + 1) * RUN) - at));
    if (tail >= 0)
        std::memcpy(to + (tail * RUN - at), part.bytes.data() + (head >= 0 ? RUN : 0),
                    static_cast<size_t>(end - tail * RUN));
    return true;
}
