#include "platform/zip/packed_entry.h"

#include <fcntl.h>
#include <libdeflate.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <utility>

#include "platform/os/last_error.h"
#include "platform/zip/crc32.h"
#include "platform/zip/entry_modes.h"
#include "platform/zip/unheld_names.h"

namespace plat::zip {

namespace {

constexpr uint16_t STORED = 0;
constexpr size_t PIECE = size_t{256} * 1024;
constexpr size_t JOBS_PER_THREAD = 4;
constexpr size_t MOST_BYTES = size_t{64} << 20; // of compressed data waiting

// Inflates the raw deflate data (as ZIP stores it: no header, no trailer) piece by piece into
// `put`; the failure text, or empty.
template <typename Put> std::string inflate_all(std::vector<unsigned char>& packed, Put put) {
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return "out of memory";
    std::vector<unsigned char> piece(PIECE);
    z.next_in = packed.data();
    z.avail_in = static_cast<uInt>(std::min<size_t>(packed.size(), UINT_MAX));
    std::string failure;
    for (int r = Z_OK; r != Z_STREAM_END && failure.empty();) {
        z.next_out = piece.data();
        z.avail_out = static_cast<uInt>(piece.size());
        r = inflate(&z, Z_NO_FLUSH);
        if (r != Z_OK && r != Z_STREAM_END)
            failure = r == Z_BUF_ERROR
                          ? "damaged entry: the compressed data ends early"
                          : std::string("damaged entry: ") + (z.msg ? z.msg : "the compressed data is broken");
        else
            failure = put(piece.data(), piece.size() - z.avail_out);
    }
    inflateEnd(&z);
    return failure;
}

struct TDecompressorFree {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// Entries that inflate to at most this much are inflated in one call into a buffer of their
// size, in half the time a stream takes; larger ones go through the stream and its pieces.
constexpr uint64_t WHOLE_MOST = uint64_t{4} << 20;

// Inflates a small entry whole and hands it to `put` at once. Damage is told by the stream
// (which names it as the stream sees it), as is anything else this call does not take.
template <typename Put> std::string inflate_entry(std::vector<unsigned char>& packed, uint64_t size, Put put) {
    thread_local std::unique_ptr<libdeflate_decompressor, TDecompressorFree> decompressor;
    if (size > 0 && size <= WHOLE_MOST && !decompressor)
        decompressor.reset(libdeflate_alloc_decompressor());
    if (size == 0 || size > WHOLE_MOST || !decompressor)
        return inflate_all(packed, put);
    const auto plain = std::make_unique_for_overwrite<unsigned char[]>(static_cast<size_t>(size));
    size_t made = 0;
    if (libdeflate_deflate_decompress_ex(decompressor.get(), packed.data(), packed.size(), plain.get(),
                                         static_cast<size_t>(size), nullptr, &made) != LIBDEFLATE_SUCCESS ||
        made != size)
        return inflate_all(packed, put);
    return put(plain.get(), made);
}

} // namespace

TZipResult write_packed_entry(TPackedEntry& job) {
    const TZipEntry& entry = *job.entry;
    if (!job.out.is_open()) {
        const plat::os::TOsResult made =
            job.out.open_at(job.folder.Get(), job.name, job.shown, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                            UNPACKED_FILE_MODE);
        if (const int err = made ? 0 : plat::os::last_errno(); err != 0 && name_refused(job.folder.Get(), err)) {
            job.refused = err;
            return {};
        }
        job.folder.Reset();
        if (!made)
            return TZipResult::Fail("cannot create the file of the entry " + entry.name + ": " + made.message,
                                    made.code);
    }
    job.out.set_write_behind(true);
    uint64_t total = 0;
    uint32_t crc = 0;
    unsigned code = 0; // of a write the system refused
    const auto put = [&](const unsigned char* data, size_t n) -> std::string {
        total += n;
        // Never more than the archive said, which is what the free space was checked for.
        if (total > entry.size)
            return "damaged entry: its size does not match";
        crc = crc32_update(crc, data, n);
        if (job.out.write(data, n) != n) {
            code = plat::os::last_error();
            return plat::os::last_error_text(code);
        }
        return {};
    };
    std::string failure =
        entry.method == STORED ? put(job.packed.data(), job.packed.size()) : inflate_entry(job.packed, entry.size, put);
    if (failure.empty() && total != entry.size)
        failure = "damaged entry: its size does not match";
    else if (failure.empty() && crc != entry.crc)
        failure = "damaged entry: CRC error";
    if (failure.empty())
        if (plat::os::TOsResult r = job.out.flush(); !r) {
            failure = r.message;
            code = r.code;
        }
    if (failure.empty()) {
        const timespec times[2] = {{0, UTIME_NOW}, {entry.mtime, 0}};
        futimens(job.out.fd(), times);
    }
    if (plat::os::TOsResult r = job.out.close(); !r && failure.empty()) {
        failure = r.message;
        code = r.code;
    }
    if (!failure.empty())
        return TZipResult::Fail("cannot extract the entry " + entry.name + ": " + failure, code);
    return {};
}

TWriteQueue::TWriteQueue(unsigned workers)
    : most_jobS(JOBS_PER_THREAD * std::max(workers, 1u)), pooL(std::max(workers, 1u)) {}

void TWriteQueue::Post(TPackedEntry job) {
    const size_t bytes = job.packed.size();
    size_t order = 0;
    {
        std::unique_lock<std::mutex> lock(locK);
        changeD.wait(lock, [&] { return jobS == 0 || (jobS < most_jobS && byteS + bytes <= MOST_BYTES); });
        ++jobS;
        byteS += bytes;
        order = posteD++;
    }
    auto shared = std::make_shared<TPackedEntry>(std::move(job));
    pooL.Post([this, shared, order, bytes] {
        TZipResult r = write_packed_entry(*shared);
        shared->packed = {};
        const std::lock_guard<std::mutex> lock(locK);
        --jobS;
        byteS -= bytes;
        if (shared->refused != 0)
            refuseD.emplace_back(shared->node, shared->refused);
        if (!r && order < failed_aT) {
            failed_aT = order;
            failurE = std::move(r);
        }
        changeD.notify_all();
    });
}

bool TWriteQueue::Failed() {
    const std::lock_guard<std::mutex> lock(locK);
    return failed_aT != SIZE_MAX;
}

TZipResult TWriteQueue::Finish() {
    std::unique_lock<std::mutex> lock(locK);
    changeD.wait(lock, [&] { return jobS == 0; });
    return failed_aT == SIZE_MAX ? TZipResult{} : failurE;
}

} // namespace plat::zip
