// The blocks of a program body and their words, as the program reader reads them: a
// block is one line of the stripped text ("{ }" comments across lines join lines, a '$'
// comment ends its block), its "( )" comments kept in its text but giving no words.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

class DosReader;

namespace veltra::restart {

// One address word: its letter (upper case) and its value as written.
struct Word {
    char letter;
    std::string_view value;  // sign, digits and point; empty for a bare letter
};

struct Block {
    static constexpr size_t WORDS_MAX = 96;
    static constexpr size_t TEXT_MAX = 2048;
    uint64_t line = 0;         // the source line of its first word (of its start when it has none)
    uint64_t start_line = 0;   // the source line it begins on
    uint64_t end_line = 0;     // the source line it ends on
    uint64_t offset = 0;       // byte offset of its first stripped byte in the file
    std::string_view text;     // its stripped text without the line end (cut at TEXT_MAX)
    Word words[WORDS_MAX];
    size_t count = 0;
    bool too_long = false;     // more text or words than kept
    bool block_delete = false; // begins with '/'
    bool macro = false;        // '#', '[' or '=': values only a run can know
    char keyword[8] = {};      // the first word of letters (GOTO, WHILE, IF, DO, END), upper case
    bool closes_body = false;  // the closing '%' ends it
};

// Receives each block as it ends; the block and its text live until the call returns.
class BlockSink {
public:
    virtual ~BlockSink() = default;
    // False stops the reading.
    virtual bool block(const Block& b) = 0;
};

struct BlocksRead {
    uint64_t opening_line = 0;  // the line of the opening '%' (0: none met)
    uint64_t closing_line = 0;  // of the closing one (0: none met)
    uint64_t last_line = 0;     // the last line the reading reached
    bool failed = false;        // a read error (errno in the source)
};

// Reads the source from its current position, block by block to the sink, until the
// body ends or the sink stops it. with whole_file, as the program reader reads it.
BlocksRead read_blocks(DosReader& source, BlockSink& sink, bool whole_file = false);

}  // namespace veltra::restart
