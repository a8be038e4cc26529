// The packed content read where it lies in the container: whatever the number of workers, and
// however the reads fall (front to back in odd pieces, across the edges of the batches that
// are deciphered ahead, backwards), every byte is the content's; a read past the end or a
// container cut short is refused. The reads that threads make at once, each deciphering the
// runs it needs, give the same bytes wherever they fall on the runs.
#include "crypto/container/packed_body.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "crypto/charset/character_sets.h"
#include "crypto/cipher/pair_table.h"
#include "crypto/cipher/scramble.h"
#include "foundation/files/disk_file.h"
#include "foundation/text/tstring.h"
#include "platform/os/worker_pool.h"
#include "tests/crypto/engine_fixture.h"
#include "tests/support/work_folder.h"

namespace {

namespace fs = std::filesystem;

constexpr long long RUN = FILE_BLOCK_SIZE;
// Where the body begins in the test's container: a header and a name stand in front of it.
constexpr long long BODY_AT = 11;

struct TWorkers {
    explicit TWorkers(unsigned n) { plat::os::set_worker_count(n); }
    ~TWorkers() { plat::os::set_worker_count(std::nullopt); }
};

std::vector<unsigned char> content_of(size_t size) {
    std::vector<unsigned char> out(size);
    uint64_t x = 0x2545F4914F6CDD1Dull;
    for (auto& c : out) {
        x ^= x << 13, x ^= x >> 7, x ^= x << 17;
        c = static_cast<unsigned char>(x >> 40);
    }
    return out;
}

class PackedBodyTest : public EngineTest {
protected:
    PackedBodyTest() : root(make_work_folder("packed-body")) {}
    ~PackedBodyTest() override { fs::remove_all(root); }

    // A container body as the writer makes it: the marker and the first run enciphered
    // together, then every run by itself.
    std::string make_container(const std::vector<unsigned char>& content, const std::string& name) {
        std::vector<unsigned char> body(1, 'A');
        body.insert(body.end(), content.begin(), content.end());
        TString err;
        const long long first = std::min<long long>(RUN + 1, static_cast<long long>(body.size()));
        EXPECT_TRUE(scramble(body.data(), static_cast<int>(first), 'E', err));
        for (long long at = first; at < static_cast<long long>(body.size()); at += RUN) {
            const auto n = static_cast<int>(std::min<long long>(RUN, static_cast<long long>(body.size()) - at));
            EXPECT_TRUE(scramble(body.data() + at, n, 'E', err));
        }
        const std::string path = (root / name).string();
        std::ofstream out(path, std::ios::binary);
        out << std::string(BODY_AT, 'h');
        out.write(reinterpret_cast<const char*>(body.data()), static_cast<std::streamsize>(body.size()));
        return path;
    }

    fs::path root;
};

TEST_F(PackedBodyTest, EveryReadGivesTheContentForAnyNumberOfWorkers) {
    setup_charset(nullptr, 256);
    TString key(u"Packed-Body_key#4");
    ASSERT_TRUE(init_sym_encoding(key));
    for (const unsigned workers : {1u, 2u, 8u}) {
        const TWorkers count(workers);
        // A batch is 32 runs per worker; the content ends just past the second batch's edge.
        const long long batch = static_cast<long long>(workers) * 32 * RUN;
        const auto content = content_of(static_cast<size_t>(RUN + 2 * batch + 777));
        const std::string path = make_container(content, "c" + std::to_string(workers) + ".zve");
        SCOPED_TRACE(std::to_string(workers) + " workers");
        TDiskFile in;
        TString wide_path;
        wide_path.CopyFromUtf8(path.data(), static_cast<int>(path.size()));
        ASSERT_TRUE(in.Open(wide_path.Str_ptr(), u"rb"));
        TPackedBody body(in, BODY_AT, content.data(), static_cast<int>(RUN));
        ASSERT_EQ(body.Size(), static_cast<long long>(content.size()));
        const auto expect_read = [&](long long at, long long n) {
            std::vector<unsigned char> got(static_cast<size_t>(n));
            ASSERT_TRUE(body.Read(static_cast<uint64_t>(at), got.data(), got.size())) << at << "+" << n;
            EXPECT_TRUE(std::equal(got.begin(), got.end(), content.begin() + at)) << at << "+" << n;
        };
        // Front to back in pieces that fall across every edge.
        for (long long at = 0; at < body.Size(); at += 100003)
            expect_read(at, std::min(100003LL, body.Size() - at));
        // Across each batch's edges, backwards, and the very last byte.
        for (const long long edge : {RUN + 2 * batch, RUN + batch, RUN})
            expect_read(edge - 5, 10);
        expect_read(body.Size() - 1, 1);
        expect_read(0, body.Size());
        // Past the end: refused, and the reads after it are still right.
        unsigned char byte = 0;
        EXPECT_FALSE(body.Read(static_cast<uint64_t>(body.Size()), &byte, 1));
        EXPECT_FALSE(body.Read(static_cast<uint64_t>(body.Size() - 3), &byte, 4));
        expect_read(RUN + batch + 3, 3);
    }
}

TEST_F(PackedBodyTest, ContainerCutShortIsRefusedWhereItsEndIsMissing) {
    setup_charset(nullptr, 256);
    TString key(u"Packed-Body_key#4");
    ASSERT_TRUE(init_sym_encoding(key));
    for (const unsigned workers : {1u, 2u, 8u}) {
        const TWorkers count(workers);
        SCOPED_TRACE(std::to_string(workers) + " workers");
        const long long batch = static_cast<long long>(workers) * 32 * RUN;
        // The batch just past those read ahead of the first, which the cut leaves half there.
        const long long past = TPackedBody::DEPTH;
        const auto content = content_of(static_cast<size_t>(RUN + (past + 1) * batch + 777));
        const std::string path = make_container(content, "cut" + std::to_string(workers) + ".zve");
        TString wide_path;
        wide_path.CopyFromUtf8(path.data(), static_cast<int>(path.size()));
        TDiskFile in;
        ASSERT_TRUE(in.Open(wide_path.Str_ptr(), u"rb"));
        TPackedBody body(in, BODY_AT, content.data(), static_cast<int>(RUN));
        std::vector<unsigned char> got(100);
        // The first batch is read (and those after it begun) before the file is cut.
        ASSERT_TRUE(body.Read(static_cast<uint64_t>(RUN + 10), got.data(), got.size()));
        fs::resize_file(path, static_cast<uintmax_t>(BODY_AT + 1 + RUN + past * batch + batch / 2));
        // The batches read ahead may be there already; the one past them is cut short.
        EXPECT_FALSE(body.Read(static_cast<uint64_t>(RUN + past * batch + 1), got.data(), got.size()));
    }
}

// Reads at once from several threads, beside the reader of the library: each piece is the
// content's, however it falls on the runs (the first, whole runs straight into the piece, part
// runs at either end, the short last run).
TEST_F(PackedBodyTest, ReadsOnSeveralThreadsGiveTheContentOverEveryRunEdge) {
    setup_charset(nullptr, 256);
    TString key(u"Packed-Body_key#4");
    ASSERT_TRUE(init_sym_encoding(key));
    const auto content = content_of(static_cast<size_t>(RUN + 40 * RUN + 777));
    const auto size = static_cast<long long>(content.size());
    const std::string path = make_container(content, "shared.zve");
    TString wide_path;
    wide_path.CopyFromUtf8(path.data(), static_cast<int>(path.size()));
    TDiskFile in;
    ASSERT_TRUE(in.Open(wide_path.Str_ptr(), u"rb"));
    TPackedBody body(in, BODY_AT, content.data(), static_cast<int>(RUN));
    ASSERT_NE(body.Shared(), nullptr);
    struct TPiece {
        const char* what;
        long long at, n;
    };
    const TPiece pieces[] = {
        {"inside the first run", 7, 100},
        {"from the first run into the next", RUN - 5, 10},
        {"one run exactly", RUN, RUN},
        {"parts of two runs side by side", 2 * RUN + 3, RUN},
        {"parts of one run", 3 * RUN + 100, 200},
        {"the start of a run", 4 * RUN, 10},
        {"part runs around 19 whole ones", 5 * RUN + 1, 20 * RUN},
        {"whole runs past a group of lanes", RUN, 11 * RUN},
        {"into the short last run and to the end", size - 777 - 5, 782},
        {"within the short last run", size - 700, 600},
        {"the last byte", size - 1, 1},
        {"nothing", 6 * RUN + 9, 0},
        {"everything", 0, size},
    };
    std::vector<unsigned char> through_read(static_cast<size_t>(size));
    ASSERT_TRUE(body.Read(0, through_read.data(), through_read.size()));
    ASSERT_TRUE(through_read == content);
    std::vector<std::string> wrong[4];
    {
        std::vector<std::jthread> threads;
        for (auto& mine : wrong)
            threads.emplace_back([&] {
                for (int round = 0; round < 3; ++round)
                    for (const TPiece& p : pieces) {
                        std::vector<unsigned char> got(static_cast<size_t>(p.n) + 1, 0xee);
                        const bool ok =
                            body.Shared()->ReadAt(static_cast<uint64_t>(p.at), got.data(), static_cast<size_t>(p.n));
                        if (!ok || !std::equal(got.begin(), got.end() - 1, content.begin() + p.at) ||
                            got.back() != 0xee)
                            mine.emplace_back(p.what);
                    }
            });
        // The library's reader goes on meanwhile, and still gives the content.
        for (long long at = 0; at + 5000 < size; at += 99991) {
            std::vector<unsigned char> got(5000);
            ASSERT_TRUE(body.Read(static_cast<uint64_t>(at), got.data(), got.size()));
            EXPECT_TRUE(std::equal(got.begin(), got.end(), content.begin() + at)) << at;
        }
    }
    for (const auto& mine : wrong)
        EXPECT_TRUE(mine.empty()) << mine.front();
    // Past the end, or over it: refused.
    unsigned char bytes[8] = {};
    for (const auto& [at, n] : {std::pair{size, 1LL}, std::pair{size - 3, 4LL}, std::pair{-1LL, 1LL}})
        EXPECT_FALSE(body.Shared()->ReadAt(static_cast<uint64_t>(at), bytes, static_cast<size_t>(n))) << at;
    // A container cut short: what is still there is read, what is not refused.
    fs::resize_file(path, static_cast<uintmax_t>(BODY_AT + 1 + 10 * RUN + 50));
    std::vector<unsigned char> got(static_cast<size_t>(RUN));
    EXPECT_TRUE(body.Shared()->ReadAt(static_cast<uint64_t>(8 * RUN + 5), got.data(), got.size()));
    EXPECT_FALSE(body.Shared()->ReadAt(static_cast<uint64_t>(9 * RUN + 5), got.data(), got.size()));
    EXPECT_FALSE(body.Shared()->ReadAt(static_cast<uint64_t>(10 * RUN), got.data(), 100));
}

} // namespace
