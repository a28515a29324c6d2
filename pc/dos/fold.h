// Keys and switch letters are folded to upper case for a to z only, as DOS programs
// did: no locale, no other letters.
#pragma once

constexpr int fold_upper(int c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; }
constexpr char fold_upper(char c) { return char(fold_upper(int(c))); }
