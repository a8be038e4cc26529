/*
 * Loads test vectors from text files and turns their values into the types that tests compare.
 * read_vectors splits a file into groups of name and value rows, in which get and has look up a
 * name. The values stay text until a caller passes them through utf16, from_hex or numbers, while
 * to_hex and fnv64 turn bytes into text that can be set against a row.
 */
#include "tests/crypto/vector_file.h"

#include <cstdio>
#include <fstream>
#include <sstream>

// The first row wins if a name occurs twice. A missing name gives an empty string, just like a row
// with an empty value; has() tells the two apart.
std::string TVectorGroup::get(const std::string& name) const {
    for (const auto& [n, v] : rows)
        if (n == name)
            return v;
    return {};
}

bool TVectorGroup::has(const std::string& name) const {
    for (const auto& row : rows)
        if (row.first == name)
            return true;
    return false;
}

// A line without " =" ends the group, while a line starting with '#' is skipped and does not. A
// file that cannot be opened gives no groups.
std::vector<TVectorGroup> read_vectors(const std::string& file_name) {
    std::vector<TVectorGroup> groups;
    std::ifstream in(file_name);
    std::string line;
    TVectorGroup current;
    int number = 0;
    auto flush = [&] {
        // Several blank lines in a row thus make no empty groups.
        if (!current.rows.empty())
            groups.push_back(current);
        current = {};
    };
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line[0] == '#')
            continue;
        const auto eq = line.find(" =");
        if (eq == std::string::npos) {
            flush();
            continue;
        }
        // Drops the sign and at most one blank after it: "Key = 0a" gives "0a", and "Key =" an
        // empty value.
        std::string value = line.substr(eq + 2);
        if (!value.empty() && value[0] == ' ')
            value.erase(0, 1);
        if (current.rows.empty())
            current.line = number;
        current.rows.emplace_back(line.substr(0, eq), value);
    }
    // The last group may end with the file, without a blank line after it.
    flush();
    return groups;
}

std::u16string utf16(const std::string& utf8) {
    std::u16string out;
    for (size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        unsigned code = c;
        int extra = 0;
        if (c >= 0xf0) {
            code = c & 7;
            extra = 3;
        } else if (c >= 0xe0) {
            code = c & 15;
            extra = 2;
        } else if (c >= 0xc0) {
            code = c & 31;
            extra = 1;
        }
        // Adds six bits per following byte: e2 82 ac starts with 2, becomes 0x82 and then 0x20ac.
        // A sequence cut off by the end of the text stops early.
        for (int k = 1; k <= extra && i + k < utf8.size(); ++k)
            code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 63);
        i += 1 + extra;
        if (code >= 0x10000) {
            // Splits into a surrogate pair: 0x1f600 leaves 0xf600, which gives d83d and de00.
            code -= 0x10000;
            out += static_cast<char16_t>(0xd800 + (code >> 10));
            out += static_cast<char16_t>(0xdc00 + (code & 0x3ff));
        } else {
            out += static_cast<char16_t>(code);
        }
    }
    return out;
}

std::vector<unsigned char> from_hex(const std::string& hex) {
    std::vector<unsigned char> out;
    // A single digit left at the end is dropped: "abc" gives the one byte ab.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

std::string to_hex(const unsigned char* data, size_t n) {
    std::string out;
    char buf[3];
    for (size_t i = 0; i < n; ++i) {
        std::snprintf(buf, sizeof buf, "%02x", data[i]);
        out += buf;
    }
    return out;
}

std::vector<long long> numbers(const std::string& text) {
    std::vector<long long> out;
    std::istringstream in(text);
    long long v = 0;
    // Stops at the first word that is not a number and keeps what came before.
    while (in >> v)
        out.push_back(v);
    return out;
}

std::string fnv64(const unsigned char* data, size_t n) {
    // FNV-1a: xor first, then multiply, with the product wrapping at 64 bits. With n = 0 the start
    // value itself is returned, as 16 digits.
    unsigned long long h = 0xcbf29ce484222325ULL;
    for (size_t i = 0; i < n; ++i)
        h = (h ^ data[i]) * 0x100000001b3ULL;
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", h);
    return buf;
}
