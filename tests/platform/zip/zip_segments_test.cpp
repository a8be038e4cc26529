// An archive of our own keeps where each deflated segment begins, and is inflated a segment
// per thread, each reading its own segment where the archive has a reader the threads may
// share. A record that does not fit the data is caught as damage, never taken for the
// content; a record that cannot be one is passed over, and the entry inflates as one stream.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/os/file_faults.h"
#include "platform/os/worker_pool.h"
#include "platform/zip/archive_read_at.h"
#include "platform/zip/block_deflate.h"
#include "platform/zip/zip_file.h"
#include "platform/zip/zip_store.h"
#include "tests/platform/zip/archive_test.h"

namespace {

namespace fs = std::filesystem;
using plat::zip::SEGMENT_BYTES;
using plat::zip::TZipFile;
using testing::HasSubstr;

// Lines that deflate shortens, of three segments and a bit.
std::string text(size_t size) {
    std::string out;
    for (uint64_t x = 0x9e3779b97f4a7c15ull; out.size() < size;)
        out += "segment line " + std::to_string(next_noise(x) % 20000) + "\n";
    out.resize(size);
    return out;
}

// The archive's bytes for the threads, from a copy taken when it is made; a read of the byte
// at `bad` fails, as one of a damaged disk does.
class TSharedBytes : public plat::zip::TArchiveReadAt {
public:
    explicit TSharedBytes(std::vector<unsigned char> bytes, uint64_t bad = UINT64_MAX)
        : byteS(std::move(bytes)), baD(bad) {}
    bool ReadAt(uint64_t offset, unsigned char* to, size_t n) const override {
        ++readS;
        if (offset > byteS.size() || n > byteS.size() - offset || (offset <= baD && baD - offset < n))
            return false;
        std::copy_n(byteS.begin() + static_cast<std::ptrdiff_t>(offset), n, to);
        return true;
    }
    int Reads() const { return readS; }

private:
    std::vector<unsigned char> byteS;
    uint64_t baD;
    mutable std::atomic<int> readS{0};
};

class ZipSegments : public ArchiveTest {
protected:
    ZipSegments() : ArchiveTest("segments") {
        content = text(3 * SEGMENT_BYTES + 777);
        write_file(root / "big.txt", content);
    }

    // The archive of big.txt, as the container makes it.
    void Pack(plat::zip::TArchiveStore& store) {
        TZipFile zip;
        ASSERT_TRUE(zip.Open(store, "big"));
        ASSERT_TRUE(zip.Add((root / "big.txt").string()));
        ASSERT_TRUE(zip.Close());
    }

    // Unpacks the store's archive to `target`; `through_library`, when given, counts the bytes
    // that the library read.
    plat::zip::TZipResult Unpack(plat::zip::TArchiveStore& store, const fs::path& target,
                                 const plat::zip::TArchiveReadAt* shared = nullptr, uint64_t* through_library = nullptr,
                                 uint64_t bad = UINT64_MAX) {
        const plat::zip::TZipReadSource source{store.Size(),
                                               [&store, through_library, bad](uint64_t at, void* to, size_t n) {
                                                   if (through_library)
                                                       *through_library += n;
                                                   return !(at <= bad && bad - at < n) && store.ReadAt(at, to, n);
                                               },
                                               shared};
        TZipFile zip;
        if (plat::zip::TZipResult r = zip.Open(source, "big"); !r)
            return r;
        return zip.ExtractSoleFile(target.string());
    }

    // The field as it was written, read back through the library.
    std::vector<unsigned char> Field(plat::zip::TArchiveStore& store) {
        std::vector<unsigned char> bytes(store.Size());
        EXPECT_TRUE(store.ReadAt(0, bytes.data(), bytes.size()));
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
        zip_t* za = zip_open_from_source(source, ZIP_RDONLY, &error);
        zip_error_fini(&error);
        std::vector<unsigned char> field;
        if (!za)
            return field;
        zip_uint16_t length = 0;
        if (const zip_uint8_t* f =
                zip_file_extra_field_get_by_id(za, 0, plat::zip::SEGMENTS_FIELD_ID, 0, &length, ZIP_FL_CENTRAL))
            field.assign(f, f + length);
        zip_close(za);
        return field;
    }

    // The starts the packed entry's record gives.
    std::vector<uint64_t> Starts(plat::zip::TArchiveStore& store) {
        const std::vector<unsigned char> field = Field(store);
        return plat::zip::segment_starts(field.data(), field.size(), content.size(), store.Size());
    }

    static std::vector<unsigned char> Bytes(plat::zip::TArchiveStore& store) {
        std::vector<unsigned char> bytes(store.Size());
        EXPECT_TRUE(store.ReadAt(0, bytes.data(), bytes.size()));
        return bytes;
    }

    std::string content;
};

TEST_F(ZipSegments, RecordOfTheSegmentsIsKeptAndReadOnAnyNumberOfThreads) {
    plat::zip::TArchiveStore store(1u << 30, (root / "spill").string(), {});
    Pack(store);
    const std::vector<unsigned char> field = Field(store);
    ASSERT_EQ(field.size(), 4u + 3 * 8); // the segment size, three starts after the first
    zip_stat_t st;
    zip_stat_init(&st);
    const std::vector<uint64_t> starts =
        plat::zip::segment_starts(field.data(), field.size(), content.size(), store.Size());
    EXPECT_EQ(starts.size(), 3u);
    for (const unsigned threads : {1u, 2u, 4u}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        plat::os::set_worker_count(threads);
        const fs::path target = root / ("out" + std::to_string(threads));
        ASSERT_TRUE(Unpack(store, target));
        EXPECT_TRUE(read_file(target) == content);
        // With a reader the threads share, the segments' bytes go through it, not the library.
        const TSharedBytes shared(Bytes(store));
        uint64_t through_library = 0;
        const fs::path again = root / ("shared" + std::to_string(threads));
        ASSERT_TRUE(Unpack(store, again, &shared, &through_library));
        EXPECT_TRUE(read_file(again) == content);
        EXPECT_EQ(shared.Reads() > 0, threads > 1);
        EXPECT_EQ(through_library<store.Size() / 2, threads> 1) << through_library;
    }
}

// A segment's bytes that cannot be read, through the library or by the threads themselves:
// the same damage told, and nothing left.
TEST_F(ZipSegments, SegmentThatCannotBeReadIsTheSameDamageEitherWay) {
    plat::zip::TArchiveStore store(1u << 30, (root / "spill").string(), {});
    Pack(store);
    const std::vector<uint64_t> starts = Starts(store);
    ASSERT_EQ(starts.size(), 3u);
    plat::os::set_worker_count(3);
    const fs::path target = root / "out.txt";
    // The data begins behind the local header at 0, its name and an extra field far shorter
    // than 100 bytes: the bad byte lies in the third segment.
    const uint64_t bad = 30 + std::string("big.txt").size() + starts[1] + 100;
    const plat::zip::TZipResult serial = Unpack(store, target, nullptr, nullptr, bad);
    EXPECT_FALSE(serial.ok);
    EXPECT_THAT(serial.message, HasSubstr("damaged entry"));
    EXPECT_FALSE(fs::exists(target));
    const TSharedBytes shared(Bytes(store), bad);
    const plat::zip::TZipResult r = Unpack(store, target, &shared);
    EXPECT_EQ(r.message, serial.message);
    EXPECT_FALSE(fs::exists(target));
    EXPECT_GT(shared.Reads(), 0);
}

TEST_F(ZipSegments, RecordThatDoesNotFitTheDataIsDamageAndLeavesNothing) {
    plat::zip::TArchiveStore store(1u << 30, (root / "spill").string(), {});
    Pack(store);
    const std::vector<uint64_t> starts = Starts(store);
    ASSERT_EQ(starts.size(), 3u);
    struct TCase {
        const char* what;
        std::vector<uint64_t> starts;
        bool unpacks; // passed over: the entry inflates as one stream
    };
    const TCase cases[] = {
        {"offsets not written", {0, 0, 0}, true},
        {"offsets that fall", {starts[1], starts[0], starts[2]}, true},
        {"a start one byte late", {starts[0], starts[1] + 1, starts[2]}, false},
        {"a start one byte early", {starts[0] - 1, starts[1], starts[2]}, false},
        {"two segments taken as one", {starts[0], starts[2] - 1, starts[2]}, false},
    };
    plat::os::set_worker_count(3);
    for (const bool threads_read : {false, true})
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (threads_read ? ", read by the threads" : ""));
            ASSERT_TRUE(plat::zip::write_segment_starts(store, "big.txt", plat::zip::segments_field(4, c.starts)));
            const fs::path target = root / "out.txt";
            const TSharedBytes shared(Bytes(store));
            const plat::zip::TZipResult r = Unpack(store, target, threads_read ? &shared : nullptr);
            EXPECT_EQ(r.ok, c.unpacks) << r.message;
            if (c.unpacks) {
                EXPECT_TRUE(read_file(target) == content);
                fs::remove(target);
            } else {
                EXPECT_THAT(r.message, HasSubstr("damaged entry"));
                EXPECT_FALSE(fs::exists(target));
            }
        }
}

// Each segment is summed on the thread that inflated it and the sums are joined: content whose
// checksum is not the one stored is refused on any number of threads, and leaves nothing.
TEST_F(ZipSegments, ChecksumThatDoesNotFitTheContentIsDamageOnAnyNumberOfThreads) {
    plat::zip::TArchiveStore store(1u << 30, (root / "spill").string(), {});
    Pack(store);
    std::vector<unsigned char> bytes(store.Size());
    ASSERT_TRUE(store.ReadAt(0, bytes.data(), bytes.size()));
    // The one entry's local header stands at 0 (its checksum at 14), its central record
    // behind the data (its checksum at 16); both get the checksum with one bit turned.
    const unsigned char central[] = {0x50, 0x4b, 0x01, 0x02};
    const auto record = std::search(bytes.begin(), bytes.end(), std::begin(central), std::end(central));
    ASSERT_NE(record, bytes.end());
    const auto at = static_cast<uint64_t>(record - bytes.begin());
    for (const uint64_t crc_at : {uint64_t{14}, at + 16}) {
        unsigned char first = 0;
        ASSERT_TRUE(store.ReadAt(crc_at, &first, 1));
        first ^= 0x10;
        ASSERT_TRUE(store.WriteAt(crc_at, &first, 1));
    }
    for (const unsigned threads : {1u, 2u, 4u}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        plat::os::set_worker_count(threads);
        const fs::path target = root / ("out" + std::to_string(threads));
        const plat::zip::TZipResult r = Unpack(store, target);
        EXPECT_FALSE(r.ok);
        EXPECT_THAT(r.message, HasSubstr("CRC error"));
        EXPECT_FALSE(fs::exists(target));
    }
}

// Segments inflated on threads ahead of the one being written: a full disk in any of them fails
// the whole as it does on one thread, told as a full disk, and leaves nothing behind.
TEST_F(ZipSegments, FullDiskInAnySegmentFailsTheWholeAndLeavesNothing) {
    plat::zip::TArchiveStore store(1u << 30, (root / "spill").string(), {});
    Pack(store);
    const fs::path target = root / "out.txt";
    for (const unsigned threads : {1u, 3u})
        for (const size_t room : {size_t{0}, SEGMENT_BYTES + 1000, 2 * SEGMENT_BYTES, content.size() - 1}) {
            SCOPED_TRACE(std::to_string(threads) + " threads, room for " + std::to_string(room));
            plat::os::set_worker_count(threads);
            plat::zip::TZipResult r;
            {
                plat::os::TFailingFiles files;
                files.disk_full_after(room, ".zelvane-unzip-");
                r = Unpack(store, target);
            }
            EXPECT_FALSE(r.ok);
            EXPECT_THAT(r.message, HasSubstr(std::strerror(ENOSPC)));
            EXPECT_FALSE(fs::exists(target));
            std::vector<std::string> names;
            for (const auto& e : fs::directory_iterator(root))
                names.push_back(e.path().filename().string());
            EXPECT_EQ(names, std::vector<std::string>{"big.txt"});
        }
}

} // namespace
