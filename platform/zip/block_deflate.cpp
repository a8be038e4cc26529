#include "platform/zip/block_deflate.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/os/large_buffer.h"
#include "platform/os/owned_fd.h"
#include "platform/os/worker_pool.h"
#include "platform/zip/crc32.h"
#include "platform/zip/deflate_ahead.h"
#include "platform/zip/deflate_slot.h"
#include "platform/zip/listed_file.h"
#include "platform/zip/zip_store.h"

namespace plat::zip {

namespace {

using TSlot = TDeflateSlot;

struct TBlockDeflate {
    TListedFile file;
    std::shared_ptr<std::vector<uint64_t>> starts;
    TArchiveStore* store = nullptr;
    uint64_t handed_bytes = 0; // deflated bytes handed out
    uint64_t size = 0;
    time_t mtime = 0;
    std::shared_ptr<std::string> failed_text;
    zip_error_t error{};

    plat::os::TOwnedFd fd;
    uint64_t blocks = 0;  // in the whole file, at least one
    uint64_t read_in = 0; // blocks read and handed to a worker
    uint64_t handed = 0;  // blocks whose output went out completely
    size_t out_at = 0;    // in the output of block `handed`
    bool current_ready = false;
    uint32_t crc = 0;
    bool finished = false; // every block out: the checksum is known

    std::mutex lock;
    std::condition_variable changed;
    // Both outlive the pool, which waits for its tasks. The arena is one block in large
    // pages: fresh small pages, one fault each, would cost the reading thread more than the
    // reading does.
    std::vector<std::unique_ptr<TSlot>> slots;
    plat::os::TLargeBlock arena;
    std::optional<plat::os::TWorkerPool> pool;
    // A file of one block may have been deflated ahead (see deflate_ahead.h); it is taken the
    // first time the file is opened, and a later opening reads the file again itself.
    std::shared_ptr<TDeflateAhead> ahead;
    size_t ahead_index = 0;
    std::unique_ptr<TAheadFile> taken;

    TBlockDeflate() { zip_error_init(&error); }
    ~TBlockDeflate() {
        Stop();
        zip_error_fini(&error);
    }
    TBlockDeflate(const TBlockDeflate&) = delete;
    TBlockDeflate& operator=(const TBlockDeflate&) = delete;

    zip_int64_t Fail(int zip_code, int err, const std::string& what) {
        zip_error_set(&error, zip_code, err);
        if (failed_text->empty())
            *failed_text =
                what + " " + file.shown + (err != 0 ? std::string(": ") + std::strerror(err) : std::string());
        return -1;
    }

    void Stop() {
        pool.reset(); // waits for the blocks in flight
        slots.clear();
        taken.reset();
        arena.reset();
        fd.Reset();
    }

    void Reset() {
        blocks = std::max<uint64_t>(1, (size + DEFLATE_BLOCK_BYTES - 1) / DEFLATE_BLOCK_BYTES);
        read_in = handed = 0;
        out_at = 0;
        current_ready = false;
        crc = 0;
        finished = false;
        handed_bytes = 0;
        if (starts)
            starts->clear();
    }

    // The block deflated ahead; a fault in reading it is told where this source's own
    // reading would have met it.
    zip_int64_t OpenAhead() {
        taken = ahead->Take(ahead_index);
        ahead.reset();
        if (!taken)
            return Open();
        Reset();
        if (taken->zip_code != 0 && taken->at_open)
            return Fail(taken->zip_code, taken->error, taken->what);
        read_in = taken->zip_code == 0 ? 1 : 0;
        return 0;
    }

    zip_int64_t Open() {
        Stop();
        if (ahead)
            return OpenAhead();
        TListedOpen opened = open_listed(file);
        if (!opened.fd.Valid())
            return Fail(opened.changed ? ZIP_ER_CHANGED : ZIP_ER_OPEN, opened.error, opened.what);
        fd = std::move(opened.fd);
        Reset();
        // Two blocks per thread in flight keep every thread busy while this one hands out; a
        // small file starts no thread at all.
        const unsigned threads = static_cast<unsigned>(std::min<uint64_t>(plat::os::worker_count(), blocks));
        const size_t in_flight = threads == 1 ? 1 : 2 * static_cast<size_t>(threads);
        const size_t in_room = static_cast<size_t>(std::min<uint64_t>(DEFLATE_BLOCK_BYTES, size));
        const size_t slot_room = deflate_slot_room(in_room);
        size_t arena_size = 0;
        arena = plat::os::new_large_block(in_flight * slot_room, arena_size);
        if (!arena)
            return Fail(ZIP_ER_MEMORY, ENOMEM, "cannot read");
        for (size_t i = 0; i < in_flight; ++i) {
            auto slot = std::make_unique<TSlot>();
            slot->Place(arena.get() + i * slot_room, in_room);
            slots.push_back(std::move(slot));
        }
        // Every one of the threads reads and deflates: this one only hands out, which costs it
        // a few hundredths of what a block's deflate does, so it is not counted among them.
        pool.emplace(threads == 1 ? 1 : threads + 1);
        return 0;
    }

    // Starts block read_in: a worker reads it into its slot and deflates it. Each worker
    // reads its own block, so that the blocks start together rather than one after another
    // behind a single reader, and the copy out of the page cache is shared out too.
    zip_int64_t Start() {
        if (taken)
            return Fail(taken->zip_code, taken->error, taken->what);
        TSlot& s = *slots[read_in % slots.size()];
        const uint64_t at = read_in * DEFLATE_BLOCK_BYTES;
        s.in_size = static_cast<size_t>(std::min<uint64_t>(DEFLATE_BLOCK_BYTES, size - at));
        s.last = read_in + 1 == blocks;
        {
            std::lock_guard guard(lock);
            s.done = false;
            s.failed = false;
        }
        ++read_in;
        pool->Post([this, &s, at] {
            const TReadFault fault = ReadBlock(s, at);
            if (fault.zip_code == 0)
                s.Deflate();
            std::lock_guard guard(lock);
            s.read_fault = fault;
            s.done = true;
            changed.notify_all();
        });
        return 0;
    }

    // Runs on a worker: the block at `at` into the slot, the file still as it was (its last
    // block ends the file).
    TReadFault ReadBlock(TSlot& s, uint64_t at) const {
        size_t got = 0;
        while (got < s.in_size) {
            const ssize_t n = pread(fd.Get(), s.in + got, s.in_size - got, static_cast<off_t>(at + got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return {ZIP_ER_READ, errno, "cannot read"};
            if (n == 0)
                return {ZIP_ER_CHANGED, 0, "changed while it was packed:"};
            got += static_cast<size_t>(n);
        }
        if (!s.last)
            return {};
        unsigned char more;
        ssize_t n;
        do
            n = pread(fd.Get(), &more, 1, static_cast<off_t>(size));
        while (n < 0 && errno == EINTR);
        if (n < 0)
            return {ZIP_ER_READ, errno, "cannot read"};
        if (n > 0)
            return {ZIP_ER_CHANGED, 0, "changed while it was packed:"};
        return {};
    }

    zip_int64_t Read(unsigned char* data, zip_uint64_t len) {
        // What the archive writes from here on is this entry's data, which it never goes
        // back over: the store may tell it as final while the rest is still to come.
        if (store && handed_bytes == 0 && out_at == 0 && handed == 0)
            store->DataFollows();
        zip_uint64_t given = 0;
        while (given < len && !finished) {
            while (read_in < blocks && read_in - handed < slots.size())
                if (Start() < 0)
                    return -1;
            TSlot& s = taken ? taken->slot : *slots[handed % slots.size()];
            if (!current_ready) {
                std::unique_lock guard(lock);
                changed.wait(guard, [&s] { return s.done; });
                if (s.read_fault.zip_code != 0)
                    return Fail(s.read_fault.zip_code, s.read_fault.error, s.read_fault.what);
                if (s.failed)
                    return Fail(ZIP_ER_INTERNAL, 0, "cannot deflate");
                current_ready = true;
                out_at = 0;
                if (starts && handed > 0 && handed % SEGMENT_BLOCKS == 0)
                    starts->push_back(handed_bytes);
                crc = handed == 0 ? s.crc
                                  : static_cast<uint32_t>(crc32_combine(crc, s.crc, static_cast<z_off_t>(s.in_size)));
                if (!Foresee(s))
                    return -1;
            }
            const size_t n = static_cast<size_t>(std::min<zip_uint64_t>(len - given, s.out_size - out_at));
            std::memcpy(data + given, s.out + out_at, n);
            given += n;
            out_at += n;
            handed_bytes += n;
            if (out_at == s.out_size) {
                current_ready = false;
                ++handed;
                finished = handed == blocks;
            }
        }
        return static_cast<zip_int64_t>(given);
    }

    // Tells the store what the archive will come to if the rest of the file deflates as the
    // blocks so far did (s being the block about to be handed out).
    bool Foresee(const TSlot& s) {
        if (!store)
            return true;
        // What was handed out before is in the store already.
        const double plain = static_cast<double>(handed * DEFLATE_BLOCK_BYTES + s.in_size);
        if (plain == 0)
            return true;
        const double packed = static_cast<double>(handed_bytes + s.out_size);
        const double rest = static_cast<double>(size) - plain;
        const auto likely =
            static_cast<uint64_t>(static_cast<double>(store->Size() + s.out_size) + rest * packed / plain);
        if (store->Expect(likely))
            return true;
        zip_error_set(&error, ZIP_ER_WRITE, 0);
        return false;
    }

    static zip_int64_t Callback(void* user, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
        auto* self = static_cast<TBlockDeflate*>(user);
        switch (cmd) {
        case ZIP_SOURCE_OPEN: return self->Open();
        case ZIP_SOURCE_READ: return self->Read(static_cast<unsigned char*>(data), len);
        case ZIP_SOURCE_CLOSE: self->Stop(); return 0;
        case ZIP_SOURCE_STAT: {
            auto* st = static_cast<zip_stat_t*>(data);
            zip_stat_init(st);
            st->size = self->size;
            st->mtime = self->mtime;
            st->comp_method = ZIP_CM_DEFLATE;
            st->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME | ZIP_STAT_COMP_METHOD;
            if (self->finished) {
                st->crc = self->crc;
                st->valid |= ZIP_STAT_CRC;
            }
            return sizeof(*st);
        }
        case ZIP_SOURCE_ERROR: return zip_error_to_data(&self->error, data, len);
        case ZIP_SOURCE_FREE:
            delete self; // the archive owned it since it was handed over
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default: zip_error_set(&self->error, ZIP_ER_OPNOTSUPP, 0); return -1;
        }
    }
};

void put_le(std::vector<unsigned char>& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

uint64_t get_le(const unsigned char* in, int bytes) {
    uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = value << 8 | in[i];
    return value;
}

} // namespace

uint64_t segments_of(uint64_t size) { return std::max<uint64_t>(1, (size + SEGMENT_BYTES - 1) / SEGMENT_BYTES); }

std::vector<unsigned char> segments_field(uint64_t segments, const std::vector<uint64_t>& starts) {
    std::vector<unsigned char> field;
    // An entry's extra fields share 64 KiB; past 29 GB the file inflates as one stream.
    if (segments < 2 || segments > 7000)
        return field;
    put_le(field, SEGMENT_BYTES, 4);
    for (uint64_t i = 1; i < segments; ++i)
        put_le(field, i - 1 < starts.size() ? starts[i - 1] : 0, 8);
    return field;
}

std::vector<uint64_t> segment_starts(const unsigned char* field, size_t length, uint64_t size, uint64_t packed) {
    const uint64_t segments = segments_of(size);
    if (!field || length != 4 + 8 * (segments - 1) || get_le(field, 4) != SEGMENT_BYTES)
        return {};
    std::vector<uint64_t> starts;
    uint64_t last = 0;
    for (uint64_t i = 1; i < segments; ++i) {
        const uint64_t at = get_le(field + 4 + 8 * (i - 1), 8);
        if (at <= last || at >= packed)
            return {};
        starts.push_back(at);
        last = at;
    }
    return starts;
}

bool write_segment_starts(TArchiveStore& store, const std::string& name, const std::vector<unsigned char>& field) {
    // The archive was written without a comment, so its end record is its last 22 bytes.
    constexpr size_t END_RECORD = 22;
    const uint64_t size = store.Size();
    unsigned char end[END_RECORD];
    if (size < END_RECORD || !store.ReadAt(size - END_RECORD, end, END_RECORD) || get_le(end, 4) != 0x06054b50)
        return false;
    const uint64_t directory_size = get_le(end + 12, 4), directory_at = get_le(end + 16, 4);
    if (directory_at == 0xffffffff || directory_at + directory_size > size)
        return false;
    std::vector<unsigned char> directory(static_cast<size_t>(directory_size));
    if (!store.ReadAt(directory_at, directory.data(), directory.size()))
        return false;
    constexpr size_t RECORD = 46;
    for (size_t at = 0; at + RECORD <= directory.size();) {
        const unsigned char* record = directory.data() + at;
        if (get_le(record, 4) != 0x02014b50)
            return false;
        const size_t name_length = get_le(record + 28, 2), extra_length = get_le(record + 30, 2),
                     comment_length = get_le(record + 32, 2);
        const size_t extra_at = at + RECORD + name_length, next = extra_at + extra_length + comment_length;
        if (next > directory.size())
            return false;
        const std::string_view entry(reinterpret_cast<const char*>(record + RECORD), name_length);
        for (size_t e = extra_at; entry == name && e + 4 <= extra_at + extra_length;) {
            const uint64_t id = get_le(directory.data() + e, 2), length = get_le(directory.data() + e + 2, 2);
            if (id == SEGMENTS_FIELD_ID && length == field.size())
                return store.WriteAt(directory_at + e + 4, field.data(), field.size());
            e += 4 + length;
        }
        at = next;
    }
    return false;
}

zip_source_t* block_deflate_source(zip_t* archive, const TListedFile& file, time_t mtime,
                                   std::shared_ptr<std::string> failed, std::shared_ptr<std::vector<uint64_t>> starts,
                                   TArchiveStore* store, std::shared_ptr<TDeflateAhead> ahead, size_t ahead_index) {
    auto source = std::make_unique<TBlockDeflate>();
    source->ahead = std::move(ahead);
    source->ahead_index = ahead_index;
    source->starts = std::move(starts);
    source->store = store;
    source->file = file;
    source->size = file.size;
    source->mtime = mtime;
    source->failed_text = std::move(failed);
    zip_source_t* zs = zip_source_function(archive, TBlockDeflate::Callback, source.get());
    if (zs)
        (void)source.release(); // from here the source frees it
    return zs;
}

} // namespace plat::zip
