#pragma once

// Fixture of the container tests: a work folder, one overwrite pass, the UI double.

#include <string>
#include <vector>

#include "tests/crypto/engine_fixture.h"
#include "tests/crypto/zve_support.h"

inline constexpr const char16_t* KEY = u"Secret-Key_2026!";

class ZveTest : public EngineTest {
protected:
    void SetUp() override;
    // encrypt_file with no target folder, silent off, nothing stored instead.
    bool encrypt(TString& path, TString& key, char type, bool keep, TString& err);
    TTempDir dir_;
};

// Where the body of a version-1 symmetric container starts: behind the header and the
// stored name's zero byte.
size_t body_offset(const std::vector<unsigned char>& bytes);
std::u16string wide_u(const std::string& utf8);

// What the fault tests encrypt: the file data.bin holding `bytes`, or the folder Album holding
// it; its path.
std::string write_source(const TTempDir& dir, bool folder, const std::vector<unsigned char>& bytes);

// A single-block container built by hand from the engine's primitives, independently of the
// writer: header, the stored name (none for version 0), the marker and the content with a
// checksum when asked.
std::vector<unsigned char> craft_container(const char* header, const char16_t* stored_name,
                                           const std::vector<unsigned char>& content, const char16_t* key, bool marker,
                                           bool checksum);
