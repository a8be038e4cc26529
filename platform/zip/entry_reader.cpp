#include "platform/zip/entry_reader.h"

#include "platform/os/worker_pool.h"
#include "platform/zip/block_deflate.h"
#include "platform/zip/crc32.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace plat::zip {

namespace {

constexpr uint16_t STORED = 0;
constexpr uint16_t DEFLATED = 8;
constexpr size_t PACKED_PIECE = size_t{256} * 1024;

TZipResult damaged(const std::string& why) { return TZipResult::Fail("damaged entry: " + why); }

} // namespace

TEntryReader::TEntryReader(zip_t* archive, uint64_t index, const TZipEntry& entry, TSharedData shared)
    : archivE(archive), indeX(index), entrY(entry), shareD(shared),
      checked_herE(entry.crc_known && (entry.method == STORED || entry.method == DEFLATED)) {}

TEntryReader::~TEntryReader() {
    segmentS.reset(); // its threads are done before the entry closes
    if (inflatE)
        inflateEnd(inflatE.get());
    if (filE)
        zip_fclose(filE);
}

TZipResult TEntryReader::Open() {
    openeD = true;
    filE = zip_fopen_index(archivE, indeX, checked_herE ? ZIP_FL_COMPRESSED : 0);
    if (!filE)
        return TZipResult::Fail(std::string("cannot read the entry: ") + zip_strerror(archivE));
    if (checked_herE && entrY.method == DEFLATED && OpenSegments())
        return {};
    if (checked_herE && entrY.method == DEFLATED) {
        inflatE = std::make_unique<z_stream>();
        // Raw deflate, as ZIP stores it: no zlib header and no trailer.
        if (inflateInit2(inflatE.get(), -MAX_WBITS) != Z_OK) {
            inflatE.reset();
            return TZipResult::Fail("cannot read the entry: out of memory");
        }
        packeD.reserve(PACKED_PIECE);
    }
    return {};
}

bool TEntryReader::OpenSegments() {
    const auto threads = static_cast<unsigned>(std::min<uint64_t>(plat::os::worker_count(), segments_of(entrY.size)));
    if (threads < 2)
        return false;
    zip_uint16_t length = 0;
    const zip_uint8_t* field =
        zip_file_extra_field_get_by_id(archivE, indeX, SEGMENTS_FIELD_ID, 0, &length, ZIP_FL_CENTRAL);
    zip_stat_t st;
    if (!field || zip_stat_index(archivE, indeX, 0, &st) != 0 || !(st.valid & ZIP_STAT_COMP_SIZE))
        return false;
    std::vector<uint64_t> starts = segment_starts(field, length, entrY.size, st.comp_size);
    if (starts.empty())
        return false;
    if (shareD.archive)
        segmentS = std::make_unique<TSegmentInflate>(*shareD.archive, shareD.at, std::move(starts), st.comp_size,
                                                     entrY.size, threads);
    else
        segmentS = std::make_unique<TSegmentInflate>(filE, std::move(starts), st.comp_size, entrY.size, threads);
    return true;
}

TZipResult TEntryReader::Read(unsigned char* buffer, size_t room, size_t& got) {
    const unsigned char* data = nullptr;
    if (TZipResult r = Next(buffer, room, data, got); !r)
        return r;
    if (got > 0 && data != buffer)
        std::memcpy(buffer, data, got);
    return {};
}

TZipResult TEntryReader::Next(unsigned char* buffer, size_t room, const unsigned char*& data, size_t& got) {
    got = 0;
    data = buffer;
    if (!openeD)
        if (TZipResult r = Open(); !r)
            return r;
    while (got == 0 && !endeD) {
        TZipResult r = segmentS  ? Segments(room, data, got)
                       : inflatE ? Inflate(buffer, room, got)
                                 : ReadRaw(buffer, room, got);
        if (!r)
            return r;
    }
    return got == 0 ? Finish() : TZipResult{};
}

TZipResult TEntryReader::ReadRaw(unsigned char* buffer, size_t room, size_t& got) {
    const zip_int64_t n = zip_fread(filE, buffer, room);
    if (n < 0)
        return damaged(zip_file_strerror(filE));
    if (n == 0) {
        endeD = true;
        return {};
    }
    got = static_cast<size_t>(n);
    return Count(buffer, got);
}

TZipResult TEntryReader::Segments(size_t room, const unsigned char*& data, size_t& got) {
    if (TZipResult r = segmentS->Take(room, data, got); !r)
        return r;
    endeD = got == 0;
    // The segments were summed where they were inflated.
    totaL += got;
    if (totaL > entrY.size)
        return damaged("its size does not match");
    if (endeD)
        crC = segmentS->Crc();
    return {};
}

TZipResult TEntryReader::Inflate(unsigned char* buffer, size_t room, size_t& got) {
    z_stream& z = *inflatE;
    z.next_out = buffer;
    room = std::min<size_t>(room, UINT_MAX);
    z.avail_out = static_cast<uInt>(room);
    while (z.avail_out > 0 && !endeD) {
        if (z.avail_in == 0 && !packed_endeD) {
            packeD.resize(PACKED_PIECE);
            const zip_int64_t n = zip_fread(filE, packeD.data(), packeD.size());
            if (n < 0)
                return damaged(zip_file_strerror(filE));
            packed_endeD = n == 0;
            z.next_in = packeD.data();
            z.avail_in = static_cast<uInt>(n);
        }
        // With the input used up, inflate may still hold bits of it and owe output.
        const int r = inflate(&z, Z_NO_FLUSH);
        if (r == Z_STREAM_END)
            endeD = true;
        else if (r == Z_BUF_ERROR && z.avail_in == 0 && packed_endeD)
            return damaged("the compressed data ends early");
        else if (r != Z_OK && !(r == Z_BUF_ERROR && z.avail_in == 0))
            return damaged(z.msg ? z.msg : "the compressed data is broken");
    }
    got = room - z.avail_out;
    return Count(buffer, got);
}

TZipResult TEntryReader::Count(const unsigned char* piece, size_t size) {
    totaL += size;
    // Never more than the archive said, which is what the free space was checked for.
    if (totaL > entrY.size)
        return damaged("its size does not match");
    if (checked_herE)
        crC = crc32_update(crC, piece, size);
    return {};
}

TZipResult TEntryReader::Finish() const {
    if (totaL != entrY.size)
        return damaged("its size does not match");
    if (checked_herE && crC != entrY.crc)
        return damaged("CRC error");
    return {};
}

} // namespace plat::zip
