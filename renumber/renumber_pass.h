// The renumbering pass over a DOS text, apart from any screen work, on the program
// reader: the head copied up to the first '%', the block numbers of the body
// renumbered up to the second '%', the tail copied. Every byte but the block numbers
// (and, when asked, the numbers of references to blocks) is copied as it is: each line
// keeps its own line end, comments are never looked into, and the bytes from a Ctrl-Z
// on are copied unchanged after the text. It streams in constant memory, beside what
// it keeps of the references.
#pragma once
#include <cstdint>

#include "pc/dos/dosfile.h"
#include "renumber/references.h"

namespace kordix {

struct PassSettings {
    int32_t start_value = 10;
    int32_t increment = 10;
    bool keep_blocking = true;  // Maintain Blocking
    bool lathe = false;         // the P and Q of G70 to G73 are references too ...
    bool follow_lathe = true;   // ... and are followed where references are
    bool whole_file = false;    // a text without any '%' is all body
    bool per_program = false;   // each program of the file numbered from the start value
    bool words_on_every_line = false;  // read by words also the lines no reference can be on
};

// The largest block number written; the next past it stops the run.
constexpr int64_t BLOCK_NUMBER_MAX = 2147483647;
// Numbers past this are written, with a warning: many controls take 4 or 5 digits.
constexpr int64_t BLOCK_NUMBER_WARN = 99999;

// How the pass ended; the values are the program's exit statuses.
enum class PassEnd : int {
    Complete = 0,
    NoFirstPercent = 8,  // the text ended before its first '%'
    EndAfterN = 9,       // ... right after an N word
    EndInBody = 10,      // ... before the second '%' (also inside a { } comment)
    EndAfterDollar = 11, // ... right after a '$'
    NumberTooLarge = 12, // the next new number would pass BLOCK_NUMBER_MAX: not written
    ReadFailed = -1,     // a read of the text failed (read_error): no end of the text
};

struct PassResult {
    PassEnd end;
    int32_t lines;           // lines renumbered
    uint32_t last_line = 0;  // the file's line where the pass stopped
    uint32_t past_warn_line = 0;  // the line of the first new number past BLOCK_NUMBER_WARN
    int read_error = 0;      // errno, with ReadFailed
};

// Told what a read finds beside the references, for the checks.
class PassObserver {
public:
    virtual ~PassObserver() = default;
    // A numbered block: its line, its old number and the new number it gets.
    virtual void block_number(uint32_t line, int64_t old_number, int64_t new_number) = 0;
    // A block whose first word is O or ':' starts a new program.
    virtual void program_start(uint32_t line) { (void)line; }
};

// Rewrites backup's text into source. With refs not yet sealed, they are collected;
// with refs sealed, the pass learns the new number of each block they name; with
// follow also, every reference whose block it already knows (a sealed set learnt by a
// read_pass) is rewritten to name the block's new number. observer is told the blocks.
// Neither stream is closed.
PassResult renumber_pass(DosReader& backup, DosWriter& source, const PassSettings& settings,
                         References* refs = nullptr, bool follow = false, PassObserver* observer = nullptr);

// Reads a text as the rewrite reads it, writing nothing: refs not yet sealed are
// collected, sealed ones learn the new numbers of their blocks.
PassResult read_pass(DosReader& in, const PassSettings& settings, References* refs,
                     PassObserver* observer = nullptr);

// The read that checks a copy: the digest of every byte of in's file (a Ctrl-Z and
// what follows it too), while the text is read as read_pass reads it when refs is
// given (references not yet sealed are collected and sealed, sealed ones learn their
// blocks' new numbers), observer told the blocks. Fails on a read error.
Result<FileDigest> check_pass(DosReader& in, const PassSettings& settings, References* refs,
                              PassObserver* observer = nullptr);

}  // namespace kordix
