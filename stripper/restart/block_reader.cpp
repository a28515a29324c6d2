// Blocks from the program reader's pieces: each piece's bytes go into the block's text
// as the stripping pass writes them (tabs as blanks, brace and line comments dropped),
// its words are the reader's words.
#include "stripper/restart/block_reader.h"

#include <cstring>

#include "pc/dos/fold.h"
#include "program/program_reader.h"

namespace veltra::restart {

namespace {

using program::Comment;
using program::Kind;
using program::Piece;


bool holds_macro(const char* p, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (p[i] == '#' || p[i] == '[' || p[i] == '=') return true;
    return false;
}

class Assembler {
public:
    explicit Assembler(BlockSink& sink) : sink_(sink) {}

    bool open() const { return open_; }

    void begin(uint64_t offset, uint64_t line) {
        if (open_) return;
        open_ = true;
        block_.offset = offset;
        block_.start_line = line;
        block_.line = 0;
        block_.count = 0;
        block_.too_long = false;
        block_.block_delete = false;
        block_.macro = false;
        block_.keyword[0] = '\0';
        block_.closes_body = false;
        len_ = 0;
    }

    // Bytes of the stripped text; where they start in it, or TEXT_MAX when cut. Only an
    // N word and a "( )" comment can hold tabs (text pieces and words never do).
    size_t put(const char* p, size_t n, bool tabs = false) {
        size_t at = len_;
        if (n > Block::TEXT_MAX - len_) {
            block_.too_long = true;
            return Block::TEXT_MAX;
        }
        std::memcpy(text_ + len_, p, n);
        if (tabs)
            for (size_t i = 0; i < n; ++i)
                if (text_[len_ + i] == '\t') text_[len_ + i] = ' ';
        len_ += n;
        return at;
    }

    void text(const Piece& piece) {
        if (piece.kind == Kind::Tab) {
            put(" ", 1);
            return;
        }
        for (size_t i = 0; i < piece.size; ++i) {
            char c = piece.text()[i];
            if (c == '#' || c == '[' || c == '=') block_.macro = true;
            if (c == '/' && block_.count == 0 && !block_.keyword[0]) block_.block_delete = true;
        }
        put(piece.text(), piece.size);
    }

    // A word: letters, blanks, its value (the N word that opens a block: a sign and digits).
    void word(const Piece& piece, uint64_t line) {
        size_t at = put(piece.text(), piece.size, piece.kind == Kind::Block);
        if (at == Block::TEXT_MAX) return;
        size_t letters = piece.kind == Kind::Block ? 1 : piece.letters;
        size_t v = letters;
        while (v < piece.size && (text_[at + v] == ' ' || text_[at + v] == '\t')) ++v;
        std::string_view value(text_ + at + v, piece.size - v);
        if (holds_macro(value.data(), value.size())) block_.macro = true;
        if (letters > 1) {  // GOTO, WHILE, IF: no address
            if (!block_.keyword[0]) {
                size_t n = letters < sizeof block_.keyword - 1 ? letters : sizeof block_.keyword - 1;
                for (size_t i = 0; i < n; ++i) block_.keyword[i] = fold_upper(text_[at + i]);
                block_.keyword[n] = '\0';
            }
            return;
        }
        if (block_.count == Block::WORDS_MAX) {
            block_.too_long = true;
            return;
        }
        if (block_.count == 0) block_.line = line;
        block_.words[block_.count++] = Word{fold_upper(text_[at]), value};
    }

    bool end(uint64_t line, bool closes) {
        open_ = false;
        block_.text = std::string_view(text_, len_);
        block_.end_line = line;
        block_.closes_body = closes;
        if (block_.line == 0) block_.line = block_.start_line;
        return sink_.block(block_);
    }

private:
    BlockSink& sink_;
    bool open_ = false;
    Block block_;
    char text_[Block::TEXT_MAX];
    size_t len_ = 0;
};

}  // namespace

BlocksRead read_blocks(DosReader& source, BlockSink& sink, bool whole_file) {
    BlocksRead read;
    Assembler a(sink);
    program::ProgramReader reader(source, {program::Detail::Words, whole_file});
    for (;;) {
        uint64_t at = reader.offset();
        const Piece& p = reader.next();
        read.last_line = p.line;
        switch (p.kind) {
        case Kind::Head:
        case Kind::Tail:
            continue;
        case Kind::Open:
            read.opening_line = p.line;
            continue;
        case Kind::LineEnd:
            // Inside a brace comment a line end joins lines; a line comment's block
            // ended at its '$'.
            if (p.comment == Comment::Brace || p.comment == Comment::Dollar) continue;
            a.begin(at, p.line);
            if (!a.end(p.line, false)) return read;
            continue;
        case Kind::Comment:
            if (p.comment == Comment::Dollar) {  // it ends its block; the rest is dropped
                if (p.opens) {
                    a.begin(at, p.line);
                    if (!a.end(p.line, false)) return read;
                }
                continue;
            }
            a.begin(at, p.line);
            if (p.comment == Comment::Paren) a.put(p.text(), p.size, true);
            continue;
        case Kind::Text:
        case Kind::Tab:
            a.begin(at, p.line);
            a.text(p);
            continue;
        case Kind::Block:
            a.begin(at, p.line);
            if (p.numbered) a.word(p, p.line);
            continue;
        case Kind::Word:
            a.begin(at, p.line);
            a.word(p, p.line);
            continue;
        case Kind::Close:
            read.closing_line = p.line;
            a.begin(at, p.line);
            a.end(p.line, true);
            return read;
        case Kind::End:
            if (a.open()) a.end(p.line, false);
            return read;
        case Kind::Failed:
            read.failed = true;
            return read;
        }
    }
}

}  // namespace veltra::restart
