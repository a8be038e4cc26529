// The container body's runs: however its batches are sized (by the bytes expected, rightly or
// wrongly, or not at all) and however many threads share them, every run is deciphered on
// its own boundaries and the output comes in the order read.
#include "crypto/container/body_runs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "crypto/charset/character_sets.h"
#include "crypto/cipher/pair_table.h"
#include "crypto/cipher/scramble.h"
#include "foundation/text/tstring.h"
#include "platform/os/worker_pool.h"
#include "tests/crypto/engine_fixture.h"
#include "tests/support/text_printers.h"

namespace {

using BodyRunsTest = EngineTest;

// Gives the content as a file does: all that is asked for, fewer only at its end.
struct TSource {
    const std::vector<unsigned char>& content;
    size_t at = 0;

    long long operator()(unsigned char* to, long long n) {
        const size_t take = std::min(static_cast<size_t>(n), content.size() - at);
        std::copy_n(content.begin() + static_cast<long>(at), take, to);
        at += take;
        return static_cast<long long>(take);
    }
};

// Restores the worker count the test found.
struct TWorkers {
    explicit TWorkers(unsigned n) { plat::os::set_worker_count(n); }
    ~TWorkers() { plat::os::set_worker_count(std::nullopt); }
};

TEST_F(BodyRunsTest, AnyBatchSizeGivesEveryRunOnItsOwnBoundaries) {
    setup_charset(nullptr, 256);
    TString key(u"Body-Runs_key#9");
    ASSERT_TRUE(init_sym_encoding(key));
    constexpr long long RUN = FILE_BLOCK_SIZE;
    struct TCase {
        long long size;
        long long expected; // what the caller says is coming; -1 unknown
    };
    const TCase cases[] = {
        {RUN / 3, RUN / 3},            // less than one run
        {5 * RUN + 17, 5 * RUN + 17},  // as expected, a short run last
        {5 * RUN + 17, RUN},           // more than expected: the batches go on
        {70 * RUN + 5, 2 * RUN + 100}, // more than expected, past a whole batch of runs
        {3 * RUN, 40 * RUN},           // less than expected
        {9 * RUN + 1, -1},             // unknown
        {0, 0},
    };
    for (const unsigned workers : {1u, 3u}) {
        const TWorkers count(workers);
        for (const TCase& c : cases)
            for (const TCipherWay way : {TCipherWay::Encipher, TCipherWay::Decipher}) {
                const char mode = way_letter(way);
                SCOPED_TRACE(std::to_string(workers) + " workers, " + std::to_string(c.size) + " bytes, " +
                             std::to_string(c.expected) + " expected, mode " + mode);
                std::vector<unsigned char> content(static_cast<size_t>(c.size));
                for (size_t i = 0; i < content.size(); ++i)
                    content[i] = static_cast<unsigned char>((i * 131 + i / 977) & 255);
                auto alone = content;
                TString err;
                for (long long at = 0; at < c.size; at += RUN)
                    ASSERT_TRUE(scramble(alone.data() + at, static_cast<int>(std::min(RUN, c.size - at)), mode, err));
                TSource source{content};
                std::vector<unsigned char> out;
                const TBodyResult r = body_runs(
                    source,
                    [&](const unsigned char* data, long long n) {
                        out.insert(out.end(), data, data + n);
                        return true;
                    },
                    way, err, c.expected);
                ASSERT_EQ(r, TBodyResult::Done);
                EXPECT_TRUE(out == alone);
            }
    }
}

// However the body fails, the caller learns which step it was, and a cipher that refuses says
// why, so that the user is told the reason rather than only that a block failed.
TEST_F(BodyRunsTest, EachFailureComesBackAsItsOwnResult) {
    struct TCase {
        const char* what;
        bool keyed;
        int read_fails_at; // the read call that fails; -1 none
        bool write_fails;
        TBodyResult result;
    };
    const TCase cases[] = {
        {"all goes well", true, -1, false, TBodyResult::Done},
        {"a later read fails", true, 1, false, TBodyResult::ReadFailed},
        {"the first read fails", true, 0, false, TBodyResult::ReadFailed},
        {"the write fails", true, -1, true, TBodyResult::WriteFailed},
        {"the cipher has no tables", false, -1, false, TBodyResult::CipherRefused},
    };
    const std::vector<unsigned char> content(static_cast<size_t>(40 * FILE_BLOCK_SIZE + 5), 7);
    for (const unsigned workers : {1u, 3u}) {
        const TWorkers count(workers);
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::to_string(workers) + " workers, " + c.what);
            reset_engine_state();
            setup_charset(nullptr, 256);
            TString key(u"Body-Runs_key#9");
            if (c.keyed) {
                ASSERT_TRUE(init_sym_encoding(key));
            }
            TSource source{content};
            int reads = 0;
            TString err;
            const TBodyResult r = body_runs(
                [&](unsigned char* to, long long n) { return reads++ == c.read_fails_at ? -1 : source(to, n); },
                [&](const unsigned char*, long long) { return !c.write_fails; }, TCipherWay::Encipher, err);
            EXPECT_EQ(r, c.result);
            if (c.result == TBodyResult::CipherRefused) {
                EXPECT_EQ(str(err), u"Software error");
            }
        }
    }
}

} // namespace
