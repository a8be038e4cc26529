#include "platform/zip/segment_inflate.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>

#include "platform/os/large_buffer.h"
#include "platform/os/worker_pool.h"
#include "platform/zip/block_deflate.h"

namespace plat::zip {

namespace {

TZipResult damaged(const std::string& why) { return TZipResult::Fail("damaged entry: " + why); }

// One segment on its way: its bytes read by the calling thread, inflated by a worker, handed
// out by the calling thread. A slot is reused only when its output has been handed out.
struct TPiece {
    std::vector<unsigned char> in, out;
    size_t in_size = 0, out_size = 0;
    bool last = false;
    z_stream stream{};
    bool stream_ready = false;
    // Set by the worker; read by the calling thread under the lock.
    bool done = false;
    std::string failure;

    ~TPiece() {
        if (stream_ready)
            inflateEnd(&stream);
    }

    // Runs on a worker: touches nothing but this piece.
    void Inflate() {
        failure.clear();
        if (!stream_ready) {
            if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
                failure = "out of memory";
                return;
            }
            stream_ready = true;
        } else if (inflateReset(&stream) != Z_OK) {
            failure = "the compressed data is broken";
            return;
        }
        // One byte more than the segment's size, so that a segment giving more shows.
        plat::os::size_large_buffer(out, out_size + 1);
        stream.next_in = in.data();
        stream.avail_in = static_cast<uInt>(in_size);
        stream.next_out = out.data();
        stream.avail_out = static_cast<uInt>(out.size());
        const int r = inflate(&stream, Z_SYNC_FLUSH);
        const size_t made = out.size() - stream.avail_out;
        if (r != Z_OK && r != Z_STREAM_END && r != Z_BUF_ERROR)
            failure = stream.msg ? stream.msg : "the compressed data is broken";
        else if (last && r != Z_STREAM_END)
            failure = "the compressed data ends early";
        else if ((!last && r == Z_STREAM_END) || made != out_size || (!last && stream.avail_in != 0))
            failure = "its size does not match";
    }
};

} // namespace

struct TSegmentInflate::TState {
    zip_file_t* file;
    std::vector<uint64_t> starts; // with the first segment's 0 in front and the end behind
    uint64_t size;
    uint64_t segments;
    uint64_t started = 0, handed = 0;
    size_t out_at = 0;
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::unique_ptr<TPiece>> pieces; // outlive the pool, which waits for its tasks
    std::optional<plat::os::TWorkerPool> pool;

    TZipResult Start() {
        TPiece& p = *pieces[started % pieces.size()];
        p.in_size = static_cast<size_t>(starts[started + 1] - starts[started]);
        plat::os::size_large_buffer(p.in, p.in_size);
        for (size_t got = 0; got < p.in_size;) {
            const zip_int64_t n = zip_fread(file, p.in.data() + got, p.in_size - got);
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
            p.Inflate();
            std::lock_guard guard(lock);
            p.done = true;
            changed.notify_all();
        });
        return {};
    }
};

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
    // A segment waiting to be handed out and one being read for each thread.
    for (unsigned i = 0; i < threads + 2; ++i)
        s.pieces.push_back(std::make_unique<TPiece>());
    s.pool.emplace(threads);
}

TSegmentInflate::~TSegmentInflate() {
    statE->pool.reset(); // waits for the segments in flight
}

TZipResult TSegmentInflate::Read(unsigned char* buffer, size_t room, size_t& got) {
    TState& s = *statE;
    got = 0;
    while (s.started < s.segments && s.started - s.handed < s.pieces.size())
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
    got = std::min(room, p.out_size - s.out_at);
    std::memcpy(buffer, p.out.data() + s.out_at, got);
    s.out_at += got;
    if (s.out_at == p.out_size) {
        s.out_at = 0;
        ++s.handed;
    }
    return {};
}

} // namespace plat::zip
