#pragma once

// The ways crc32_update can compute the checksum, for the tests to hold each one against the
// others; the program itself takes the fastest the processor has.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace plat::zip::crc32_kernels {

enum class TKernel {
    Table,   // zlib's tables
    Fold128, // carry-less multiplication on 128-bit lanes
    Fold512, // the same on 512-bit lanes
};

// The kernels this processor can run, Table first, the fastest last.
std::vector<TKernel> available();

uint32_t update_with(TKernel kernel, uint32_t crc, const void* data, size_t size);

} // namespace plat::zip::crc32_kernels
