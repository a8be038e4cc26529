#pragma once

// One block of a file on its way through deflate (see block_deflate.h): read and deflated by
// a worker, handed out by the archive's thread. Every
// block is deflated the same way wherever it is done, so the archive's bytes do not depend
// on which thread did it.

#include <libdeflate.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/zip/stream_join.h"

namespace plat::zip {

// Room for the output of a block of n bytes, deflated or stored.
size_t deflate_out_room(size_t n);
// Room for a slot's two buffers when its blocks hold up to n bytes.
size_t deflate_slot_room(size_t n);

// Why a block could not be read: a libzip error code (0: it was), the system's error number
// and what to tell.
struct TReadFault {
    int zip_code = 0;
    int error = 0;
    const char* what = nullptr;
};

struct TDeflateSlot {
    unsigned char* in = nullptr;  // the block
    unsigned char* out = nullptr; // deflate_out_room(the largest block)
    std::vector<unsigned char> scratch;
    size_t in_size = 0, out_size = 0;
    bool last = false;
    uint32_t crc = 0;
    TStreamJoin join;
    // Set by the worker; read by the archive's thread under its source's lock.
    bool done = false;
    bool failed = false;
    TReadFault read_fault;

    // Points the buffers into `room`, which holds deflate_slot_room(n) bytes.
    void Place(unsigned char* room, size_t n);
    // Runs on a worker: touches nothing but this slot.
    void Deflate();
};

} // namespace plat::zip
