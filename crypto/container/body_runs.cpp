#include "crypto/container/body_runs.h"

#include <vector>

#include "crypto/cipher/scramble.h"
#include "crypto/state/engine_state.h"
#include "foundation/text/tstring.h"

namespace {

// Runs handled per read: the cipher takes them through its passes several at a time, and
// the file is read and written in large pieces.
constexpr long long RUNS_PER_BATCH = 32;

} // namespace

char body_runs(const TBodyRead& read, const TBodyWrite& write, char mode, TString& err) {
    std::vector<unsigned char> batch(static_cast<size_t>(RUNS_PER_BATCH * FILE_BLOCK_SIZE));
    const auto size = static_cast<long long>(batch.size());
    for (;;) {
        const long long got = read(batch.data(), size);
        if (got < 0)
            return 'R';
        if (got == 0)
            return 'Y';
        if (!scramble_runs(batch.data(), got, FILE_BLOCK_SIZE, mode, err))
            return 'C';
        if (!write(batch.data(), got))
            return 'W';
        if (got < size)
            return 'Y';
    }
}
