// Finding the first byte of a small set in a run of bytes, 32 or 16 at a time: the
// two-nibble table lookup (a byte below 0x80 is in the set when the row of its low
// nibble has the bit of its high nibble), with AVX2 or SSSE3 where the processor has
// them and a table walk elsewhere. Bytes from 0x80 up are never in a set.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "pc/dos/fold.h"

namespace program {

struct ByteSet {
    alignas(16) std::array<uint8_t, 16> rows{};  // rows[low nibble]: bit (high nibble)

    constexpr ByteSet() = default;
    constexpr ByteSet(std::initializer_list<char> bytes) {
        for (char c : bytes) add(uint8_t(c));
    }
    constexpr ByteSet& add(uint8_t c) {
        if (c < 0x80) rows[c & 15] = uint8_t(rows[c & 15] | (1u << (c >> 4)));
        return *this;
    }
    constexpr ByteSet& add_all(const ByteSet& other) {
        for (size_t i = 0; i < rows.size(); ++i) rows[i] = uint8_t(rows[i] | other.rows[i]);
        return *this;
    }
    // Both cases of the letters a to z.
    constexpr ByteSet& add_letters() {
        for (uint8_t c = 'a'; c <= 'z'; ++c) add(c).add(fold_upper(c));
        return *this;
    }
    constexpr bool has(uint8_t c) const { return c < 0x80 && ((rows[c & 15] >> (c >> 4)) & 1); }
};

enum class Scan { Best, Avx2, Ssse3, Scalar };

// The first byte of [p, e) in the set, or e.
const uint8_t* find_first(const ByteSet& set, const uint8_t* p, const uint8_t* e, Scan how = Scan::Best);

// find_first in the way given, as a function to call straight (for a caller that looks
// on every line).
using FindFirst = const uint8_t* (*)(const ByteSet& set, const uint8_t* p, const uint8_t* e);
FindFirst find_first_way(Scan how = Scan::Best);

// The bytes of [p, p + 64) in the set, bit i for p[i]: 64 bytes classified in one
// look, for a caller that finds one stop after another in them.
using Classify64 = uint64_t (*)(const ByteSet& set, const uint8_t* p);
Classify64 classify_way(Scan how = Scan::Best);

// What a run of text passed over holds, counted in the same look at its bytes: its CR
// LF line ends and its tabs.
struct Passed {
    uint32_t lines = 0;
    uint32_t tabs = 0;
};

// The same, passing over the LF of every CR LF pair in [p, e) even when the set holds
// LF; passed grows by the pairs and the tabs before the byte found.
const uint8_t* find_past_cr_lf(const ByteSet& set, const uint8_t* p, const uint8_t* e, Passed& passed,
                               Scan how = Scan::Best);

// The length of the line at a (its bytes through the first LF) when b, which has nb
// bytes, begins with the same bytes; 0 when b differs or either runs out first.
size_t same_line(const uint8_t* a, size_t na, const uint8_t* b, size_t nb, Scan how = Scan::Best);

// How many of the bytes from p on (before e) are digits 0 to 9, 16 looked at at once.
size_t digit_run(const uint8_t* p, const uint8_t* e);

// How many bytes of [p, e) are c.
size_t count_byte(uint8_t c, const uint8_t* p, const uint8_t* e, Scan how = Scan::Best);

// The widest way this processor has.
Scan best_scan();

}  // namespace program
