#pragma once

// An archive's bytes read at any offset by several threads at once: the workers that inflate
// an entry's segments then each read their own part of it, instead of the calling thread
// reading all of the entry through the library before they can start.

#include <cstddef>
#include <cstdint>

namespace plat::zip {

class TArchiveReadAt {
public:
    virtual ~TArchiveReadAt() = default;
    // Fills `to` with the n bytes at offset; false when they are not all there or cannot be
    // read. Safe to call from several threads at once.
    virtual bool ReadAt(uint64_t offset, unsigned char* to, size_t n) const = 0;

protected:
    TArchiveReadAt() = default;
    TArchiveReadAt(const TArchiveReadAt&) = default;
    TArchiveReadAt& operator=(const TArchiveReadAt&) = default;
};

} // namespace plat::zip
