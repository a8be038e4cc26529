#pragma once

// Reader of the known-answer files in tests/data/crypto: groups of "Name = value" rows
// separated by blank lines, "#" starting a comment line. A group keeps its rows in order,
// so a name may repeat (In/Out pairs).

#include <string>
#include <utility>
#include <vector>

struct TVectorGroup {
    std::vector<std::pair<std::string, std::string>> rows;
    int line = 0; // first line of the group, for failure messages

    // The value of the first row with that name ("" when absent).
    std::string get(const std::string& name) const;
    bool has(const std::string& name) const;
};

std::vector<TVectorGroup> read_vectors(const std::string& file_name);

// The UTF-16 text of a UTF-8 value.
std::u16string utf16(const std::string& utf8);
// Bytes of a hex text.
std::vector<unsigned char> from_hex(const std::string& hex);
std::string to_hex(const unsigned char* data, size_t n);
// Numbers separated by blanks.
std::vector<long long> numbers(const std::string& text);
// FNV-1a 64 of the bytes, as 16 lower-case hex digits.
std::string fnv64(const unsigned char* data, size_t n);
