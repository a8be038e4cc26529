#pragma once

// Sample contents for the archive tests: noise, which deflate cannot shorten, and lines of
// text, which it shortens well. The same arguments give the same bytes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline std::vector<unsigned char> sample_noise(size_t size, uint64_t seed) {
    std::vector<unsigned char> out(size);
    uint64_t x = seed | 1;
    for (unsigned char& c : out) {
        x ^= x << 13, x ^= x >> 7, x ^= x << 17;
        c = static_cast<unsigned char>(x >> 56);
    }
    return out;
}

inline std::vector<unsigned char> sample_text(size_t size) {
    std::string out;
    for (int i = 0; out.size() < size; ++i)
        out += "line " + std::to_string(i * 7919 % 10007) + " of a text that deflate shortens well\n";
    out.resize(size);
    return {out.begin(), out.end()};
}
