#pragma once

// Shared pieces of the public-key tests: the engine from module initialisation with the
// sort's work arrays made (the stored formats sort coefficients), polynomials from
// coefficient lists, and the fixture folder.

#include <string>
#include <vector>

#include "crypto/ring/polynomial.h"
#include "tests/crypto/engine_fixture.h"

class PubkeyTest : public EngineTest {
protected:
    void SetUp() override;
    void TearDown() override;
};

std::string pubkey_data(const char* name);
TPolynomial make_poly(int modulus, const std::vector<long long>& coefficients);
std::vector<long long> poly_coefficients(const TPolynomial& p);
// The coefficients up to the degree (empty for zero).
std::vector<long long> poly_terms(const TPolynomial& p);
// The bytes that AppendFile wrote to the memory block (nullopt-like: empty on failure).
std::vector<unsigned char> stored_bytes(TPolynomial& p);
// Reads a polynomial back from bytes through the memory block; the result letter.
char read_bytes(TPolynomial& p, const std::vector<unsigned char>& bytes);
