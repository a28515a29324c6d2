// Two part programs compared as the control reads them: word by word, block by block,
// without block numbers, comments, blanks, tabs, case or line-end style, and with
// numbers by their value (X1. = X1.0 = X01.000; X1, without the point, is another
// number on most controls and stays different). Both files are read through the
// program reader, as the strip pass reads them, each a block at a time.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "pc/dos/dosfile.h"

namespace veltra::compare {

struct Options {
    double tolerance = 0;            // numbers this close are the same
    bool ignore_references = false;  // GOTO n, the P of M99/M97/M96, G70-G73's P and Q
};

// One word as the control takes it: upper case, blanks gone, a number in its
// shortest spelling (sign, digits without leading zeros, the point and the fraction
// without trailing zeros).
struct Word {
    std::string letters;
    std::string value;
    bool number = false;
    bool point = false;  // the number has a decimal point
    std::string shown;   // as written, blanks gone
    uint32_t line = 0;
};

// Into w, whose strings keep their room (a block's words are reused).
void word_of(const char* text, size_t size, size_t letters, uint32_t line, Word& w);
// Same word for the control; reference says the value is a block number to pass over.
bool same_word(const Word& a, const Word& b, const Options& options, bool reference);

struct Difference {
    uint32_t line_a = 0, line_b = 0;
    std::string a, b;  // the words that differ, or "(end of block)", "(end of program)"
};

struct Outcome {
    uint64_t differences = 0;
    int failed = 0;  // 1 or 2: that file's read failed (errno in error)
    int error = 0;
};

// The two files hold the same bytes (read to their ends without a fault): then they
// are the same program, found at the speed of cmp.
bool same_bytes(const char* a, const char* b);

Outcome compare_programs(DosReader& a, DosReader& b, const Options& options,
                         const std::function<void(const Difference&)>& report);

}  // namespace veltra::compare
