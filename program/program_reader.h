// The one reading of a part program, for every pass of both tools. It takes a
// DosReader's raw blocks and hands out pieces: spans of the read block, in file order,
// which put together are exactly the file's bytes up to its end or Ctrl-Z.
//
// The rules:
// - The head runs up to the first '%'; the body from there to the next '%' outside a
//   comment, on any line; the tail is the rest. With whole_file, a text without any
//   '%' is all body (Open and Close then have no bytes).
// - In the body, "{" runs to the next "}" across lines, and a '$' inside it hides a
//   "}" on the rest of its line; "(" runs to ")" or the line end; '$' outside a comment
//   hides the rest of its line. Inside a comment nothing acts.
// - A line ends at LF or CR LF; a lone CR is an ordinary byte.
// - A block starts at the first byte of a line that is not a blank, a tab, a '/' or
//   '/1' to '/9' (block delete) or a comment. Its first word is an N word when it
//   begins with N or n: the letter, blanks and tabs, a sign and the digits, the number
//   read to its last digit (64 bits, saturating). An O word or ':' as the first word
//   starts a new program.
// - A word is a letter run (GOTO, IF, X) and its value: blanks, then a "[...]" closed
//   on its line or a run of bytes that are neither letters, blanks nor the bytes above.
//
// How much is looked at is chosen up front: Spans (comments, bare line ends, tabs),
// Blocks (also each block's start and N word), Words (also every word and line end). A
// reader that is not asked for words never looks at a letter past a block's start, and
// one asked for spans passes over CR LF line ends in the same stretch of text. A reader
// asked for words can be told which bytes make a line worth them (word_lines): the
// look that finds a block's line end tells too, and a line without them reads as by
// blocks.
//
// A read error is no end of text: it ends the pieces with Failed (errno in error()).
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>

#include "pc/dos/dosfile.h"
#include "program/byte_class.h"
#include "program/n_word.h"

namespace program {

enum class Detail : uint8_t { Spans, Blocks, Words };

enum class Kind : uint8_t {
    Head,     // bytes before the opening '%'
    Open,     // the opening '%'
    Text,     // body bytes without a meaning of their own, never a tab (see tabs_in_text); line ends: see lines
    Tab,      // one tab of the body
    LineEnd,  // "\n" or "\r\n"
    Comment,  // bytes of a comment (comment says which), its opener and closer included
    Block,    // a block's start (Blocks, Words): its N word's bytes, or none
    Word,     // a word of a block (Words), the N word that opens it excepted
    Close,    // the closing '%'
    Tail,     // bytes after the closing '%'
    End,      // the text is over (its end or a Ctrl-Z); region and comment say where
    Failed,   // a read error; error() holds errno
};

enum class Region : uint8_t { Head, Body, Tail };
enum class Comment : uint8_t { None, Brace, Paren, Dollar };

struct Piece {
    // (The small fields first, together: a piece is made for every few bytes.)
    Kind kind = Kind::End;
    Region region = Region::Head;
    // Comment: which; LineEnd: the comment it lies in or ends (a '$' one ends at it);
    // End: the comment the text ended in.
    Comment comment = Comment::None;
    bool opens = false;  // Comment: the piece that holds the opener

    // Block
    bool numbered = false;       // it starts with an N word (data holds it)
    bool has_digits = false;     // ... with digits
    bool blank_after = false;    // ... and a blank or tab follows it
    bool program_start = false;  // the first word is O or ':'
    uint8_t first = 0;           // the first word's letter, upper case, or ':'

    // Word: data[0, letters) are its letters, the rest its value
    uint8_t letters = 0;

    uint32_t line = 1;  // the file's line where the piece starts, from 1
    const uint8_t* data = nullptr;
    size_t size = 0;
    // Text: the line ends it holds. In Spans detail a text runs on over CR LF line
    // ends (a bare LF is a LineEnd piece); in Blocks detail a text runs on to the end
    // of its line, its line end included; in Words detail it holds none.
    uint32_t lines = 0;
    uint32_t tabs = 0;  // Text in Spans detail with tabs_in_text: the tabs it holds
    int64_t number = 0;  // Block with digits: their value, with its sign

    const char* text() const { return reinterpret_cast<const char*>(data); }
};

struct ReadOptions {
    Detail detail = Detail::Spans;
    bool whole_file = false;  // a text with no '%' at all is all body
    // Words: only the words whose first letter (upper case) is in the set are pieces;
    // the others are read as text, each taken whole as a word. Null: every word.
    const ByteSet* word_letters = nullptr;
    // Words: a block whose line holds no byte of this set outside its comments, from its
    // start to its end (or to a '%' that ends the body), is read as in Blocks detail (its
    // start, then the rest of its line as text holding its line end). A line whose end
    // lies past the read block is read by words. Null: every line by words.
    const ByteSet* word_lines = nullptr;
    // Spans: tabs are text (Text pieces hold them; no Tab pieces), for a consumer that
    // looks at a text's bytes anyway.
    bool tabs_in_text = false;
};

// A block read whole by whole_line: the line from its N word through its line end, as
// the Block piece of the N word and the pieces of the rest would give it (texts, tabs,
// comments closed on the line or ended by it, the line end).
struct WholeLine {
    const uint8_t* data = nullptr;  // the line, its line end included
    size_t size = 0;
    size_t n_size = 0;  // the N word's bytes at its start
    bool has_digits = false;
    bool blank_after = false;
    int64_t number = 0;
    uint32_t line = 1;

    const char* text() const { return reinterpret_cast<const char*>(data); }
};

// Told before the reader takes more of the file: what was gathered from the pieces
// so far can leave (a serial line gets its bytes while the file is read).
class ReadObserver {
public:
    virtual ~ReadObserver() = default;
    virtual void before_read() = 0;
};

class ProgramReader {
public:
    ProgramReader(DosReader& in, ReadOptions options, ReadObserver* observer = nullptr);
    ProgramReader(const ProgramReader&) = delete;
    ProgramReader& operator=(const ProgramReader&) = delete;

    // The next piece. Its bytes stay valid until the next call. After End or Failed
    // the same piece comes again.
    const Piece& next();

    int error() const { return error_; }
    // The text ended at a Ctrl-Z (after End): rest() then gives the file's bytes from
    // the Ctrl-Z on.
    bool ended_at_ctrl_z() const;
    // One more block of the bytes after the text's end, as they are in the file; false
    // when there are none left (or on a read error: error()).
    bool rest(const uint8_t*& data, size_t& size);
    // At a block's start, read by blocks or by words with word_lines: the line here,
    // taken whole, when it starts with its N word followed by more than its line end,
    // holds no '%' outside a comment, no '{' that runs past it, no byte of word_lines
    // outside its comments, and lies in the read block. Its pieces would be the Block of its N word, then
    // texts, tabs and comments through its line end (most lines of a program are such).
    // False, taking nothing, anywhere else.
    bool whole_line(WholeLine& line) {
        if (state_ != State::BlockStart || !lines_whole_) return false;
        const uint8_t* const b = cursor_;
        const uint8_t* const e = in_.raw_end();
        if (size_t(e - b) < LOOKAHEAD || (b[0] | 0x20) != 'n') return false;
        const NWord n = read_n_word(b, size_t(e - b));
        const uint64_t first = classify_(whole_stops_, b + n.size);
        const uint8_t* stop = first ? b + n.size + std::countr_zero(first) : line_stop(b + n.size + 64, e);
        // The usual line: its LF is its first stop. Else its comments are looked into.
        if (stop == e || *stop != '\n') {
            const LineLook look = look_line(stop);
            if (!look.lf || look.marked || look.ends_body || look.runs_on) return false;
            stop = look.lf;
        }
        // A line end right after the N word is a piece of its own.
        if (stop - b <= ptrdiff_t(n.size) + 1 && (stop == b + n.size || b[n.size] == '\r')) return false;
        line.data = b;
        line.size = size_t(stop - b) + 1;
        line.n_size = n.size;
        line.has_digits = n.has_digits;
        line.blank_after = b[n.size] == ' ' || b[n.size] == '\t';
        line.number = n.number;
        line.line = line_++;
        cursor_ = stop + 1;
        last_byte_ = last_nonblank_ = '\n';
        return true;
    }
    // At the start of a line of the body, read by blocks or words: the bytes from here
    // to the first '%', or '{' not closed on its line, or to the block's end, holding at
    // least one whole line. Each whole line in them is a block read from its start with
    // nothing carried over from the line before, so a consumer may look at those lines
    // as bytes and take them with skip_lines rather than as pieces. False anywhere else,
    // or when the line here holds such a byte or is longer than a block.
    bool plain_lines(const uint8_t*& data, size_t& size);
    // Takes the first size bytes that plain_lines gave, whole lines (ending at a LF);
    // the next piece follows them.
    void skip_lines(size_t size);
    // Bytes of the file the pieces so far have covered.
    uint64_t offset() const { return in_.position() + size_t(cursor_ - in_.raw_begin()); }

private:
    enum class State : uint8_t { Start, Head, BlockStart, InBlock, Comment, Tail, Done };

    const uint8_t* begin() const { return in_.raw_begin(); }
    size_t avail() const { return size_t(in_.raw_end() - in_.raw_begin()); }
    bool fill(size_t need);
    bool whole_file_body();
    State after_line() const;
    size_t before_line_end(size_t k) const;
    size_t line_end_here();
    const Piece& emit(Kind kind, size_t size);
    void track_last(size_t size);
    const Piece& finish();
    const Piece& head();
    const Piece& tail();
    const Piece& line_end(size_t n);
    const Piece& open_comment(Comment which);
    const Piece& in_block();
    const Piece& text_to_line_end(size_t k);
    const Piece& block_start();
    const Piece& n_word();
    // What look_line finds in a line.
    struct LineLook {
        const uint8_t* lf = nullptr;  // its LF, or null when it ends past the read block or first
        bool marked = false;          // ... it holds a byte of word_lines outside its comments,
        bool ends_body = false;       // ... or a '%' that ends the body;
        bool runs_on = false;         // a { } comment runs on past it
    };
    LineLook look_line(const uint8_t* p);
    // With word_lines: the line reads as in Blocks detail.
    static bool plain(const LineLook& look) { return !look.marked && (look.lf || look.ends_body); }
    // The first byte of whole_stops_ from p on (before e), or e: looked up in the 64
    // bytes classified last where they hold it.
    const uint8_t* line_stop(const uint8_t* p, const uint8_t* e) {
        for (;;) {
            const uintptr_t off = uintptr_t(p) - uintptr_t(window_at_);
            if (off < 64) {
                if (const uint64_t ahead = window_ >> off) return p + std::countr_zero(ahead);
                p = window_at_ + 64;
            }
            if (e - p < 64) return find_(whole_stops_, p, e);
            window_at_ = p;
            window_ = classify_(whole_stops_, p);
        }
    }
    // A word or an N word is taken whole from the block: up to LOOKAHEAD bytes are made
    // unread first (a longer one is cut there; its rest reads on as text).
    static constexpr size_t LOOKAHEAD = 256;
    const Piece& word();
    size_t word_end(const uint8_t* b, size_t n, bool colon, size_t& letters) const;
    size_t past_unasked_words(size_t k);
    static ByteSet stops_for(const ReadOptions& options);
    const Piece& comment();

    DosReader& in_;
    const ReadOptions options_;
    ReadObserver* observer_;
    const ByteSet body_stops_;
    const bool asked_only_;  // words asked by their letters
    const bool by_lines_;    // word_lines given
    const ByteSet line_stops_;  // the body's stops and the word_lines
    const ByteSet line_marks_;  // the word_lines and LF
    const FindFirst find_;      // find_first, straight
    const bool lines_whole_;    // whole_line can take lines
    const ByteSet whole_stops_;  // ... looking at these (the body's stops, comment ends, word_lines)
    const Classify64 classify_;
    const uint8_t* window_at_ = nullptr;  // the 64 read bytes from here, classified (none yet)
    uint64_t window_ = 0;                 // ... by whole_stops_
    uint8_t last_byte_ = 0;      // the last byte of the pieces so far
    uint8_t last_nonblank_ = 0;  // ... the last but blanks
    Piece piece_;
    const uint8_t* cursor_;  // where the last piece ended, in the reader's block
    State state_ = State::Start;
    State resume_ = State::InBlock;  // where a closed comment goes back to
    Region region_ = Region::Head;
    Comment comment_ = Comment::None;
    bool opening_ = false;     // the next comment piece holds the opener
    bool hidden_ = false;      // a '$' in a { } comment hides the rest of its line
    bool colon_word_ = false;  // a ':' opens the block's first word
    bool whole_ = false;       // the whole text is the body
    bool ctrl_z_ = false;
    bool plain_line_ = false;  // this line reads as in Blocks detail (word_lines)
    uint32_t line_ = 1;
    int error_ = 0;
    uint64_t plain_until_ = 0;  // plain_lines: the file's bytes before it hold none of its stops
};

}  // namespace program
