// The blocks of a program body and their words, read in one pass over chunks of raw
// bytes (as a DosReader block shows them), in constant memory. The text rules are the
// stripping pass's: the body lies between the first two '%', "{ }" is a comment across
// lines, '$' a comment to the line end (also inside braces), a tab a blank, CR LF one
// line end. A block is one line of the stripped text; "( )" comments stay in its text
// but give no words.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace restart {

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
    uint64_t end_line = 0;     // the source line it ends on (a comment across lines joins lines)
    uint64_t offset = 0;       // raw byte offset of its first stripped byte in the file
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

class BlockReader {
public:
    explicit BlockReader(BlockSink& sink) : sink_(sink) {}
    // The next raw bytes of the file. False when the sink stopped or the body ended.
    bool feed(const uint8_t* p, size_t n);
    // The end of the file: a block under way ends there.
    void finish();
    bool body_ended() const { return state_ == State::After; }
    bool stopped() const { return stopped_; }
    // Lines of the source begun so far (1 at the start).
    uint64_t line() const { return line_; }
    // The line of the opening '%' (0: not met yet), of the closing one.
    uint64_t opening_line() const { return opening_line_; }
    uint64_t closing_line() const { return closing_line_; }

private:
    enum class State { Head, Body, Brace, BraceDollar, Dollar, After };
    void begin_block();
    bool end_block(bool closes);
    void put_text(char c);
    void end_word();
    void body_byte(char c);
    void byte(char c);

    BlockSink& sink_;
    State state_ = State::Head;
    bool stopped_ = false;
    bool pending_cr_ = false;    // a CR at a chunk's end: its LF may come next
    uint64_t line_ = 1;
    uint64_t offset_ = 0;        // raw offset of the next byte
    uint64_t opening_line_ = 0, closing_line_ = 0;
    bool in_block_ = false;
    Block block_;
    char text_[Block::TEXT_MAX];
    size_t text_len_ = 0;
    // The word being read: its letter's index in words, or none.
    bool in_word_ = false;
    bool in_keyword_ = false;
    bool word_has_value_ = false;
    bool in_paren_ = false;     // inside "( )": text, no words
    size_t value_start_ = 0, value_end_ = 0;
    size_t keyword_len_ = 0;
};

}  // namespace restart
