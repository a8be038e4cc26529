// The runs written while an archive is made: only whole runs whose bytes all came as final,
// never the first, each enciphered on its own boundaries and written where it lies in the
// container; a rewrite takes back every run from its offset on, and bytes that come while
// the archive is not worth it are left for afterwards.
#include "crypto/container/early_runs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "crypto/charset/character_sets.h"
#include "crypto/cipher/pair_table.h"
#include "crypto/state/engine_state.h"
#include "foundation/files/disk_file.h"
#include "platform/os/worker_pool.h"
#include "tests/crypto/engine_fixture.h"
#include "tests/crypto/zve_support.h"

namespace {

using EarlyRunsTest = EngineTest;
constexpr long long RUN = FILE_BLOCK_SIZE;
constexpr long long BODY_AT = 9;

struct TStep {
    char kind; // 'f' bytes [from, to) told final in pieces of 5000, 'r' rewritten from `from`, 'n' not worth
    long long from, to;
};

struct TCase {
    const char* what;
    std::vector<TStep> steps;
    TRunRanges written;
};

TEST_F(EarlyRunsTest, WritesWholeFinalRunsWhereTheyLie) {
    setup_charset(nullptr, 256);
    TString key(u"Early-Runs_key#4");
    ASSERT_TRUE(init_sym_encoding(key));
    const long long size = 40 * RUN + 77;
    std::vector<unsigned char> content(static_cast<size_t>(size));
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<unsigned char>((i * 167 + i / 1013) & 255);
    auto alone = content;
    TString err;
    for (long long at = 0; at < size; at += RUN)
        ASSERT_TRUE(scramble(alone.data() + at, static_cast<int>(std::min(RUN, size - at)), 'E', err));
    const TCase cases[] = {
        {"all of it", {{'f', 0, size}}, {{RUN, 40 * RUN}}},
        {"a gap", {{'f', 0, 3 * RUN + 5}, {'f', 4 * RUN + 100, size}}, {{RUN, 3 * RUN}, {5 * RUN, 40 * RUN}}},
        {"from inside a run", {{'f', 2 * RUN - 10, 30 * RUN + 1}}, {{2 * RUN, 30 * RUN}}},
        {"rewritten inside a run", {{'f', 0, size}, {'r', 6 * RUN + 1, 0}}, {{RUN, 6 * RUN}}},
        {"rewritten from the start", {{'f', 0, size}, {'r', 0, 0}}, {}},
        {"rewritten, then more",
         {{'f', 0, 20 * RUN}, {'r', 3 * RUN, 0}, {'f', 25 * RUN, 35 * RUN}},
         {{RUN, 3 * RUN}, {25 * RUN, 35 * RUN}}},
        {"no longer worth it", {{'f', 0, 10 * RUN + 3}, {'n', 0, 0}, {'f', 10 * RUN + 3, size}}, {{RUN, 10 * RUN}}},
    };
    for (const unsigned workers : {1u, 3u}) {
        plat::os::set_worker_count(workers);
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(workers) + " workers");
            TTempDir dir;
            const std::string path = dir / "out";
            TRunRanges written;
            {
                TDiskFile out;
                ASSERT_TRUE(out.Open(wide(path).Str_ptr(), u"wb"));
                bool worth = true;
                TEarlyRuns early(out, BODY_AT, trans_matriX.cell, [&worth] { return worth; });
                for (const TStep& s : c.steps) {
                    if (s.kind == 'r')
                        early.Rewritten(static_cast<uint64_t>(s.from));
                    if (s.kind == 'n')
                        worth = false;
                    for (long long at = s.from; s.kind == 'f' && at < s.to; at += 5000) {
                        const long long n = std::min(5000LL, s.to - at);
                        early.Final(static_cast<uint64_t>(at), content.data() + at, static_cast<size_t>(n));
                    }
                }
                early.Finish();
                written = early.Written();
                ASSERT_TRUE(out.Close());
            }
            EXPECT_EQ(written, c.written);
            const auto bytes = read_bytes(path);
            for (const auto& [from, to] : written) {
                ASSERT_GE(static_cast<long long>(bytes.size()), BODY_AT + 1 + to);
                EXPECT_TRUE(std::equal(alone.begin() + from, alone.begin() + to, bytes.begin() + BODY_AT + 1 + from))
                    << from << ".." << to;
            }
        }
    }
    plat::os::set_worker_count(std::nullopt);
}

} // namespace
