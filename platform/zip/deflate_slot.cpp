#include "platform/zip/deflate_slot.h"

#include <algorithm>
#include <memory>

#include "platform/zip/crc32.h"
#include "platform/zip/stored_blocks.h"

namespace plat::zip {

namespace {

// The default level: on text the highest costs about a third more time for an archive a
// few tenths of a percent smaller.
constexpr int DEFLATE_LEVEL = 6;

struct TCompressorFree {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

// One compressor per thread, whichever slots it deflates: its tables are large and first
// touched page by page, and a compressor gives the same bytes whatever it deflated before.
libdeflate_compressor* thread_compressor() {
    thread_local std::unique_ptr<libdeflate_compressor, TCompressorFree> compressor;
    if (!compressor)
        compressor.reset(libdeflate_alloc_compressor(DEFLATE_LEVEL));
    return compressor.get();
}

} // namespace

size_t deflate_out_room(size_t n) {
    return std::max(libdeflate_deflate_compress_bound(nullptr, n) + JOIN_EXTRA, stored_bound(n));
}

size_t deflate_slot_room(size_t n) { return n + deflate_out_room(n); }

void TDeflateSlot::Place(unsigned char* room, size_t n) {
    in = room;
    out = in + n;
}

void TDeflateSlot::Deflate() {
    crc = crc32_update(0, in, in_size);
    failed = false;
    if (store_rather(in, in_size, scratch)) {
        out_size = put_stored(in, in_size, last, out);
        return;
    }
    libdeflate_compressor* const compressor = thread_compressor();
    if (!compressor) {
        failed = true;
        return;
    }
    // Each block is a whole stream of its own; every block but the last is then opened
    // so that the next one continues the stream.
    const size_t whole =
        libdeflate_deflate_compress(compressor, in, in_size, out, deflate_out_room(in_size) - JOIN_EXTRA);
    out_size = whole == 0 || last ? whole : join.Open(out, whole, in_size);
    failed = out_size == 0;
}

} // namespace plat::zip
