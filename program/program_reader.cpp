#include "program/program_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <unistd.h>

#include "pc/dos/fold.h"
#include "pc/process/signals.h"

namespace program {
namespace {

constexpr uint8_t CTRL_Z = 26;

constexpr ByteSet BODY_STOPS{'\n', '%', '$', '{', '(', '\t'};
constexpr ByteSet WORD_STOPS = [] {
    ByteSet s = BODY_STOPS;
    s.add_letters();
    return s;
}();
// What ends a word's value: a stop of the body, a letter, a blank, a CR.
constexpr ByteSet VALUE_ENDS = [] {
    ByteSet s = WORD_STOPS;
    s.add(' ').add('\r');
    return s;
}();
constexpr ByteSet BRACE_STOPS{'}', '$', '\n'};
constexpr ByteSet PAREN_STOPS{')', '\n'};
constexpr ByteSet LINE_STOPS{'\n'};
constexpr ByteSet PERCENT_OR_CTRL_Z{'%', char(CTRL_Z)};

bool is_letter(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_blank(uint8_t c) { return c == ' ' || c == '\t'; }
bool is_digit(uint8_t c) { return c >= '0' && c <= '9'; }

int64_t add_digit(int64_t value, int digit) {
    return value > (INT64_MAX - digit) / 10 ? INT64_MAX : value * 10 + digit;
}

}  // namespace

ProgramReader::ProgramReader(DosReader& in, ReadOptions options, ReadObserver* observer)
    : in_(in),
      options_(options),
      observer_(observer),
      body_stops_(options.detail == Detail::Words ? WORD_STOPS : BODY_STOPS),
      cursor_(in.raw_begin()) {}

bool ProgramReader::ended_at_ctrl_z() const { return ctrl_z_; }

// At least need unread bytes from the piece's start, reading more of the file when
// they aren't there. False at the text's end, on a read error, or when the block is
// full of unread bytes (a piece longer than a block is cut).
bool ProgramReader::fill(size_t need) {
    while (avail() < need) {
        if (in_.at_ctrl_z()) return false;
        if (observer_) observer_->before_read();
        if (signals_pending()) signals_dispatch();
        if (!in_.refill()) return avail() >= need;
    }
    return true;
}

// With whole_file: true when the text (up to a Ctrl-Z) holds no '%'. A regular file
// is looked through with pread first; a pipe is judged by its first block.
bool ProgramReader::whole_file_body() {
    int fd = in_.descriptor();
    constexpr size_t CHUNK = 64 * 1024;
    std::unique_ptr<uint8_t[]> chunk(new uint8_t[CHUNK]);
    for (off_t at = 0;;) {
        ssize_t n = ::pread(fd, chunk.get(), CHUNK, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == ESPIPE) break;
        if (n < 0) return false;  // the read proper meets the error and reports it
        if (n == 0) return true;
        const uint8_t* hit = find_first(PERCENT_OR_CTRL_Z, chunk.get(), chunk.get() + n);
        if (hit != chunk.get() + n) return *hit == CTRL_Z;
        at += n;
        if (signals_pending()) signals_dispatch();
    }
    while (fill(avail() + 1)) {
    }
    return std::memchr(begin(), '%', avail()) == nullptr;
}

const Piece& ProgramReader::emit(Kind kind, size_t size) {
    piece_ = Piece{};
    piece_.kind = kind;
    piece_.region = region_;
    piece_.data = begin();
    piece_.size = size;
    piece_.line = line_;
    cursor_ = begin() + size;
    if (kind == Kind::LineEnd) ++line_;
    if (kind == Kind::Head) line_ += uint32_t(std::count(begin(), begin() + size, uint8_t('\n')));
    return piece_;
}

// The text is over: End (or Failed), and with whole_file first the Close that has no
// bytes, unless a { } comment is still open.
const Piece& ProgramReader::finish() {
    if (in_.failed()) {
        error_ = in_.error();
        state_ = State::Done;
        piece_ = Piece{};
        piece_.kind = Kind::Failed;
        piece_.region = region_;
        piece_.line = line_;
        cursor_ = begin();
        return piece_;
    }
    if (whole_ && region_ == Region::Body && comment_ != Comment::Brace) {
        emit(Kind::Close, 0);
        comment_ = Comment::None;
        region_ = Region::Tail;
        state_ = State::Tail;
        return piece_;
    }
    Comment in = comment_;
    emit(Kind::End, 0);
    piece_.comment = in;
    ctrl_z_ = in_.ended_at_ctrl_z();
    state_ = State::Done;
    return piece_;
}

const Piece& ProgramReader::next() {
    in_.raw_consume(size_t(cursor_ - in_.raw_begin()));
    cursor_ = in_.raw_begin();
    switch (state_) {
    case State::Start:
        if (options_.whole_file && whole_file_body()) {
            whole_ = true;
            region_ = Region::Body;
            state_ = after_line();
            return emit(Kind::Open, 0);
        }
        state_ = State::Head;
        return head();
    case State::Head: return head();
    case State::BlockStart: return block_start();
    case State::InBlock: return in_block();
    case State::Comment: return comment();
    case State::Tail: return tail();
    case State::Done: break;
    }
    return piece_;
}

ProgramReader::State ProgramReader::after_line() const {
    return options_.detail == Detail::Spans ? State::InBlock : State::BlockStart;
}

const Piece& ProgramReader::head() {
    if (avail() == 0 && !fill(1)) return finish();
    auto* p = static_cast<const uint8_t*>(std::memchr(begin(), '%', avail()));
    if (!p) return emit(Kind::Head, avail());
    if (p != begin()) return emit(Kind::Head, size_t(p - begin()));
    region_ = Region::Body;
    state_ = after_line();
    return emit(Kind::Open, 1);
}

const Piece& ProgramReader::tail() {
    if (avail() == 0 && !fill(1)) return finish();
    return emit(Kind::Tail, avail());
}

// A piece of the bytes before the stop at k (or before the block's end, k == avail):
// a CR that ends them is left for the line end it may start. Zero when nothing is
// left: the caller then has a line end (or must read on).
size_t ProgramReader::before_line_end(size_t k) const {
    if (k == 0 || begin()[k - 1] != '\r') return k;
    if (k < avail()) return begin()[k] == '\n' ? k - 1 : k;
    return in_.at_ctrl_z() ? k : k - 1;
}

// A line end at the cursor ("\n" or "\r\n"): its length, or 0.
size_t ProgramReader::line_end_here() {
    uint8_t c = begin()[0];
    if (c == '\n') return 1;
    if (c != '\r') return 0;
    if (avail() < 2) fill(2);
    return avail() >= 2 && begin()[1] == '\n' ? 2 : 0;
}

const Piece& ProgramReader::line_end(size_t n) {
    Comment in = comment_;
    emit(Kind::LineEnd, n);
    piece_.comment = in;
    hidden_ = false;
    if (in != Comment::Brace) {
        comment_ = Comment::None;
        state_ = after_line();
    }
    return piece_;
}

const Piece& ProgramReader::open_comment(Comment which) {
    comment_ = which;
    resume_ = state_ == State::BlockStart ? State::BlockStart : State::InBlock;
    state_ = State::Comment;
    opening_ = true;
    return comment();
}

const Piece& ProgramReader::in_block() {
    for (;;) {
        if (avail() == 0 && !fill(1)) return finish();
        if (colon_word_) return word();
        if (size_t n = line_end_here()) return line_end(n);
        const uint8_t* stop = find_first(body_stops_, begin(), in_.raw_end());
        size_t k = size_t(stop - begin());
        if (k > 0) {
            size_t text = before_line_end(k);
            if (text > 0) return emit(Kind::Text, text);
            if (!fill(avail() + 1)) return emit(Kind::Text, k);  // a last lone CR
            continue;
        }
        switch (begin()[0]) {
        case '%':
            emit(Kind::Close, 1);
            region_ = Region::Tail;
            state_ = State::Tail;
            return piece_;
        case '$': return open_comment(Comment::Dollar);
        case '{': return open_comment(Comment::Brace);
        case '(': return open_comment(Comment::Paren);
        case '\t': return emit(Kind::Tab, 1);
        default: return word();  // a letter (only words stop at one)
        }
    }
}

const Piece& ProgramReader::block_start() {
    for (;;) {
        if (avail() == 0 && !fill(1)) return finish();
        if (size_t n = line_end_here()) return line_end(n);
        size_t k = 0;
        for (;;) {
            if (k + 2 > avail()) fill(k + 2);
            if (k >= avail()) break;
            uint8_t c = begin()[k];
            if (c == ' ') {
                ++k;
            } else if (c == '/') {  // block delete, '/' or '/1' to '/9'
                ++k;
                if (k < avail() && begin()[k] >= '1' && begin()[k] <= '9') ++k;
            } else {
                break;
            }
        }
        if (k > 0) return emit(Kind::Text, k);
        uint8_t c = begin()[0];
        switch (c) {
        case '\t': return emit(Kind::Tab, 1);
        case '%':
        case '$':
        case '{':
        case '(': return in_block();
        case 'N':
        case 'n': return n_word();
        default: break;
        }
        if (c == '\r' && avail() >= 2 && begin()[1] == '\n') return line_end(2);
        emit(Kind::Block, 0);
        piece_.first = fold_upper(c);
        piece_.program_start = piece_.first == 'O' || c == ':';
        state_ = State::InBlock;
        colon_word_ = c == ':' && options_.detail == Detail::Words;
        return piece_;
    }
}

// The N word that starts a block: the letter, blanks and tabs, a sign, the digits.
const Piece& ProgramReader::n_word() {
    size_t k = 1;
    auto at = [&](size_t i) -> int { return i < avail() || fill(i + 1) ? begin()[i] : -1; };
    while (at(k) == ' ' || at(k) == '\t') ++k;
    bool negative = false;
    if (at(k) == '+' || at(k) == '-') negative = at(k++) == '-';
    int64_t value = 0;
    bool digits = false;
    for (int c; (c = at(k)) >= 0 && is_digit(uint8_t(c)); ++k) {
        value = add_digit(value, c - '0');
        digits = true;
    }
    int after = at(k);
    emit(Kind::Block, k);
    piece_.numbered = true;
    piece_.has_digits = digits;
    piece_.number = negative ? -value : value;
    piece_.blank_after = after >= 0 && is_blank(uint8_t(after));
    piece_.first = 'N';
    state_ = State::InBlock;
    return piece_;
}

// A word of the block: its letters (or the ':' that opens a block), then its value.
const Piece& ProgramReader::word() {
    auto at = [&](size_t i) -> int { return i < avail() || fill(i + 1) ? begin()[i] : -1; };
    size_t k = 1;
    if (colon_word_) {
        colon_word_ = false;
    } else {
        while (at(k) >= 0 && is_letter(uint8_t(at(k)))) ++k;
    }
    size_t j = k;
    while (at(j) == ' ') ++j;
    size_t end = j;
    if (at(j) == '[') {
        int depth = 0;
        size_t first_letter = 0;
        for (size_t m = j;; ++m) {
            int c = at(m);
            if (c < 0 || BODY_STOPS.has(uint8_t(c)) || c == '\r') {
                // never closed: the value ends where a next word may begin
                end = first_letter ? first_letter : m;
                while (end > j + 1 && begin()[end - 1] == ' ') --end;
                break;
            }
            if (is_letter(uint8_t(c)) && !first_letter) first_letter = m;
            if (c == '[') ++depth;
            if (c == ']' && --depth == 0) {
                end = m + 1;
                break;
            }
        }
    } else {
        while (at(end) >= 0 && !VALUE_ENDS.has(uint8_t(at(end)))) ++end;
    }
    if (end == j) end = k;  // no value: the blanks are not the word's
    emit(Kind::Word, end);
    piece_.letters = uint8_t(std::min<size_t>(k, 255));
    piece_.first = fold_upper(piece_.data[0]);
    return piece_;
}

const Piece& ProgramReader::comment() {
    for (;;) {
        if (avail() == 0 && !fill(1)) return finish();
        if (!opening_)
            if (size_t n = line_end_here()) return line_end(n);
        size_t k = opening_ ? 1 : 0;
        bool closed = false;
        for (;;) {
            const ByteSet& stops = comment_ == Comment::Paren               ? PAREN_STOPS
                                   : comment_ == Comment::Brace && !hidden_ ? BRACE_STOPS
                                                                            : LINE_STOPS;
            k = size_t(find_first(stops, begin() + k, in_.raw_end()) - begin());
            if (k == avail() || begin()[k] == '\n') break;
            if (begin()[k] == '$') {  // in { }: the rest of the line is hidden
                hidden_ = true;
                ++k;
                continue;
            }
            closed = true;  // the '}' or ')'
            ++k;
            break;
        }
        size_t n = closed ? k : before_line_end(k);
        if (n == 0) {
            if (!fill(avail() + 1)) n = k;  // a last lone CR
            if (n == 0) continue;
        }
        Comment which = comment_;
        bool opens = opening_;
        emit(Kind::Comment, n);
        piece_.comment = which;
        piece_.opens = opens;
        opening_ = false;
        if (closed) {
            comment_ = Comment::None;
            state_ = resume_;
        }
        return piece_;
    }
}

bool ProgramReader::rest(const uint8_t*& data, size_t& size) {
    if (!ctrl_z_) return false;
    bool more = in_.raw_after_end(data, size);
    if (!more && in_.failed()) error_ = in_.error();
    cursor_ = in_.raw_begin();
    return more;
}

}  // namespace program
