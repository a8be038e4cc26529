// The key files: a public (".bkey") or private (".vkey") key read from the memory block, as
// a deciphered private key is handed on. Invariant: polynomials that are read are written
// back by the key writer (unless zero) into a block that reads as the same polynomials.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "crypto/pubkey/formats/key_files.h"
#include "crypto/pubkey/formats/poly_format.h"
#include "crypto/ring/polynomial.h"
#include "crypto/state/engine_state.h"
#include "fuzz/fuzz_support.h"

namespace {

struct TStored {
    int modulus = 0;
    std::vector<long long> coefficients;
    bool operator==(const TStored&) const = default;
};

// The coefficients up to the degree: a reader may leave room for zeros above it.
TStored stored(const TPolynomial& p) {
    TStored out{p.Modulus(), {}};
    for (int i = 0; i <= p.Order(); ++i)
        out.coefficients.push_back(p.Coeff(i));
    return out;
}

// A source that ends after the first polynomial leaves the second unread.
bool was_read(const TPolynomial& p) { return p.Modulus() != 0 || p.Upper() >= 0; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    reset_for_run();
    const size_t n = std::min<size_t>(size, FILE_BLOCK_CAPACITY);
    std::copy(data, data + n, file_blocK);
    block_leN = static_cast<int>(n);
    TPolynomial p1, p2;
    // A marker in place of the first polynomial holds no key to write back, and the writer
    // stores no zero polynomial.
    if (read_poly(p1, p2, 0, 0, nullptr) != 'Y' || methoD == 'S' || p1.Order() < 0 || (was_read(p2) && p2.Order() < 0))
        return 0;
    const TStored first = stored(p1), second = stored(p2);
    block_leN = 0;
    FUZZ_CHECK(p1.AppendFile(nullptr) && (!was_read(p2) || p2.AppendFile(nullptr)));
    TPolynomial q1, q2;
    FUZZ_CHECK(read_poly(q1, q2, 0, 0, nullptr) == 'Y');
    FUZZ_CHECK(stored(q1) == first && stored(q2) == second);
    return 0;
}
