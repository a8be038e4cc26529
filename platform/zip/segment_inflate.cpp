#include "platform/zip/segment_inflate.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/os/large_buffer.h"
#include "platform/os/secrets.h"
#include "platform/os/worker_pool.h"
#include "platform/zip/block_deflate.h"
#include "platform/zip/crc32.h"

namespace plat::zip {

namespace {

TZipResult damaged(const std::string& why) { return TZipResult::Fail("damaged entry: " + why); }

// Bytes that are not cleared when they grow: the reads and inflate write every byte used. They
// come in whole large pages, since a page the process touches first costs far more than
// filling it, and a room is kept for the segments after. A room that holds an archive
// deciphered from a container is cleared before it is let go, as far as it was ever used.
struct TRoom {
    plat::os::TLargeBlock bytes;
    size_t size = 0, used = 0;
    bool secret = false;

    TRoom() = default;
    explicit TRoom(bool secret_bytes) : secret(secret_bytes) {}
    ~TRoom() { Clear(); }
    TRoom(const TRoom&) = delete;
    TRoom& operator=(const TRoom&) = delete;

    void Clear() {
        if (secret && bytes)
            plat::os::clear_secret(bytes.get(), used);
        used = 0;
    }

    // Null when there is no memory for it.
    unsigned char* At_least(size_t n) {
        if (size < n) {
            Clear();
            bytes.reset();
            bytes = plat::os::new_large_block(n, size);
            if (!bytes)
                return nullptr;
        }
        used = std::max(used, n);
        return bytes.get();
    }
};

struct TDecompressorFree {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// An empty final block (fixed codes, the end code alone): behind a segment that ends open on a
// byte boundary, it makes the segment a whole stream.
constexpr unsigned char FINAL_EMPTY_BLOCK[] = {0x03, 0x00};

// What the library says of an entry whose data could not be read, whatever the archive's
// reader met: the entry read through the library tells it so.
std::string read_failure() {
    zip_error_t error;
    zip_error_init(&error);
    zip_error_set(&error, ZIP_ER_EOF, 0);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

// One segment on its way: its bytes read by the calling thread (or by the worker, from a
// shared reader), inflated and summed by a worker, handed out by the calling thread. A slot is
// reused only when its output has been handed out. The sizes of both sides are known, so the
// segment is inflated in one call, which takes half the time of inflating it as a stream.
struct TPiece {
    TRoom in{true}, out;
    uint64_t in_at = 0; // where the bytes lie, for a worker that reads them itself
    size_t in_size = 0, out_size = 0;
    bool last = false;
    std::unique_ptr<libdeflate_decompressor, TDecompressorFree> decompressor;
    uint32_t crc = 0; // of the output, set with done
    // Set by the worker; read by the calling thread under the lock.
    bool done = false;
    std::string failure;

    // Runs on a worker: touches nothing but this piece (and reads the archive, when given).
    void Work(const TArchiveReadAt* archive) {
        failure.clear();
        if (archive && !archive->ReadAt(in_at, in.bytes.get(), in_size))
            failure = read_failure();
        else
            Inflate();
    }

    // The input has room for the final block behind it.
    void Inflate() {
        if (!decompressor)
            decompressor.reset(libdeflate_alloc_decompressor());
        unsigned char* const to = out.At_least(out_size);
        if (!decompressor || !to) {
            failure = "out of memory";
            return;
        }
        size_t given = in_size;
        if (!last) {
            std::memcpy(in.bytes.get() + in_size, FINAL_EMPTY_BLOCK, sizeof FINAL_EMPTY_BLOCK);
            given += sizeof FINAL_EMPTY_BLOCK;
        }
        size_t used = 0, made = 0;
        const libdeflate_result r =
            libdeflate_deflate_decompress_ex(decompressor.get(), in.bytes.get(), given, to, out_size, &used, &made);
        // A segment before the last that ends the stream itself stops short of the block put
        // behind it.
        if (r == LIBDEFLATE_SUCCESS && made == out_size && (last || used == given))
            crc = crc32_update(0, out.bytes.get(), out_size);
        else
            failure = StreamFailure();
    }

    // What is wrong with the segment, as a stream sees it: the damage is named as it always
    // was, whichever inflater found it.
    std::string StreamFailure() {
        z_stream stream{};
        if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
            return "out of memory";
        // One byte more than the segment's size, so that a segment giving more shows.
        std::vector<unsigned char> room(out_size + 1);
        stream.next_in = in.bytes.get();
        stream.avail_in = static_cast<uInt>(in_size);
        stream.next_out = room.data();
        stream.avail_out = static_cast<uInt>(room.size());
        const int r = inflate(&stream, Z_SYNC_FLUSH);
        const size_t made = room.size() - stream.avail_out;
        std::string why;
        if (r != Z_OK && r != Z_STREAM_END && r != Z_BUF_ERROR)
            why = stream.msg ? stream.msg : "the compressed data is broken";
        else if (last && r != Z_STREAM_END)
            why = "the compressed data ends early";
        else if ((!last && r == Z_STREAM_END) || made != out_size || (!last && stream.avail_in != 0))
            why = "its size does not match";
        else
            why = "the compressed data is broken";
        inflateEnd(&stream);
        return why;
    }
};

} // namespace

struct TSegmentInflate::TState {
    zip_file_t* file = nullptr;
    const TArchiveReadAt* archive = nullptr; // when set, the workers read the segments
    uint64_t data_at = 0;                    // where the entry's data begins in it
    std::vector<uint64_t> starts;            // with the first segment's 0 in front and the end behind
    uint64_t size;
    uint64_t segments;
    uint64_t started = 0, handed = 0;
    size_t out_at = 0;
    uint32_t crc = 0; // of the segments handed out whole
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::unique_ptr<TPiece>> pieces; // outlive the pool, which waits for its tasks
    std::optional<plat::os::TWorkerPool> pool;

    TZipResult Start() {
        TPiece& p = *pieces[started % pieces.size()];
        p.in_size = static_cast<size_t>(starts[started + 1] - starts[started]);
        unsigned char* const in = p.in.At_least(p.in_size + sizeof FINAL_EMPTY_BLOCK);
        if (!in)
            return TZipResult::Fail("out of memory");
        p.in_at = data_at + starts[started];
        for (size_t got = 0; !archive && got < p.in_size;) {
            const zip_int64_t n = zip_fread(file, in + got, p.in_size - got);
            if (n < 0)
                return damaged(zip_file_strerror(file));
            if (n == 0)
                return damaged("the compressed data ends early");
            got += static_cast<size_t>(n);
        }
        p.last = started + 1 == segments;
        p.out_size = static_cast<size_t>(p.last ? size - started * SEGMENT_BYTES : SEGMENT_BYTES);
        {
            std::lock_guard guard(lock);
            p.done = false;
        }
        ++started;
        pool->Post([this, &p] {
            p.Work(archive);
            std::lock_guard guard(lock);
            p.done = true;
            changed.notify_all();
        });
        return {};
    }
};

TSegmentInflate::TSegmentInflate(const TArchiveReadAt& archive, uint64_t data_at, std::vector<uint64_t> starts,
                                 uint64_t packed, uint64_t size, unsigned threads)
    : TSegmentInflate(nullptr, std::move(starts), packed, size, threads) {
    statE->archive = &archive;
    statE->data_at = data_at;
}

TSegmentInflate::TSegmentInflate(zip_file_t* file, std::vector<uint64_t> starts, uint64_t packed, uint64_t size,
                                 unsigned threads)
    : statE(std::make_unique<TState>()) {
    TState& s = *statE;
    s.file = file;
    s.starts.push_back(0);
    s.starts.insert(s.starts.end(), starts.begin(), starts.end());
    s.starts.push_back(packed);
    s.size = size;
    s.segments = s.starts.size() - 1;
    // A segment waiting to be handed out and one being read for each thread, and the one
    // handed out last, which its taker may still be writing.
    for (unsigned i = 0; i < threads + 3; ++i)
        s.pieces.push_back(std::make_unique<TPiece>());
    s.pool.emplace(threads);
}

TSegmentInflate::~TSegmentInflate() {
    statE->pool.reset(); // waits for the segments in flight
}

TZipResult TSegmentInflate::Take(size_t most, const unsigned char*& data, size_t& got) {
    TState& s = *statE;
    got = 0;
    data = nullptr;
    // The slot of the segment handed out whole last is not read into yet.
    const uint64_t held = s.handed > 0 ? 1 : 0;
    while (s.started < s.segments && s.started - s.handed + held < s.pieces.size())
        if (TZipResult r = s.Start(); !r)
            return r;
    if (s.handed == s.segments)
        return {};
    TPiece& p = *s.pieces[s.handed % s.pieces.size()];
    {
        std::unique_lock guard(s.lock);
        s.changed.wait(guard, [&p] { return p.done; });
    }
    if (!p.failure.empty())
        return damaged(p.failure);
    got = std::min(most, p.out_size - s.out_at);
    data = p.out.bytes.get() + s.out_at;
    s.out_at += got;
    // A segment handed out whole keeps its slot until the next one is.
    if (s.out_at == p.out_size) {
        s.crc = static_cast<uint32_t>(crc32_combine(s.crc, p.crc, static_cast<z_off_t>(p.out_size)));
        s.out_at = 0;
        ++s.handed;
    }
    return {};
}

uint32_t TSegmentInflate::Crc() const { return statE->crc; }

} // namespace plat::zip
