// Keys, switch letters and the words of a program are folded between the cases for a to
// z only, as DOS programs did: no locale, no other letters.
#pragma once
#include <cstdint>

constexpr int fold_upper(int c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; }
constexpr char fold_upper(char c) { return char(fold_upper(int(c))); }
constexpr uint8_t fold_upper(uint8_t c) { return uint8_t(fold_upper(int(c))); }
constexpr uint8_t fold_lower(uint8_t c) { return (c >= 'A' && c <= 'Z') ? uint8_t(c - 'A' + 'a') : c; }
