/*
 * Builds paths to the crypto tests' data files.
 */
#include "tests/crypto/engine_fixture.h"

// The name must not be null; existence is not checked.
std::string data_file(const char* name) { return std::string(ZELVANE_TEST_DATA) + "/crypto/" + name; }
