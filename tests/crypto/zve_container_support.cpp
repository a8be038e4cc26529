/*
 * Gives the container tests their fixture and file builders. Tests encrypt through the fixture or
 * write a hand-built container to disk, then decrypt it. The builder works in the engine's global
 * block and charset state, so each call overwrites what these held.
 */
#include "tests/crypto/zve_container_support.h"

#include <filesystem>

#include "crypto/container/container.h"
#include "foundation/ui/program_globals.h"

void ZveTest::SetUp() {
    EngineTest::SetUp();
    ERASE_passes = 1;
}

// On success path becomes the container's path, and an empty key is replaced by the one drawn.
bool ZveTest::encrypt(TString& path, TString& key, char type, bool keep, TString& err) {
    TString none;
    return encrypt_file(none, path, key, type, keep, err, false, nullptr);
}

std::string write_source(const TTempDir& dir, bool folder, const std::vector<unsigned char>& bytes) {
    const std::string source = folder ? dir / "Album" : dir / "data.bin";
    if (folder)
        std::filesystem::create_directories(source);
    write_bytes(folder ? source + "/data.bin" : source, bytes);
    return source;
}

size_t body_offset(const std::vector<unsigned char>& bytes) {
    // Starts behind the three header bytes: a zero at index 8 gives 9, and with no zero the size
    // is returned.
    for (size_t i = 3; i < bytes.size(); ++i)
        if (bytes[i] == 0)
            return i + 1;
    return bytes.size();
}

std::u16string wide_u(const std::string& utf8) { return str(wide(utf8)); }

#include <cstring>

#include "crypto/charset/character_sets.h"
#include "crypto/charset/scrub.h"
#include "crypto/cipher/pair_table.h"
#include "crypto/cipher/scramble.h"
#include "crypto/format/checksum.h"
#include "crypto/state/engine_state.h"

std::vector<unsigned char> craft_container(const char* header, const char16_t* stored_name,
                                           const std::vector<unsigned char>& content, const char16_t* key, bool marker,
                                           bool checksum) {
    std::vector<unsigned char> out(header, header + 3);
    TString k(key), e;
    if (stored_name) {
        TString name(stored_name);
        setup_charset(url_charS, URL_SIZE);
        EXPECT_TRUE(init_sym_encoding(k));
        scrub(name);
        EXPECT_TRUE(scramble(name, 'E', true, e));
        for (int i = 0; i < name.Length(); ++i)
            out.push_back(static_cast<unsigned char>(name.Str_ptr()[i]));
        out.push_back(0);
    }
    // The name used the URL charset; the body needs all 256 byte values, so the key is set up
    // again after the switch.
    setup_charset(nullptr, 256);
    EXPECT_TRUE(init_sym_encoding(k));
    std::memcpy(file_blocK, content.data(), content.size());
    block_leN = static_cast<int>(content.size());
    if (checksum) {
        EXPECT_TRUE(add_checksum(k));
    }
    memory_blocK[0] = 'A';
    // Starting at memory_blocK takes in the marker, which relies on file_blocK lying one byte
    // behind it.
    unsigned char* run = marker ? memory_blocK : file_blocK;
    const int n = block_leN + (marker ? 1 : 0);
    EXPECT_TRUE(scramble(run, n, 'E', e));
    out.insert(out.end(), run, run + n);
    return out;
}
