#pragma once

#include <zip.h>
#include <zlib.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/zip/segment_inflate.h"
#include "platform/zip/zip_file.h"

namespace plat::zip {

// Reads the content of one entry, checked against the size and checksum the archive gives it.
// Stored and deflated entries are read raw and inflated and checked here, in pieces as large as
// the caller's buffer, with the fast checksum; other methods go through the library's own reader.
// An entry whose record tells where its deflated segments begin is inflated a segment per
// thread, each reading its own segment where the archive can be read so; any other on the
// calling thread, as one stream.
// A piece may be handed out before the damage of a later one is found: the caller keeps what it
// writes out of sight until Read has reported the end.
// The entry's data in an archive that threads may read at once.
struct TSharedData {
    const TArchiveReadAt* archive = nullptr;
    uint64_t at = 0; // where the data begins; the entry's size as stored lies within the archive
};

class TEntryReader {
public:
    TEntryReader(zip_t* archive, uint64_t index, const TZipEntry& entry, TSharedData shared = {});
    ~TEntryReader();
    TEntryReader(const TEntryReader&) = delete;
    TEntryReader& operator=(const TEntryReader&) = delete;

    // The next piece of the content into buffer, got bytes of it; got is 0 only at the end,
    // once the whole content was read and found complete and intact. A failure is the damage
    // found, or that the entry cannot be read.
    TZipResult Read(unsigned char* buffer, size_t room, size_t& got);
    // As Read, but data points at the piece: into buffer, or where a segment was inflated,
    // which is not copied; it stays good until the call after the next (a piece in buffer as
    // long as buffer is left alone).
    TZipResult Next(unsigned char* buffer, size_t room, const unsigned char*& data, size_t& got);

private:
    TZipResult Open();
    bool OpenSegments();
    TZipResult ReadRaw(unsigned char* buffer, size_t room, size_t& got);
    TZipResult Inflate(unsigned char* buffer, size_t room, size_t& got);
    TZipResult Segments(size_t room, const unsigned char*& data, size_t& got);
    TZipResult Count(const unsigned char* piece, size_t size);
    TZipResult Finish() const;

    zip_t* archivE;
    uint64_t indeX;
    const TZipEntry& entrY;
    TSharedData shareD;
    zip_file_t* filE = nullptr;
    bool checked_herE = false; // false: the library inflates and checks
    bool openeD = false;
    bool endeD = false;
    std::unique_ptr<TSegmentInflate> segmentS;
    std::unique_ptr<z_stream> inflatE;
    std::vector<unsigned char> packeD; // raw input not yet inflated
    bool packed_endeD = false;
    uint64_t totaL = 0;
    uint32_t crC = 0;
};

} // namespace plat::zip
