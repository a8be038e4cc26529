#pragma once

// One file deflated in blocks on several threads into a single raw deflate stream, as an
// archive entry's data. Each block of BLOCK_BYTES is deflated by itself with the 32 KiB in
// front of it as its dictionary and ends on a byte boundary without closing the stream (the
// last one closes it), so the blocks join into one stream that any inflater reads. Every
// SEGMENT_BLOCKS-th block starts without a dictionary, so the stream can also be inflated a
// segment at a time. The bytes do not depend on how many threads there are.

#include <zip.h>

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>

namespace plat::zip {

constexpr uint64_t DEFLATE_BLOCK_BYTES = 1u << 20;
constexpr uint64_t SEGMENT_BLOCKS = 4;

// A source for the archive library that delivers the file at path, of the size and time seen
// when it was added, already deflated, and tells its checksum once it has been read. What made
// it fail goes into *failed (the first failure only). The archive frees the source.
zip_source_t* block_deflate_source(zip_t* archive, const std::string& path, uint64_t size, time_t mtime,
                                   std::shared_ptr<std::string> failed);

} // namespace plat::zip
