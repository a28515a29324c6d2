// The pass takes the reader's pieces in order: every piece goes out as it is but a
// block's N word, which gets its new number, and a reference word to follow, which
// gets its block's. Every read of a text (the rewrite, the reads that collect and
// learn references, the checks) runs this one code on the one reader, so they all
// see the same blocks and words.
#include "renumber/renumber_pass.h"

#include <bit>
#include <cstdio>
#include <cstring>

#include "pc/dos/block_sink.h"
#include "pc/process/signals.h"
#include "program/program_reader.h"

namespace kordix {
namespace {

using program::Comment;
using program::Kind;
using program::Piece;

constexpr char DIGIT_PAIRS[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

size_t format_wide(char* text, int64_t value, int width);

// value in at least width digits, zero-padded ("%0*d"); text holds 32. A number goes
// out on every line, most in four to eight digits: those are made in one register, the
// two halves of four digits side by side, then their hundreds, then their tens (the
// divisions by multiplying), the first digit in the lowest byte.
[[gnu::always_inline]] inline size_t format_number(char* text, int64_t value, int width) {
    if (width == 4 && uint64_t(value) < 100000000) {
        const uint32_t v = uint32_t(value), high = v / 10000;
        uint64_t x = high | uint64_t(v - high * 10000) << 32;
        uint64_t q = ((x * 10486) >> 20) & 0x0000007F0000007F;  // each half / 100
        x = q | (x - q * 100) << 16;
        q = ((x * 103) >> 10) & 0x000F000F000F000F;  // each hundredth / 10
        x = q | (x - q * 10) << 8;
        // At least four digits: the high half's leading zeros are left out.
        const size_t skip = high ? size_t(std::countr_zero(x)) / 8 : 4;
        x = (x >> (8 * skip)) + 0x3030303030303030;
        std::memcpy(text, &x, 8);  // (the bytes past the number are written over)
        return 8 - skip;
    }
    return format_wide(text, value, width);
}

// The same for any value and width.
size_t format_wide(char* text, int64_t value, int width) {
    if (width > 20) width = 20;
    if (value < 0) return size_t(std::snprintf(text, 32, "%0*lld", width, (long long)value));
    uint64_t v = uint64_t(value);
    size_t digits = 1;
    for (uint64_t rest = v; rest >= 10; rest /= 10) ++digits;
    size_t size = digits < size_t(width) ? size_t(width) : digits;
    char* at = text + size;
    for (; v >= 100; v /= 100) {
        at -= 2;
        std::memcpy(at, DIGIT_PAIRS + 2 * (v % 100), 2);
    }
    if (v >= 10) {
        at -= 2;
        std::memcpy(at, DIGIT_PAIRS + 2 * v, 2);
    } else {
        *--at = char('0' + v);
    }
    while (at > text) *--at = '0';
    return size;
}

// The output gathers the pieces that go out as they are into one stretch of the read
// block while they follow each other there, so that the text between two block
// numbers is one copy; the stretch goes out before anything else is written and before
// the reader takes more of the file (which moves the block).
class Pass final : public program::ReadObserver {
public:
    Pass(DosReader& in, BlockSink* out, const PassSettings& s, References* refs, bool follow,
         PassObserver* observer)
        : in_(in),
          out_(out),
          s_(s),
          refs_(refs),
          learning_(refs && refs->sealed() && !follow),
          follow_(follow),
          scanner_(refs, s.lathe, s.follow_lathe, follow),
          observer_(observer),
          minskip_(int64_t(s.increment) * 5) {}

    PassResult run() {
        // Words only where references are collected or rewritten; learning their
        // blocks' numbers takes the blocks alone.
        bool words = refs_ && (!refs_->sealed() || follow_);
        program::ReadOptions how{words ? program::Detail::Words : program::Detail::Blocks, s_.whole_file,
                                 &ReferenceScanner::letters()};
        if (!s_.words_on_every_line) how.word_lines = &ReferenceScanner::lines();
        program::ProgramReader reader(in_, how, out_ ? this : nullptr);
        PassResult result{PassEnd::Complete, 0};
        program::WholeLine line;
        for (;;) {
            if (reader.whole_line(line)) {  // most lines: the block's number, then the rest as it is
                n_last_ = dollar_last_ = false;
                if (!block_number(line.data[0], line.has_digits, line.number, line.blank_after, line.line)) {
                    result.end = PassEnd::NumberTooLarge;
                    result.last_line = line.line;
                    break;
                }
                n_last_ = false;
                put(line.data + line.n_size, line.size - line.n_size);
                line_end();
                continue;
            }
            const Piece& piece = reader.next();
            if (piece.kind == Kind::End || piece.kind == Kind::Failed) {
                result.end = end_of(piece);
                result.last_line = piece.line;
                result.read_error = reader.error();
                if (piece.kind == Kind::End) copy_rest(reader);
                break;
            }
            if (!take(piece)) {
                result.end = PassEnd::NumberTooLarge;
                result.last_line = piece.line;
                break;
            }
        }
        flush_stretch();
        if (reader.error() && result.end != PassEnd::NumberTooLarge) {
            result.end = PassEnd::ReadFailed;
            result.read_error = reader.error();
        }
        result.lines = lines_;
        result.past_warn_line = past_warn_line_;
        return result;
    }

    void before_read() override { flush_stretch(); }

private:
    void put(const Piece& piece) { put(piece.data, piece.size); }
    void put(const uint8_t* data, size_t size) {
        if (!out_) return;
        if (data != stretch_end_) {
            flush_stretch();
            stretch_ = data;
        }
        stretch_end_ = data + size;
    }
    void flush_stretch() {
        if (stretch_end_ != stretch_ && out_) out_->put(stretch_, size_t(stretch_end_ - stretch_));
        stretch_ = stretch_end_ = nullptr;
    }

    // One piece; false when its new number would be too large (nothing written).
    bool take(const Piece& piece) {
        n_last_ = dollar_last_ = false;
        switch (piece.kind) {
        case Kind::Block:
            if (piece.numbered) return block_number(piece.data[0], piece.has_digits, piece.number, piece.blank_after, piece.line);
            if (piece.program_start) program_start(piece);
            break;
        case Kind::Word:
            word(piece);
            return true;
        case Kind::Comment:
            // A line comment counts its line.
            if (piece.comment == Comment::Dollar && piece.opens) {
                count_line();
                dollar_last_ = piece.size == 1;
            }
            break;
        case Kind::LineEnd:
            line_end();
            break;
        case Kind::Text:
            if (piece.lines) line_end();  // (a block's text holds at most its own)
            break;
        case Kind::Close:
            scanner_.block_end();
            break;
        default:
            break;
        }
        put(piece);
        return true;
    }

    // A line is counted once, at its N word, its '$' or its end, once counting began.
    void line_end() {
        if (!counted_ && lines_ != 0) ++lines_;
        counted_ = false;
        scanner_.block_end();
    }

    void count_line() {
        if (!counted_) ++lines_;
        counted_ = true;
    }

    PassEnd end_of(const Piece& end) const {
        if (end.region == program::Region::Head) return PassEnd::NoFirstPercent;
        if (end.region == program::Region::Tail) return PassEnd::Complete;
        if (n_last_) return PassEnd::EndAfterN;
        if (dollar_last_) return PassEnd::EndAfterDollar;
        return PassEnd::EndInBody;
    }

    // After the text: the bytes from its Ctrl-Z on, unchanged.
    void copy_rest(program::ProgramReader& reader) {
        if (!out_) return;
        const uint8_t* data;
        size_t size;
        flush_stretch();
        while (reader.rest(data, size)) out_->put(data, size);
    }

    // The block number of an N word (its letter, whether it has digits, their value,
    // whether a blank or tab follows, its line): the letter stays, the blanks, sign and
    // digits after it are replaced by the new number and one blank (unless a blank or
    // tab follows).
    [[gnu::always_inline]] bool block_number(uint8_t letter, bool has_digits, int64_t old_number, bool blank_after,
                                             uint32_t line) {
        if (!has_digits) old_number = 0;
        int64_t number = new_number(old_number);
        if (number > BLOCK_NUMBER_MAX) return false;
        if (number > BLOCK_NUMBER_WARN && past_warn_line_ == 0) past_warn_line_ = line;
        if (observer_) observer_->block_number(line, old_number, number);
        if (learning_) refs_->learn(scanner_.program(), old_number, int32_t(number));
        count_line();
        n_last_ = true;
        if (out_) {
            flush_stretch();
            char* text = out_->room(34);
            text[0] = char(letter);
            size_t n = 1 + format_number(text + 1, number, 4);
            if (!blank_after) text[n++] = ' ';
            out_->commit(n);
        }
        return true;
    }

    // A new program: its blocks are its own; with per_program its numbering starts
    // again, Maintain Blocking too.
    void program_start(const Piece& piece) {
        scanner_.program_start();
        if (observer_) observer_->program_start(piece.line);
        if (s_.per_program) {
            skipval_ = 0;
            restart_ = true;
        }
    }

    int64_t new_number(int64_t old_number) {
        if (s_.keep_blocking && old_number >= skipval_) block_ = old_number;
        if (lines_ == 0 || restart_) block_ = s_.start_value;
        restart_ = false;
        int64_t number = block_;
        if (number > BLOCK_NUMBER_MAX) return number;
        block_ += s_.increment;
        if (s_.keep_blocking) skipval_ = block_ + minskip_;
        return number;
    }

    void word(const Piece& piece) {
        ReferenceScanner::Rewrite rewrite = scanner_.word(piece);
        if (!out_) return;
        if (rewrite.number < 0) {
            put(piece);
            return;
        }
        flush_stretch();
        out_->put(piece.data, rewrite.at);
        char* text = out_->room(34);
        out_->commit(format_number(text, rewrite.number, rewrite.width));
        out_->put(piece.data + rewrite.at + rewrite.size, piece.size - rewrite.at - rewrite.size);
    }

    DosReader& in_;
    BlockSink* out_;
    const PassSettings& s_;
    References* refs_;
    const bool learning_, follow_;
    ReferenceScanner scanner_;
    PassObserver* observer_;

    const uint8_t* stretch_ = nullptr;  // the pieces not yet out, in the read block
    const uint8_t* stretch_end_ = nullptr;

    const int64_t minskip_;
    int64_t block_ = 0, skipval_ = 0;
    bool restart_ = false;  // the next block is its program's first (per_program)
    int32_t lines_ = 0;
    bool counted_ = false;      // the current line is counted
    bool n_last_ = false;       // the last piece was an N word
    bool dollar_last_ = false;  // ... a lone '$'
    uint32_t past_warn_line_ = 0;
};

}  // namespace

PassResult renumber_pass(DosReader& backup, DosWriter& source, const PassSettings& settings, References* refs,
                         bool follow, PassObserver* observer) {
    BlockSink sink(source);
    return Pass(backup, &sink, settings, refs, follow, observer).run();
}

PassResult read_pass(DosReader& in, const PassSettings& settings, References* refs, PassObserver* observer) {
    return Pass(in, nullptr, settings, refs, false, observer).run();
}

Result<FileDigest> check_pass(DosReader& in, const PassSettings& settings, References* refs, PassObserver* observer) {
    if (!refs) return file_digest(in.signals(), in.descriptor());  // the bytes alone, in large blocks
    Digester digester;
    in.digest_to(&digester);
    if (refs) {
        read_pass(in, settings, refs, observer);
        if (!refs->sealed()) refs->seal();
    }
    do {
        in.raw_consume(size_t(in.raw_end() - in.raw_begin()));
        if (in.signals().pending()) in.signals().dispatch();
    } while (in.refill());
    Result<void> rest = in.digest_rest();
    in.digest_to(nullptr);
    if (!rest) return Errno(rest.error());
    if (in.failed()) return Errno(in.error());
    return digester.digest();
}

}  // namespace kordix
