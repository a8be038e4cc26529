/*
 * Sets up the engine with the sort's work arrays and carries polynomials through the global memory
 * block. stored_bytes and read_bytes share file_blocK and block_leN, so a call to either replaces
 * what the block held. TearDown undoes SetUp in reverse order.
 */
#include "tests/crypto/pubkey_fixture.h"

#include <cstring>

#include "crypto/state/engine_state.h"
#include "foundation/files/disk_file.h"
#include "foundation/sort/distribution_sort.h"

void PubkeyTest::SetUp() {
    EngineTest::SetUp();
    prepare_sort(37500);
}

void PubkeyTest::TearDown() {
    delete_sort();
    EngineTest::TearDown();
}

std::string pubkey_data(const char* name) { return std::string(ZELVANE_TEST_DATA) + "/pubkey/" + name; }

TPolynomial make_poly(int modulus, const std::vector<long long>& coefficients) {
    TPolynomial p(modulus);
    for (int i = 0; i < static_cast<int>(coefficients.size()); ++i)
        p.Set(i, coefficients[static_cast<size_t>(i)]);
    return p;
}

std::vector<long long> poly_coefficients(const TPolynomial& p) {
    return std::vector<long long>(p.Coefficients(), p.Coefficients() + (p.Upper() + 1));
}

std::vector<long long> poly_terms(const TPolynomial& p) {
    return std::vector<long long>(p.Coefficients(), p.Coefficients() + (p.Order() + 1));
}

std::vector<unsigned char> stored_bytes(TPolynomial& p) {
    // AppendFile writes behind what the block already holds, so the length must go back to zero
    // first.
    block_leN = 0;
    if (!p.AppendFile(nullptr))
        return {};
    return std::vector<unsigned char>(file_blocK, file_blocK + block_leN);
}

char read_bytes(TPolynomial& p, const std::vector<unsigned char>& bytes) {
    // The bytes must fit into file_blocK; length and position are then set so that Read starts at
    // the first byte.
    std::memcpy(file_blocK, bytes.data(), bytes.size());
    block_leN = static_cast<int>(bytes.size());
    block_poS = 0;
    TDiskFile none;
    return p.Read(none);
}
