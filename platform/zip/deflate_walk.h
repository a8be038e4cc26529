#pragma once

// The shape of a raw deflate stream, found without inflating it: where its final block starts
// and ends, bit for bit, and how many plain bytes it stands for. The walk decodes every code
// of every block but copies nothing, so it costs a fraction of an inflate; it is what lets a
// block deflated by itself be opened to continue into the next (see stream_join.h).

#include <cstddef>
#include <cstdint>
#include <vector>

namespace plat::zip {

struct TDeflateShape {
    // Bits count from the lowest bit of the first byte up, as deflate packs them.
    uint64_t final_header = 0; // the bit the final block's header starts at
    uint64_t end = 0;          // the bit after the final block's end code
    uint64_t plain = 0;        // bytes the stream inflates to
};

// Walks streams, keeping its decoding tables from one walk to the next.
class TDeflateWalk {
public:
    TDeflateWalk();

    // Walks the stream of `size` bytes at `packed`. False when it is not one whole stream
    // ending in its last byte (a code no table has, a length or distance out of range, a
    // distance reaching before the stream's start, a cut, bytes behind it) or when it would
    // inflate to more than `most` bytes.
    bool Walk(const unsigned char* packed, size_t size, uint64_t most, TDeflateShape& shape);

private:
    // A canonical code as one table indexed by the next `bits` bits of the stream: each
    // entry is its symbol times 16 plus its length, 0 where no code begins so.
    struct TCode {
        std::vector<uint16_t> entry;
        unsigned bits = 0;
        bool Build(const uint8_t* lengths, unsigned count);
    };
    bool Header(uint64_t& pos);
    bool Codes(uint64_t& pos, uint64_t most, uint64_t& plain);
    bool Stored(uint64_t& pos, uint64_t& plain);
    uint64_t Peek(uint64_t pos) const;

    TCode liT, disT, lengtH;
    const unsigned char* datA = nullptr;
    size_t sizE = 0;
};

} // namespace plat::zip
