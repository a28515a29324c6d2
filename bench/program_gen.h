// A realistic large part program for the benchmarks, written deterministically.
#pragma once
#include <cstdint>
#include <cstdio>

// Writes about `size` bytes of program (the closing '%' and its line end after them),
// with `references` jumps to other blocks spread through it (GOTO n, M99 P n, half of
// them forwards). False when a write failed.
bool program_gen_write(std::FILE* f, uint64_t size, uint32_t references = 0);
// "200M", "2G", "65536": a size in bytes, or 0 when the text isn't one.
uint64_t program_gen_parse_size(const char* text);
