/*
 * Scans byte ranges for members of a set, shared lines, digit runs and counts of one byte. The set
 * routines look up a byte's low nibble in the set's rows and its high nibble in HIGH_BITS; a
 * common bit means membership. Apart from digit_run, the entry points take a Scan, resolve Best
 * through best_scan and branch to vector or scalar code. Vector loops over a range take whole
 * blocks and leave the rest to scalar code, so they read nothing past the end. Naming a vector
 * Scan outright skips the processor check, so the caller must know the instructions are available.
 */
#include "program/byte_class.h"

#include <bit>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// Where this is not defined, the #if tests below read it as 0 and only the scalar code is built.
#define PROGRAM_X86 1
#endif

namespace program {
namespace {

const uint8_t* find_scalar(const ByteSet& set, const uint8_t* p, const uint8_t* e) {
    while (p < e && !set.has(*p)) ++p;
    // This is e when no byte is in the set; the vector searches end here too, so they report a
    // miss the same way.
    return p;
}

// start: where the range began (a CR before it is not the range's).
const uint8_t* find_scalar_past_cr_lf(const ByteSet& set, const uint8_t* p, const uint8_t* e, const uint8_t* start,
                                      Passed& passed) {
    for (; p < e; ++p) {
        if (!set.has(*p)) {
            passed.tabs += *p == '\t';
            continue;
        }
        // An LF in the set is passed over when a CR stands right before it in the range; other
        // members end the search. With only LF in the set, "a\r\nb\n" counts one line and stops at
        // the last LF.
        if (*p != '\n' || p == start || p[-1] != '\r') break;
        ++passed.lines;
    }
    return p;
}

// Expects the bytes before k to be equal and free of LFs, so k + 1 at the LF is the length of the
// whole line, LF included. A result of 0 means a difference, or no LF within n bytes.
size_t same_line_scalar(const uint8_t* a, const uint8_t* b, size_t k, size_t n) {
    for (; k < n; ++k) {
        if (a[k] != b[k]) return 0;
        if (a[k] == '\n') return k + 1;
    }
    return 0;
}

#if PROGRAM_X86
// A stretch at p looked at (a bit for each byte in the set, and for each CR LF's LF):
// its first hit, with the pairs before it counted, or null with all of them counted.
template <class Mask>
inline const uint8_t* first_hit(const uint8_t* p, Mask hit, Mask pairs, Mask tabs, Passed& passed) {
    if (!hit) {
        passed.lines += uint32_t(std::popcount(pairs));
        passed.tabs += uint32_t(std::popcount(tabs));
        return nullptr;
    }
    // The lowest set bit less one gives a mask of the bytes before the hit, so later pairs and
    // tabs stay uncounted. A hit of 0b101000 gives 0b111 here, and the result is p + 3.
    const Mask before = Mask((hit & -hit) - 1);
    passed.lines += uint32_t(std::popcount(Mask(pairs & before)));
    passed.tabs += uint32_t(std::popcount(Mask(tabs & before)));
    return p + std::countr_zero(hit);
}

// The bit of each high nibble; 8 to 15 (bytes from 0x80) have none.
alignas(16) constexpr uint8_t HIGH_BITS[16] = {1, 2, 4, 8, 16, 32, 64, 128, 0, 0, 0, 0, 0, 0, 0, 0};

// The bytes of v in the set: one bit each.
__attribute__((target("avx2"))) inline uint32_t in_set_avx2(__m256i v, __m256i rows, __m256i high) {
    const __m256i nibble = _mm256_set1_epi8(0x0f);
    // A byte from 0x80 has its top bit set: the shuffle gives it a zero row.
    __m256i lo = _mm256_shuffle_epi8(rows, v);
    // The shift works on 16-bit units, so the nibble mask must drop the bits that came from the
    // neighbouring byte. For 'A' (0x41), the low nibble selects row 1 and the high nibble 4
    // selects bit value 16; the byte is in the set if row 1 has that bit.
    __m256i hi = _mm256_shuffle_epi8(high, _mm256_and_si256(_mm256_srli_epi16(v, 4), nibble));
    // The comparison marks bytes with no common bit, so its complement marks the members.
    return ~uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_and_si256(lo, hi), _mm256_setzero_si256())));
}

__attribute__((target("ssse3"))) inline uint32_t in_set_ssse3(__m128i v, __m128i rows, __m128i high) {
    const __m128i nibble = _mm_set1_epi8(0x0f);
    __m128i lo = _mm_shuffle_epi8(rows, v);
    __m128i hi = _mm_shuffle_epi8(high, _mm_and_si128(_mm_srli_epi16(v, 4), nibble));
    // A 16-byte mask fills only the low half of the word. Without the final mask, the complement
    // would set the upper 16 bits and a block with no member would look like a hit.
    return ~uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(lo, hi), _mm_setzero_si128()))) & 0xffff;
}

// The AVX2 shuffle looks up within each 128-bit half separately, so both halves need a copy of the
// 16-byte table. The load is an aligned one: set.rows must lie on a 16-byte boundary.
__attribute__((target("avx2"))) __m256i rows_avx2(const ByteSet& set) {
    return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(set.rows.data())));
}
__attribute__((target("avx2"))) __m256i high_avx2() {
    return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(HIGH_BITS)));
}

inline __m128i rows_ssse3(const ByteSet& set) {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(set.rows.data()));
}
inline __m128i high_ssse3() { return _mm_load_si128(reinterpret_cast<const __m128i*>(HIGH_BITS)); }

// Bit 0 of a mask stands for the byte at the lowest address, so counting trailing zeros gives the
// offset of the first member.
__attribute__((target("avx2"))) const uint8_t* find_avx2(const ByteSet& set, const uint8_t* p, const uint8_t* e) {
    const __m256i rows = rows_avx2(set), high = high_avx2();
    for (; e - p >= 32; p += 32)
        if (uint32_t hit = in_set_avx2(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), rows, high))
            return p + __builtin_ctz(hit);
    return find_scalar(set, p, e);
}

// From p, one past the range's start (p[-1] can be read).
__attribute__((target("avx2"))) const uint8_t* find_avx2_past_cr_lf(const ByteSet& set, const uint8_t* start,
                                                                    const uint8_t* p, const uint8_t* e,
                                                                    Passed& passed) {
    const __m256i rows = rows_avx2(set), high = high_avx2();
    const __m256i lf = _mm256_set1_epi8('\n'), cr = _mm256_set1_epi8('\r'), tab = _mm256_set1_epi8('\t');
    // The LFs of v that follow a CR (before: the same bytes one back), and its tabs.
    auto pairs_of = [&](__m256i v, __m256i before) __attribute__((target("avx2"))) {
        return uint32_t(_mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(v, lf), _mm256_cmpeq_epi8(before, cr))));
    };
    auto tabs_of = [&](__m256i v) __attribute__((target("avx2"))) {
        return uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, tab)));
    };
    for (; e - p >= 64; p += 64) {  // two at a time: one test for 64 bytes
        __m256i v0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
        // Loading from one byte back lines each byte up with its predecessor, even across blocks:
        // a CR at p + 31 is still seen for an LF at p + 32.
        uint64_t pairs = pairs_of(v0, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p - 1))) |
                         uint64_t(pairs_of(v1, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 31)))) << 32;
        // Taking the pairs out of the hits is what lets the search run on over CR LF line ends.
        uint64_t hit = (in_set_avx2(v0, rows, high) | uint64_t(in_set_avx2(v1, rows, high)) << 32) & ~pairs;
        uint64_t tabs = tabs_of(v0) | uint64_t(tabs_of(v1)) << 32;
        if (const uint8_t* at = first_hit(p, hit, pairs, tabs, passed)) return at;
    }
    for (; e - p >= 32; p += 32) {
        __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        uint32_t pairs = pairs_of(v, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p - 1)));
        if (const uint8_t* at = first_hit(p, in_set_avx2(v, rows, high) & ~pairs, pairs, tabs_of(v), passed)) return at;
    }
    return find_scalar_past_cr_lf(set, p, e, start, passed);
}

// Bit i of the result answers for p[i]. There is no end pointer, so the caller must have 64
// readable bytes at p.
__attribute__((target("avx2"))) uint64_t classify_avx2(const ByteSet& set, const uint8_t* p) {
    const __m256i rows = rows_avx2(set), high = high_avx2();
    uint64_t low = in_set_avx2(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), rows, high);
    return low | uint64_t(in_set_avx2(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32)), rows, high)) << 32;
}

__attribute__((target("ssse3"))) uint64_t classify_ssse3(const ByteSet& set, const uint8_t* p) {
    const __m128i rows = rows_ssse3(set), high = high_ssse3();
    uint64_t bits = 0;
    for (int i = 0; i < 4; ++i)
        bits |= uint64_t(in_set_ssse3(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i)), rows, high))
                << (16 * i);
    return bits;
}

__attribute__((target("ssse3"))) const uint8_t* find_ssse3(const ByteSet& set, const uint8_t* p, const uint8_t* e) {
    const __m128i rows = rows_ssse3(set), high = high_ssse3();
    for (; e - p >= 16; p += 16)
        if (uint32_t hit = in_set_ssse3(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), rows, high))
            return p + __builtin_ctz(hit);
    return find_scalar(set, p, e);
}

__attribute__((target("ssse3"))) const uint8_t* find_ssse3_past_cr_lf(const ByteSet& set, const uint8_t* start,
                                                                      const uint8_t* p, const uint8_t* e,
                                                                      Passed& passed) {
    const __m128i rows = rows_ssse3(set), high = high_ssse3();
    const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r'), tab = _mm_set1_epi8('\t');
    for (; e - p >= 16; p += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p - 1));
        uint32_t pairs = uint32_t(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(before, cr))));
        uint32_t tabs = uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(v, tab)));
        if (const uint8_t* at = first_hit(p, in_set_ssse3(v, rows, high) & ~pairs, pairs, tabs, passed)) return at;
    }
    return find_scalar_past_cr_lf(set, p, e, start, passed);
}

__attribute__((target("avx2"))) size_t same_line_avx2(const uint8_t* a, const uint8_t* b, size_t n) {
    const __m256i lf = _mm256_set1_epi8('\n');
    size_t k = 0;
    for (; k + 32 <= n; k += 32) {
        __m256i va = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + k));
        __m256i vb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + k));
        uint32_t ends = uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(va, lf)));
        uint32_t differs = ~uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(va, vb)));
        if (ends | differs) {
            // The line's LF comes first, and b has it too (no difference at or before it).
            uint32_t first_end = ends & -ends;
            // The mask covers the bits up to and including the first LF. With ends 0b1000 it is
            // 0b1111, so a difference at bit 5 belongs to a later line and is ignored, while one
            // at bit 2 gives 0. For an LF in bit 31 the shift wraps to 0 and the subtraction gives
            // all ones, as needed.
            return ends && (differs & ((first_end << 1) - 1)) == 0 ? k + size_t(std::countr_zero(ends)) + 1 : 0;
        }
    }
    // The blocks passed so far had neither an LF nor a difference, which is what the scalar loop
    // requires of the bytes before k.
    return same_line_scalar(a, b, k, n);
}

__attribute__((target("avx2"))) size_t count_avx2(uint8_t c, const uint8_t* p, const uint8_t* e) {
    const __m256i want = _mm256_set1_epi8(char(c));
    size_t n = 0;
    for (; e - p >= 32; p += 32) {
        __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        // Each matching byte gives one mask bit, so the number of set bits is the block's count.
        n += size_t(__builtin_popcount(unsigned(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, want)))));
    }
    for (; p < e; ++p) n += *p == c;
    return n;
}
#endif

// The wider instructions are tried first, since a processor with AVX2 also has SSSE3.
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
    // The processor is asked once, on the first call; a local static is initialised only once even
    // when several threads arrive together.
    static const Scan best = detect();
    return best;
}

// There is no SSSE3 version, so that choice uses the plain loop below, as Scalar does.
size_t count_byte(uint8_t c, const uint8_t* p, const uint8_t* e, Scan how) {
    if (how == Scan::Best) how = best_scan();
#if PROGRAM_X86
    if (how == Scan::Avx2) return count_avx2(c, p, e);
#endif
    size_t n = 0;
    for (; p < e; ++p) n += *p == c;
    return n;
}

size_t digit_run(const uint8_t* p, const uint8_t* e) {
    const uint8_t* start = p;
#if defined(__SSE2__)
    const __m128i zero = _mm_set1_epi8('0'), nine = _mm_set1_epi8(9);
    for (; e - p >= 16; p += 16) {
        __m128i v = _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), zero);
        // A digit is below 10 once '0' is taken off (unsigned).
        uint32_t digits = uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(v, nine), v)));
        // The run ends at the first zero bit. A block starting "12a" has low bits 011, which adds
        // 2 to the bytes already passed. Characters below '0' wrap to large values, so '/' becomes
        // 255 and fails the test too.
        if (digits != 0xffff) return size_t(p - start) + size_t(std::countr_one(digits));
    }
#endif
    while (p < e && uint8_t(*p - '0') < 10) ++p;
    return size_t(p - start);
}

// Gives the length, LF included, of the first line when both ranges start with the same one,
// otherwise 0. Only the shorter length is compared, so a last line without an LF gives 0 even when
// the ranges are equal.
size_t same_line(const uint8_t* a, size_t na, const uint8_t* b, size_t nb, Scan how) {
    if (how == Scan::Best) how = best_scan();
    const size_t n = na < nb ? na : nb;
#if PROGRAM_X86
    if (how == Scan::Avx2) return same_line_avx2(a, b, n);
#endif
    return same_line_scalar(a, b, 0, n);
}

const uint8_t* find_first(const ByteSet& set, const uint8_t* p, const uint8_t* e, Scan how) {
    if (how == Scan::Best) how = best_scan();
#if PROGRAM_X86
    if (how == Scan::Avx2) return find_avx2(set, p, e);
    if (how == Scan::Ssse3) return find_ssse3(set, p, e);
#endif
    return find_scalar(set, p, e);
}

namespace {

uint64_t classify_scalar(const ByteSet& set, const uint8_t* p) {
    uint64_t bits = 0;
    for (int i = 0; i < 64; ++i) bits |= uint64_t(set.has(p[i])) << i;
    return bits;
}

}  // namespace

namespace {

// The functions of the way asked for (the best this processor has for Best).
struct Way {
    FindFirst find;
    Classify64 classify;
};
// Both functions come from the same instruction set. A caller can keep the pointers and scan many
// ranges without choosing again for each.
Way way_of(Scan how) {
    if (how == Scan::Best) how = best_scan();
#if PROGRAM_X86
    if (how == Scan::Avx2) return {find_avx2, classify_avx2};
    if (how == Scan::Ssse3) return {find_ssse3, classify_ssse3};
#endif
    return {find_scalar, classify_scalar};
}

}  // namespace

Classify64 classify_way(Scan how) { return way_of(how).classify; }
FindFirst find_first_way(Scan how) { return way_of(how).find; }

// Adds to passed without clearing it, so counts build up over successive calls. The first byte is
// dealt with here: if it is in the set it ends the search, even an LF whose CR lies before the
// range. From then on p[-1] is inside the range, which the vector versions rely on when they load
// from one byte back.
const uint8_t* find_past_cr_lf(const ByteSet& set, const uint8_t* p, const uint8_t* e, Passed& passed, Scan how) {
    if (p == e || set.has(*p)) return p;  // the first byte has no CR before it in the range
    passed.tabs += *p == '\t';
    const uint8_t* start = p++;
    if (how == Scan::Best) how = best_scan();
#if PROGRAM_X86
    if (how == Scan::Avx2) return find_avx2_past_cr_lf(set, start, p, e, passed);
    if (how == Scan::Ssse3) return find_ssse3_past_cr_lf(set, start, p, e, passed);
#endif
    return find_scalar_past_cr_lf(set, p, e, start, passed);
}

}  // namespace program
