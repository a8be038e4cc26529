#include "platform/zip/zip_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/os/large_buffer.h"
#include "platform/os/work_paths.h"
#include "platform/zip/zip_handle.h"

namespace plat::zip {

namespace {
// The enciphered bytes go to the file in pieces of this size.
constexpr size_t SCRATCH_BYTES = size_t{256} * 1024;
} // namespace

TArchiveStore::TArchiveStore(uint64_t cap, std::string spill_path, TDiscardFile discard)
    : caP(cap), spill_patH(std::move(spill_path)), discarD(std::move(discard)) {}

TArchiveStore::~TArchiveStore() { Clear(); }

void TArchiveStore::Clear() {
    // Plain text held in memory is overwritten before the memory goes back.
    std::fill(memorY.begin(), memorY.end(), 0);
    std::vector<unsigned char>().swap(memorY);
    if (filE.is_open()) {
        (void)filE.close();
        if (discarD)
            discarD(spill_patH);
        unlink(spill_patH.c_str());
    }
    cipheR.Forget();
    std::fill(scratcH.begin(), scratcH.end(), 0);
    if (watcheR && sizE > 0)
        watcheR->Rewritten(0);
    sizE = 0;
    likelY = 0;
    settleD = 0;
    told_froM = UINT64_MAX;
    in_datA = going_bacK = false;
}

// Sees every write before it lands; true when its bytes are final, to be told once written.
// The writer goes back only over the record of the entry it is writing, which lies between
// what is settled and the entry's data; once it writes at the end again, that record is
// final too. A write anywhere else goes over bytes that were final, and is told.
bool TArchiveStore::Settle(uint64_t offset, size_t n) {
    if (offset == sizE) {
        if (going_bacK) {
            going_bacK = false;
            settleD = offset;
            told_froM = UINT64_MAX;
        }
        return in_datA;
    }
    in_datA = false;
    if (offset > sizE)
        return false; // a gap, read as zeros: nothing an archive's writer leaves
    going_bacK = true;
    if (offset >= settleD && offset + n <= told_froM)
        return false;
    settleD = std::min(settleD, offset);
    told_froM = UINT64_MAX;
    if (watcheR)
        watcheR->Rewritten(offset);
    return false;
}

bool TArchiveStore::Spill() {
    // The key first: without one nothing is written at all.
    if (std::string why; !cipheR.Start(why)) {
        erroR = "cannot create " + spill_patH + ": " + why;
        return false;
    }
    if (plat::os::TOsResult r = filE.open_flags(spill_patH, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0600); !r) {
        erroR = "cannot create " + spill_patH + ": " + r.message;
        return false;
    }
    plat::os::work_path_made(spill_patH);
    if (!Put(0, memorY.data(), memorY.size()))
        return false;
    std::fill(memorY.begin(), memorY.end(), 0);
    std::vector<unsigned char>().swap(memorY);
    return true;
}

bool TArchiveStore::Put(uint64_t offset, const void* data, size_t n) {
    // Enciphered a piece at a time, so the plain bytes are never copied in full.
    const auto* bytes = static_cast<const unsigned char*>(data);
    scratcH.resize(std::min<size_t>(n, SCRATCH_BYTES));
    bool written = bool(filE.seek(static_cast<int64_t>(offset)));
    for (size_t done = 0; written && done < n;) {
        const size_t piece = std::min(n - done, scratcH.size());
        if (!cipheR.Apply(offset + done, bytes + done, scratcH.data(), piece)) {
            erroR = "cannot write " + spill_patH + ": the work file's cipher failed";
            return false;
        }
        written = filE.write(scratcH.data(), piece) == piece;
        done += piece;
    }
    if (written)
        return true;
    const unsigned code = plat::os::last_error();
    out_of_rooM = out_of_rooM || code == plat::os::ERROR_DISK_FULL;
    erroR = "cannot write " + spill_patH + ": " + plat::os::last_error_text(code);
    return false;
}

bool TArchiveStore::WriteAt(uint64_t offset, const void* data, size_t n) {
    const bool final = n > 0 && Settle(offset, n);
    if (!Place(offset, data, n))
        return false;
    if (final && watcheR)
        watcheR->Final(offset, static_cast<const unsigned char*>(data), n);
    return true;
}

bool TArchiveStore::Place(uint64_t offset, const void* data, size_t n) {
    const uint64_t end = offset + n;
    if (!filE.is_open() && end > caP && !Spill())
        return false;
    const auto* bytes = static_cast<const unsigned char*>(data);
    if (filE.is_open()) {
        // A gap reads as zeros: in the file it is enciphered zeros, as any other bytes are.
        static constexpr unsigned char ZEROS[4096] = {};
        for (uint64_t at = sizE; at < offset; at += sizeof ZEROS)
            if (!Put(at, ZEROS, static_cast<size_t>(std::min<uint64_t>(sizeof ZEROS, offset - at))))
                return false;
        if (!Put(offset, bytes, n))
            return false;
    } else {
        if (end > memorY.size()) {
            // Room for the whole cap at once: the bytes are never copied to a larger block
            // (which would leave the old one behind unwiped), and only the pages written to
            // take up memory.
            if (memorY.capacity() < caP) {
                memorY.reserve(static_cast<size_t>(caP));
                plat::os::prefer_large_pages(memorY.data(), static_cast<size_t>(caP));
            }
            // The archive is written from front to back, bar a few records rewritten in
            // place: bytes added at the end are copied in once, not cleared first.
            if (offset > memorY.size())
                memorY.resize(static_cast<size_t>(offset));
            const size_t inside = static_cast<size_t>(memorY.size() - offset);
            if (inside > 0)
                std::memcpy(memorY.data() + offset, bytes, inside);
            memorY.insert(memorY.end(), bytes + inside, bytes + n);
        } else {
            std::memcpy(memorY.data() + offset, bytes, n);
        }
    }
    sizE = std::max(sizE, end);
    return true;
}

bool TArchiveStore::ReadAt(uint64_t offset, void* to, size_t n) {
    if (offset > sizE || n > sizE - offset) {
        erroR = "read past the end of the archive";
        return false;
    }
    if (!filE.is_open()) {
        std::memcpy(to, memorY.data() + offset, n);
        return true;
    }
    if (!filE.seek(static_cast<int64_t>(offset)) || filE.read(to, n) != n) {
        erroR = "cannot read " + spill_patH + ": " + plat::os::last_error_text(plat::os::last_error());
        return false;
    }
    auto* bytes = static_cast<unsigned char*>(to);
    if (!cipheR.Apply(offset, bytes, bytes, n)) {
        erroR = "cannot read " + spill_patH + ": the work file's cipher failed";
        return false;
    }
    return true;
}

} // namespace plat::zip

// ---------------------------------------------------------------- the library's sources

namespace plat::zip {

namespace {

// A store as the archive's own file: it starts out absent, so the library makes a new
// archive, and takes the archive as the library writes it (with its seeks back to fill in
// the sizes of each entry).
struct TStoreSource {
    TArchiveStore* store;
    uint64_t write_at = 0;
    zip_error_t error{};

    explicit TStoreSource(TArchiveStore& s) : store(&s) { zip_error_init(&error); }
    ~TStoreSource() { zip_error_fini(&error); }
    TStoreSource(const TStoreSource&) = delete;
    TStoreSource& operator=(const TStoreSource&) = delete;

    zip_int64_t Fail(int code, int system = 0) {
        zip_error_set(&error, code, system);
        return -1;
    }

    static zip_int64_t Callback(void* user, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
        auto* self = static_cast<TStoreSource*>(user);
        switch (cmd) {
        case ZIP_SOURCE_STAT:
            // No archive yet: the library makes a new one.
            return self->Fail(ZIP_ER_READ, ENOENT);
        case ZIP_SOURCE_BEGIN_WRITE:
            self->store->Clear();
            self->write_at = 0;
            return 0;
        case ZIP_SOURCE_WRITE:
            if (!self->store->WriteAt(self->write_at, data, static_cast<size_t>(len)))
                return self->Fail(ZIP_ER_WRITE, EIO);
            self->write_at += len;
            return static_cast<zip_int64_t>(len);
        case ZIP_SOURCE_SEEK_WRITE: {
            const zip_int64_t at =
                zip_source_seek_compute_offset(self->write_at, self->store->Size(), data, len, &self->error);
            if (at < 0)
                return -1;
            self->write_at = static_cast<uint64_t>(at);
            return 0;
        }
        case ZIP_SOURCE_TELL_WRITE: return static_cast<zip_int64_t>(self->write_at);
        case ZIP_SOURCE_COMMIT_WRITE: return 0;
        case ZIP_SOURCE_ROLLBACK_WRITE:
        case ZIP_SOURCE_REMOVE: self->store->Clear(); return 0;
        case ZIP_SOURCE_OPEN:
        case ZIP_SOURCE_CLOSE: return 0;
        case ZIP_SOURCE_READ:
        case ZIP_SOURCE_SEEK: return self->Fail(ZIP_ER_OPNOTSUPP);
        case ZIP_SOURCE_TELL: return 0;
        case ZIP_SOURCE_ERROR: return zip_error_to_data(&self->error, data, len);
        case ZIP_SOURCE_FREE: delete self; return 0;
        case ZIP_SOURCE_SUPPORTS: return ZIP_SOURCE_SUPPORTS_WRITABLE;
        default: return self->Fail(ZIP_ER_OPNOTSUPP);
        }
    }
};

// The caller's archive, read at whatever offsets the library asks for.
struct TReadSource {
    TZipReadSource source;
    uint64_t at = 0;
    zip_error_t error{};

    explicit TReadSource(const TZipReadSource& s) : source(s) { zip_error_init(&error); }
    ~TReadSource() { zip_error_fini(&error); }
    TReadSource(const TReadSource&) = delete;
    TReadSource& operator=(const TReadSource&) = delete;

    static zip_int64_t Callback(void* user, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
        auto* self = static_cast<TReadSource*>(user);
        switch (cmd) {
        case ZIP_SOURCE_OPEN: self->at = 0; return 0;
        case ZIP_SOURCE_READ: {
            const uint64_t n = std::min<uint64_t>(len, self->source.size - std::min(self->at, self->source.size));
            if (n > 0 && !self->source.read_at(self->at, data, static_cast<size_t>(n))) {
                zip_error_set(&self->error, ZIP_ER_READ, EIO);
                return -1;
            }
            self->at += n;
            return static_cast<zip_int64_t>(n);
        }
        case ZIP_SOURCE_CLOSE: return 0;
        case ZIP_SOURCE_STAT: {
            auto* st = static_cast<zip_stat_t*>(data);
            zip_stat_init(st);
            st->size = self->source.size;
            st->valid |= ZIP_STAT_SIZE;
            return sizeof(*st);
        }
        case ZIP_SOURCE_SEEK: {
            const zip_int64_t to = zip_source_seek_compute_offset(self->at, self->source.size, data, len, &self->error);
            if (to < 0)
                return -1;
            self->at = static_cast<uint64_t>(to);
            return 0;
        }
        case ZIP_SOURCE_TELL: return static_cast<zip_int64_t>(self->at);
        case ZIP_SOURCE_ERROR: return zip_error_to_data(&self->error, data, len);
        case ZIP_SOURCE_FREE: delete self; return 0;
        case ZIP_SOURCE_SUPPORTS: return ZIP_SOURCE_SUPPORTS_SEEKABLE;
        default: zip_error_set(&self->error, ZIP_ER_OPNOTSUPP, 0); return -1;
        }
    }
};

} // namespace

zip_source_t* make_store_source(TArchiveStore& store, zip_error_t* error) {
    auto* user = new TStoreSource(store);
    zip_source_t* src = zip_source_function_create(TStoreSource::Callback, user, error);
    if (!src)
        delete user;
    return src;
}

zip_source_t* make_read_source(const TZipReadSource& source, zip_error_t* error) {
    auto* user = new TReadSource(source);
    zip_source_t* src = zip_source_function_create(TReadSource::Callback, user, error);
    if (!src)
        delete user;
    return src;
}

} // namespace plat::zip
