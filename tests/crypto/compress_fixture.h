#pragma once

// Compression tests start from an empty pattern index, the sort's work arrays as the main
// program prepares them, and no remembered sort range for the pattern list: the order of
// patterns with equal keys, and so the compressed form, follows from that range.

#include <string>

#include "foundation/text/tstring.h"
#include "tests/crypto/engine_fixture.h"

class CompressTest : public EngineTest {
protected:
    void SetUp() override;
    void TearDown() override;
};

// Drops the remembered sort range of the pattern list.
void forget_pattern_range();
std::string compress_data(const char* name);
std::string read_file_bytes(const std::string& path);
TString latin1_text(const std::string& bytes);
std::string latin1_bytes(const TString& text);
// Deterministic prose of about n characters (a fixed generator over a fixed word list).
std::string make_prose(int n);
