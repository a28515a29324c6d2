#include "program/byte_class.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define PROGRAM_X86 1
#endif

namespace program {
namespace {

const uint8_t* find_scalar(const ByteSet& set, const uint8_t* p, const uint8_t* e, const uint8_t* start,
                           bool pass_cr_lf) {
    for (; p < e; ++p)
        if (set.has(*p) && !(pass_cr_lf && *p == '\n' && p > start && p[-1] == '\r')) break;
    return p;
}

#if PROGRAM_X86
// The bit of each high nibble; 8 to 15 (bytes from 0x80) have none.
alignas(16) constexpr uint8_t HIGH_BITS[16] = {1, 2, 4, 8, 16, 32, 64, 128, 0, 0, 0, 0, 0, 0, 0, 0};

__attribute__((target("avx2"))) const uint8_t* find_avx2(const ByteSet& set, const uint8_t* p, const uint8_t* e,
                                                         bool pass_cr_lf) {
    const uint8_t* start = p;
    const __m256i rows = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(set.rows.data())));
    const __m256i high = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(HIGH_BITS)));
    const __m256i nibble = _mm256_set1_epi8(0x0f);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i lf = _mm256_set1_epi8('\n'), cr = _mm256_set1_epi8('\r');
    if (pass_cr_lf && p < e) {  // the first byte has no CR before it in the range
        if (set.has(*p)) return p;
        ++p;
    }
    for (; e - p >= 32; p += 32) {
        __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        __m256i lo = _mm256_shuffle_epi8(rows, _mm256_and_si256(v, nibble));
        __m256i hi = _mm256_shuffle_epi8(high, _mm256_and_si256(_mm256_srli_epi16(v, 4), nibble));
        __m256i hit = _mm256_xor_si256(_mm256_cmpeq_epi8(_mm256_and_si256(lo, hi), zero), _mm256_set1_epi8(-1));
        if (pass_cr_lf) {
            __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p - 1));
            __m256i pair = _mm256_and_si256(_mm256_cmpeq_epi8(v, lf), _mm256_cmpeq_epi8(before, cr));
            hit = _mm256_andnot_si256(pair, hit);
        }
        if (unsigned found = unsigned(_mm256_movemask_epi8(hit))) return p + __builtin_ctz(found);
    }
    return find_scalar(set, p, e, start, pass_cr_lf);
}

__attribute__((target("ssse3"))) const uint8_t* find_ssse3(const ByteSet& set, const uint8_t* p, const uint8_t* e,
                                                           bool pass_cr_lf) {
    const uint8_t* start = p;
    const __m128i rows = _mm_load_si128(reinterpret_cast<const __m128i*>(set.rows.data()));
    const __m128i high = _mm_load_si128(reinterpret_cast<const __m128i*>(HIGH_BITS));
    const __m128i nibble = _mm_set1_epi8(0x0f);
    const __m128i zero = _mm_setzero_si128();
    const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r');
    if (pass_cr_lf && p < e) {  // the first byte has no CR before it in the range
        if (set.has(*p)) return p;
        ++p;
    }
    for (; e - p >= 16; p += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i lo = _mm_shuffle_epi8(rows, _mm_and_si128(v, nibble));
        __m128i hi = _mm_shuffle_epi8(high, _mm_and_si128(_mm_srli_epi16(v, 4), nibble));
        __m128i hit = _mm_xor_si128(_mm_cmpeq_epi8(_mm_and_si128(lo, hi), zero), _mm_set1_epi8(-1));
        if (pass_cr_lf) {
            __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p - 1));
            hit = _mm_andnot_si128(_mm_and_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(before, cr)), hit);
        }
        if (unsigned found = unsigned(_mm_movemask_epi8(hit))) return p + __builtin_ctz(found);
    }
    return find_scalar(set, p, e, start, pass_cr_lf);
}
__attribute__((target("avx2"))) size_t count_avx2(uint8_t c, const uint8_t* p, const uint8_t* e) {
    const __m256i want = _mm256_set1_epi8(char(c));
    size_t n = 0;
    for (; e - p >= 32; p += 32) {
        __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        n += size_t(__builtin_popcount(unsigned(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, want)))));
    }
    for (; p < e; ++p) n += *p == c;
    return n;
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

size_t count_byte(uint8_t c, const uint8_t* p, const uint8_t* e, Scan how) {
    if (how == Scan::Best) how = best_scan();
#if PROGRAM_X86
    if (how == Scan::Avx2) return count_avx2(c, p, e);
#endif
    size_t n = 0;
    for (; p < e; ++p) n += *p == c;
    return n;
}

const uint8_t* find_first(const ByteSet& set, const uint8_t* p, const uint8_t* e, Scan how, bool pass_cr_lf) {
    if (how == Scan::Best) how = best_scan();
#if PROGRAM_X86
    if (how == Scan::Avx2) return find_avx2(set, p, e, pass_cr_lf);
    if (how == Scan::Ssse3) return find_ssse3(set, p, e, pass_cr_lf);
#endif
    return find_scalar(set, p, e, p, pass_cr_lf);
}

}  // namespace program
