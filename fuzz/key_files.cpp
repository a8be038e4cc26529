// The key files: a public (".bkey") or private (".vkey") key read from the memory block, as
// a deciphered private key is handed on.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "crypto/pubkey/formats/key_files.h"
#include "crypto/ring/polynomial.h"
#include "crypto/state/engine_state.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    reset_for_run();
    const size_t n = std::min<size_t>(size, FILE_BLOCK_CAPACITY);
    std::copy(data, data + n, file_blocK);
    block_leN = static_cast<int>(n);
    TPolynomial p1, p2;
    (void)read_poly(p1, p2, 0, 0, nullptr);
    return 0;
}
