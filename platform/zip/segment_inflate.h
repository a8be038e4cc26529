#pragma once

#include <zip.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/zip/archive_read_at.h"
#include "platform/zip/zip_file.h"

namespace plat::zip {

// The deflated data of an entry made in segments that stand alone (see block_deflate.h),
// inflated and summed a segment per thread and handed out in order. The data is read on the calling
// thread, through the archive, or, given a reader that threads may share, by each thread for its
// own segment; the threads see only their segment's bytes. Each segment must
// give exactly its size and use exactly its bytes, and only the last may end the stream: a
// record that does not fit the data is damage, as a broken stream is.
class TSegmentInflate {
public:
    // file: the entry opened raw; starts: where the segments after the first begin in it;
    // packed, size: the entry's deflated and inflated sizes.
    TSegmentInflate(zip_file_t* file, std::vector<uint64_t> starts, uint64_t packed, uint64_t size, unsigned threads);
    // The same with the entry's data at data_at in what `archive` reads (data_at + packed within it).
    TSegmentInflate(const TArchiveReadAt& archive, uint64_t data_at, std::vector<uint64_t> starts, uint64_t packed,
                    uint64_t size, unsigned threads);
    ~TSegmentInflate();
    TSegmentInflate(const TSegmentInflate&) = delete;
    TSegmentInflate& operator=(const TSegmentInflate&) = delete;

    // The next piece of the content, at most `most` bytes of it, where it was inflated; got is
    // 0 at the end of the last segment. The data stays good until the call after the next, so
    // that one piece can be written while the next is taken.
    TZipResult Take(size_t most, const unsigned char*& data, size_t& got);
    // The CRC-32 of the content handed out, once got is 0: each segment is summed on the
    // thread that inflated it, and the sums joined in order.
    uint32_t Crc() const;

private:
    struct TState;
    std::unique_ptr<TState> statE;
};

} // namespace plat::zip
