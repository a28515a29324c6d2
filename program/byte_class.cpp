#include "program/byte_class.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define PROGRAM_X86 1
#endif

namespace program {
namespace {

const uint8_t* find_scalar(const ByteSet& set, const uint8_t* p, const uint8_t* e) {
    while (p < e && !set.has(*p)) ++p;
    return p;
}

#if PROGRAM_X86
// The bit of each high nibble; 8 to 15 (bytes from 0x80) have none.
alignas(16) constexpr uint8_t HIGH_BITS[16] = {1, 2, 4, 8, 16, 32, 64, 128, 0, 0, 0, 0, 0, 0, 0, 0};

__attribute__((target("avx2"))) const uint8_t* find_avx2(const ByteSet& set, const uint8_t* p, const uint8_t* e) {
    const __m256i rows = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(set.rows.data())));
    const __m256i high = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(HIGH_BITS)));
    const __m256i nibble = _mm256_set1_epi8(0x0f);
    const __m256i zero = _mm256_setzero_si256();
    for (; e - p >= 32; p += 32) {
        __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        __m256i lo = _mm256_shuffle_epi8(rows, _mm256_and_si256(v, nibble));
        __m256i hi = _mm256_shuffle_epi8(high, _mm256_and_si256(_mm256_srli_epi16(v, 4), nibble));
        unsigned miss = unsigned(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_and_si256(lo, hi), zero)));
        if (miss != 0xffffffffu) return p + __builtin_ctz(~miss);
    }
    return find_scalar(set, p, e);
}

__attribute__((target("ssse3"))) const uint8_t* find_ssse3(const ByteSet& set, const uint8_t* p, const uint8_t* e) {
    const __m128i rows = _mm_load_si128(reinterpret_cast<const __m128i*>(set.rows.data()));
    const __m128i high = _mm_load_si128(reinterpret_cast<const __m128i*>(HIGH_BITS));
    const __m128i nibble = _mm_set1_epi8(0x0f);
    const __m128i zero = _mm_setzero_si128();
    for (; e - p >= 16; p += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i lo = _mm_shuffle_epi8(rows, _mm_and_si128(v, nibble));
        __m128i hi = _mm_shuffle_epi8(high, _mm_and_si128(_mm_srli_epi16(v, 4), nibble));
        unsigned miss = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(lo, hi), zero)));
        if (miss != 0xffffu) return p + __builtin_ctz(~miss & 0xffffu);
    }
    return find_scalar(set, p, e);
}
#endif

Scan detect() {
#if PROGRAM_X86
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) return Scan::Avx2;
    if (__builtin_cpu_supports("ssse3")) return Scan::Ssse3;
#endif
    return Scan::Scalar;
}

}  // namespace

Scan best_scan() {
    static const Scan best = detect();
    return best;
}

const uint8_t* find_first(const ByteSet& set, const uint8_t* p, const uint8_t* e, Scan how) {
    if (how == Scan::Best) how = best_scan();
#if PROGRAM_X86
    if (how == Scan::Avx2) return find_avx2(set, p, e);
    if (how == Scan::Ssse3) return find_ssse3(set, p, e);
#endif
    return find_scalar(set, p, e);
}

}  // namespace program
