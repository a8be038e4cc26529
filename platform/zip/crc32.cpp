#include "platform/zip/crc32.h"

#include <zlib.h>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ZELVANE_CRC_FOLD 1
#endif

namespace plat::zip {

namespace {

#ifdef ZELVANE_CRC_FOLD

// Folding constants of the reflected polynomial 0xEDB88320: x^(t) mod P for the distances the
// folds span (512 bits and 128 bits), then the Barrett reduction's P and floor(x^64 / P).
alignas(16) constexpr uint64_t FOLD_512[2] = {0x154442bd4, 0x1c6e41596};
alignas(16) constexpr uint64_t FOLD_128[2] = {0x1751997d0, 0x0ccaa009e};
alignas(16) constexpr uint64_t FOLD_64[2] = {0x163cd6124, 0};
alignas(16) constexpr uint64_t BARRETT[2] = {0x1db710641, 0x1f7011641};

__attribute__((target("pclmul,sse4.1"))) inline __m128i fold(__m128i x, __m128i k, __m128i next) {
    const __m128i low = _mm_clmulepi64_si128(x, k, 0x00);
    const __m128i high = _mm_clmulepi64_si128(x, k, 0x11);
    return _mm_xor_si128(_mm_xor_si128(low, high), next);
}

// The running remainder (not inverted) over size bytes, size a multiple of 16 and at least 64.
__attribute__((target("pclmul,sse4.1"))) uint32_t fold_remainder(uint32_t remainder, const unsigned char* p,
                                                                 size_t size) {
    const auto load = [](const unsigned char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };
    __m128i x1 = _mm_xor_si128(load(p), _mm_cvtsi32_si128(static_cast<int>(remainder)));
    __m128i x2 = load(p + 16), x3 = load(p + 32), x4 = load(p + 48);
    p += 64;
    size -= 64;
    // Four independent lanes keep the multiplier busy; each folds 512 bits ahead.
    const __m128i k512 = _mm_load_si128(reinterpret_cast<const __m128i*>(FOLD_512));
    for (; size >= 64; p += 64, size -= 64) {
        x1 = fold(x1, k512, load(p));
        x2 = fold(x2, k512, load(p + 16));
        x3 = fold(x3, k512, load(p + 32));
        x4 = fold(x4, k512, load(p + 48));
    }
    const __m128i k128 = _mm_load_si128(reinterpret_cast<const __m128i*>(FOLD_128));
    x1 = fold(x1, k128, x2);
    x1 = fold(x1, k128, x3);
    x1 = fold(x1, k128, x4);
    for (; size >= 16; p += 16, size -= 16)
        x1 = fold(x1, k128, load(p));

    // 128 bits to 64, then to 32 more bits of remainder, then the Barrett reduction.
    const __m128i mask32 = _mm_setr_epi32(-1, 0, 0, 0);
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), _mm_clmulepi64_si128(k128, x1, 0x01));
    const __m128i k64 = _mm_load_si128(reinterpret_cast<const __m128i*>(FOLD_64));
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 4), _mm_clmulepi64_si128(_mm_and_si128(x1, mask32), k64, 0x00));
    const __m128i barrett = _mm_load_si128(reinterpret_cast<const __m128i*>(BARRETT));
    __m128i q = _mm_and_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, mask32), barrett, 0x10), mask32);
    q = _mm_clmulepi64_si128(q, barrett, 0x00);
    return static_cast<uint32_t>(_mm_extract_epi32(_mm_xor_si128(x1, q), 1));
}

bool can_fold() {
    static const bool yes = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return yes;
}

#endif

uint32_t table_update(uint32_t crc, const unsigned char* p, size_t size) {
    // zlib takes at most a uInt at a time.
    while (size > 0) {
        const auto n = static_cast<uInt>(size < (1u << 30) ? size : (1u << 30));
        crc = static_cast<uint32_t>(crc32(crc, p, n));
        p += n;
        size -= n;
    }
    return crc;
}

} // namespace

uint32_t crc32_update(uint32_t crc, const void* data, size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
#ifdef ZELVANE_CRC_FOLD
    if (size >= 64 && can_fold()) {
        const size_t bulk = size & ~size_t{15};
        crc = ~fold_remainder(~crc, p, bulk);
        p += bulk;
        size -= bulk;
    }
#endif
    return table_update(crc, p, size);
}

} // namespace plat::zip
