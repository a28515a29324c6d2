// The N word that starts a block: the letter, blanks and tabs, a sign, the digits read
// to the last (64 bits, saturating). Read for every line of a program, so inline, and
// eight digits at a time where eight bytes are there.
#pragma once
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "program/byte_class.h"

namespace program {

struct NWord {
    size_t size = 1;
    bool has_digits = false;
    int64_t number = 0;
};

// Where the digits of the N word at b (b[0] is 'N' or 'n', n bytes) begin, and its
// length alone.
inline size_t n_word_digits(const uint8_t* b, size_t n) {
    size_t k = 1;
    while (k < n && (b[k] == ' ' || b[k] == '\t')) ++k;
    return k < n && (b[k] == '+' || b[k] == '-') ? k + 1 : k;
}
inline size_t n_word_size(const uint8_t* b, size_t n) {
    size_t k = n_word_digits(b, n);
    return k + digit_run(b + k, b + n);
}

namespace n_word_detail {

// How many of the eight bytes of v (the first in its lowest byte) lead as digits. A
// byte is a digit when its high nibble is 3, also once 6 is added to it (a carry out
// of a byte from 0xFA moves only bytes after a byte that is no digit).
inline size_t leading_digits(uint64_t v) {
    constexpr uint64_t HIGH = 0xF0F0F0F0F0F0F0F0, THREES = 0x3030303030303030;
    uint64_t off = ((v & HIGH) ^ THREES) | (((v + 0x0606060606060606) & HIGH) ^ THREES);
    // The top bit of each byte of off that is not zero.
    uint64_t seen = (((off & 0x7F7F7F7F7F7F7F7F) + 0x7F7F7F7F7F7F7F7F) | off) & 0x8080808080808080;
    return seen ? size_t(std::countr_zero(seen)) / 8 : 8;
}

// The value of the first `digits` (1 to 8) bytes of v, all digits: moved up to the top
// with '0's before them, then the pairs, fours and eights summed by multiplying.
inline uint32_t digits_value(uint64_t v, size_t digits) {
    const unsigned shift = unsigned(8 * (8 - digits));
    constexpr uint64_t ZEROS = 0x3030303030303030;
    if (shift) v = (v << shift) | (ZEROS >> (64 - shift));
    v -= ZEROS;
    v = v * 10 + (v >> 8);
    constexpr uint64_t MASK = 0x000000FF000000FF;
    v = (((v & MASK) * (100 + (1000000ULL << 32))) + (((v >> 16) & MASK) * (1 + (10000ULL << 32)))) >> 32;
    return uint32_t(v);
}

inline int64_t add_digit(int64_t value, int digit) {
    return value > (INT64_MAX - digit) / 10 ? INT64_MAX : value * 10 + digit;
}

constexpr int64_t POWERS_OF_TEN[9] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
// The largest value that can take that many more digits, eight or fewer, without
// passing 64 bits.
constexpr auto ROOM_FOR = [] {
    std::array<int64_t, 9> room{};
    for (size_t d = 0; d < 9; ++d) room[d] = (INT64_MAX - 99999999) / POWERS_OF_TEN[d];
    return room;
}();

// The digits from b[k] on (within n bytes) added to value.
inline NWord digits_from(const uint8_t* b, size_t k, size_t n, int64_t value, size_t first_digit) {
    while (n - k >= 8) {
        uint64_t v;
        std::memcpy(&v, b + k, 8);
        const size_t digits = leading_digits(v);
        if (digits == 0) break;
        const int64_t chunk = digits_value(v, digits);
        if (value <= ROOM_FOR[digits]) [[likely]] {
            value = value * POWERS_OF_TEN[digits] + chunk;
        } else {
            for (size_t i = 0; i < digits; ++i) value = add_digit(value, b[k + i] - '0');
        }
        k += digits;
        if (digits < 8) break;
    }
    if (n - k < 8)
        for (; k < n && uint8_t(b[k] - '0') < 10; ++k) value = add_digit(value, b[k] - '0');
    bool negative = b[first_digit - 1] == '-';
    return {k, k > first_digit, negative ? -value : value};
}

}  // namespace n_word_detail

// The N word at b (b[0] is 'N' or 'n'), within n bytes.
inline NWord read_n_word(const uint8_t* b, size_t n) {
    using namespace n_word_detail;
    if (n >= 9) {  // the usual one: its digits right after the letter, fewer than eight
        uint64_t v;
        std::memcpy(&v, b + 1, 8);
        const size_t digits = leading_digits(v);
        if (digits - 1 < 7) return {1 + digits, true, int64_t(digits_value(v, digits))};
    }
    const size_t first_digit = n_word_digits(b, n);
    return digits_from(b, first_digit, n, 0, first_digit);
}

}  // namespace program
