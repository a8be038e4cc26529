#include "platform/zip/crc32.h"

#include <zlib.h>

#include "platform/zip/crc32_kernels.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ZELVANE_CRC_FOLD 1
#endif

namespace plat::zip {

namespace crc32_kernels {

namespace {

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

#ifdef ZELVANE_CRC_FOLD

// Folding constants of the reflected polynomial 0xEDB88320. Folding a 128-bit lane D bits
// ahead multiplies its low half by x^(D+32) and its high half by x^(D-32), mod P, reflected;
// then the 64-bit fold's x^64, and the Barrett reduction's P and floor(x^64 / P).
alignas(16) constexpr uint64_t FOLD_2048[2] = {0x11542778a, 0x1322d1430};
alignas(16) constexpr uint64_t FOLD_512[2] = {0x154442bd4, 0x1c6e41596};
alignas(16) constexpr uint64_t FOLD_128[2] = {0x1751997d0, 0x0ccaa009e};
alignas(16) constexpr uint64_t FOLD_64[2] = {0x163cd6124, 0};
alignas(16) constexpr uint64_t BARRETT[2] = {0x1db710641, 0x1f7011641};

#define ZELVANE_SSE_TARGET __attribute__((target("pclmul,sse4.1")))
#define ZELVANE_AVX512_TARGET __attribute__((target("pclmul,sse4.1,avx512f,vpclmulqdq")))

ZELVANE_SSE_TARGET inline __m128i load128(const unsigned char* at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

ZELVANE_SSE_TARGET inline __m128i constant128(const uint64_t* k) {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(k));
}

ZELVANE_SSE_TARGET inline __m128i fold(__m128i x, __m128i k, __m128i next) {
    const __m128i low = _mm_clmulepi64_si128(x, k, 0x00);
    const __m128i high = _mm_clmulepi64_si128(x, k, 0x11);
    return _mm_xor_si128(_mm_xor_si128(low, high), next);
}

// Four lanes standing for the 64 bytes before p, folded with the size bytes from p (a
// multiple of 16) into the remainder.
ZELVANE_SSE_TARGET uint32_t finish_lanes(__m128i x1, __m128i x2, __m128i x3, __m128i x4, const unsigned char* p,
                                         size_t size) {
    const __m128i k128 = constant128(FOLD_128);
    x1 = fold(x1, k128, x2);
    x1 = fold(x1, k128, x3);
    x1 = fold(x1, k128, x4);
    for (; size >= 16; p += 16, size -= 16)
        x1 = fold(x1, k128, load128(p));

    // 128 bits to 64, then to 32 more bits of remainder, then the Barrett reduction.
    const __m128i mask32 = _mm_setr_epi32(-1, 0, 0, 0);
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), _mm_clmulepi64_si128(k128, x1, 0x01));
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 4),
                       _mm_clmulepi64_si128(_mm_and_si128(x1, mask32), constant128(FOLD_64), 0x00));
    const __m128i barrett = constant128(BARRETT);
    __m128i q = _mm_and_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, mask32), barrett, 0x10), mask32);
    q = _mm_clmulepi64_si128(q, barrett, 0x00);
    return static_cast<uint32_t>(_mm_extract_epi32(_mm_xor_si128(x1, q), 1));
}

// The running remainder (not inverted) over size bytes, size a multiple of 16 and at least 64.
// Four independent lanes keep the multiplier busy; each folds 512 bits ahead.
ZELVANE_SSE_TARGET uint32_t fold128_remainder(uint32_t remainder, const unsigned char* p, size_t size) {
    __m128i x1 = _mm_xor_si128(load128(p), _mm_cvtsi32_si128(static_cast<int>(remainder)));
    __m128i x2 = load128(p + 16), x3 = load128(p + 32), x4 = load128(p + 48);
    const __m128i k512 = constant128(FOLD_512);
    for (p += 64, size -= 64; size >= 64; p += 64, size -= 64) {
        x1 = fold(x1, k512, load128(p));
        x2 = fold(x2, k512, load128(p + 16));
        x3 = fold(x3, k512, load128(p + 32));
        x4 = fold(x4, k512, load128(p + 48));
    }
    return finish_lanes(x1, x2, x3, x4, p, size);
}

ZELVANE_AVX512_TARGET inline __m512i fold(__m512i x, __m512i k, __m512i next) {
    const __m512i low = _mm512_clmulepi64_epi128(x, k, 0x00);
    const __m512i high = _mm512_clmulepi64_epi128(x, k, 0x11);
    return _mm512_ternarylogic_epi64(low, high, next, 0x96); // low ^ high ^ next
}

ZELVANE_AVX512_TARGET inline __m512i load512(const unsigned char* at) { return _mm512_loadu_si512(at); }

// As fold128_remainder with size at least 256: four 512-bit registers, each four lanes,
// fold 2048 bits ahead; they are then folded into one register of four lanes.
ZELVANE_AVX512_TARGET uint32_t fold512_remainder(uint32_t remainder, const unsigned char* p, size_t size) {
    __m512i y1 = _mm512_xor_si512(load512(p), _mm512_zextsi128_si512(_mm_cvtsi32_si128(static_cast<int>(remainder))));
    __m512i y2 = load512(p + 64), y3 = load512(p + 128), y4 = load512(p + 192);
    const __m512i k2048 = _mm512_maskz_broadcast_i32x4(0xFFFF, constant128(FOLD_2048));
    for (p += 256, size -= 256; size >= 256; p += 256, size -= 256) {
        y1 = fold(y1, k2048, load512(p));
        y2 = fold(y2, k2048, load512(p + 64));
        y3 = fold(y3, k2048, load512(p + 128));
        y4 = fold(y4, k2048, load512(p + 192));
    }
    const __m512i k512 = _mm512_maskz_broadcast_i32x4(0xFFFF, constant128(FOLD_512));
    y1 = fold(y1, k512, y2);
    y1 = fold(y1, k512, y3);
    y1 = fold(y1, k512, y4);
    for (; size >= 64; p += 64, size -= 64)
        y1 = fold(y1, k512, load512(p));
    alignas(64) unsigned char lanes[64];
    _mm512_store_si512(lanes, y1);
    return finish_lanes(load128(lanes), load128(lanes + 16), load128(lanes + 32), load128(lanes + 48), p, size);
}

#endif

} // namespace

std::vector<TKernel> available() {
    std::vector<TKernel> kernels{TKernel::Table};
#ifdef ZELVANE_CRC_FOLD
    if (__builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1")) {
        kernels.push_back(TKernel::Fold128);
        if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("vpclmulqdq"))
            kernels.push_back(TKernel::Fold512);
    }
#endif
    return kernels;
}

uint32_t update_with(TKernel kernel, uint32_t crc, const void* data, size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
#ifdef ZELVANE_CRC_FOLD
    // The folds take whole 16-byte blocks; zlib's tables finish the rest.
    const size_t bulk = size & ~size_t{15};
    if (kernel == TKernel::Fold512 && bulk >= 256) {
        crc = ~fold512_remainder(~crc, p, bulk);
        p += bulk, size -= bulk;
    } else if (kernel != TKernel::Table && bulk >= 64) {
        crc = ~fold128_remainder(~crc, p, bulk);
        p += bulk, size -= bulk;
    }
#else
    (void)kernel;
#endif
    return table_update(crc, p, size);
}

} // namespace crc32_kernels

uint32_t crc32_update(uint32_t crc, const void* data, size_t size) {
    static const crc32_kernels::TKernel fastest = crc32_kernels::available().back();
    return crc32_kernels::update_with(fastest, crc, data, size);
}

} // namespace plat::zip
