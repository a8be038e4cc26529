#pragma once

// One file deflated in blocks on several threads into a single raw deflate stream, as an
// archive entry's data. Each block of BLOCK_BYTES is deflated by itself and ends on a byte
// boundary without closing the stream (the last one closes it), so the blocks join into one
// stream that any inflater reads (see stream_join.h). The start of every SEGMENT_BLOCKS-th
// block is recorded, so the stream can also be inflated a segment at a time; archives made
// before, whose blocks inside a segment carried the 32 KiB in front of them as their
// dictionary, are inflated the same way. A block that looks like noise and that deflate
// cannot shorten is stored (see stored_blocks.h). The bytes do not depend on how many threads
// there are.

#include <zip.h>

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace plat::zip {

constexpr uint64_t DEFLATE_BLOCK_BYTES = 1u << 20;
constexpr uint64_t SEGMENT_BLOCKS = 4;
constexpr uint64_t SEGMENT_BYTES = SEGMENT_BLOCKS * DEFLATE_BLOCK_BYTES;

constexpr uint16_t SEGMENTS_FIELD_ID = 0x767a;

// Segments of a file of `size` bytes.
uint64_t segments_of(uint64_t size);
// The field for `segments` segments, the offsets all 0 until they are known; empty when the
// file has a single segment, or so many that the field would not fit in an entry's record.
std::vector<unsigned char> segments_field(uint64_t segments, const std::vector<uint64_t>& starts);
// The starts in a field, after checking it against the entry: the segment size is the one a
// block deflate uses, there is an offset for every segment of the file after the first, and
// the offsets rise inside the deflated data. Empty when the field does not fit the entry.
std::vector<uint64_t> segment_starts(const unsigned char* field, size_t length, uint64_t size, uint64_t packed);

class TArchiveStore;
class TDeflateAhead;
struct TListedFile;

// Writes the starts into the field of the entry `name` in the archive the store holds, where
// it was put with its offsets 0. False when the store cannot be read or written, or the
// archive has no such field.
bool write_segment_starts(TArchiveStore& store, const std::string& name, const std::vector<unsigned char>& field);

// A source for the archive library that delivers the file as it was listed (see
// listed_file.h), with the time seen then, already deflated, and tells its checksum once it has been read. What made
// it fail goes into *failed (the first failure only). The archive frees the source.
// *starts gets the offset of each segment after the first as the data is read. The store the
// archive goes to, if any, is told how large the archive is likely to grow (see Expect). A
// file of one block that was added to `ahead` (as its file ahead_index) comes from there.
zip_source_t* block_deflate_source(zip_t* archive, const TListedFile& file, time_t mtime,
                                   std::shared_ptr<std::string> failed,
                                   std::shared_ptr<std::vector<uint64_t>> starts = {}, TArchiveStore* store = nullptr,
                                   std::shared_ptr<TDeflateAhead> ahead = {}, size_t ahead_index = 0);

} // namespace plat::zip
