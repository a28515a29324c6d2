#include "program/program_reader.h"

#include <algorithm>
#include <array>
#include <bit>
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
constexpr ByteSet SPAN_STOPS_PAST_TABS{'\n', '%', '$', '{', '('};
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
// What may change how the lines after it are read: a { } comment may run on, a '%'
// end the body. A ( ) or '$' comment ends by its line's end.
constexpr ByteSet PLAIN_STOPS{'{', '%'};
constexpr ByteSet BRACE_ON_ITS_LINE{'}', '$', '\n'};
// What whole_line looks at in a line: what opens and closes comments, ends it, ends the body.
constexpr ByteSet WHOLE_LINE_STOPS{'\n', '%', '$', '{', '}', '(', ')'};


bool is_letter(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_blank(uint8_t c) { return c == ' ' || c == '\t'; }


}  // namespace

ProgramReader::ProgramReader(DosReader& in, ReadOptions options, ReadObserver* observer)
    : in_(in),
      options_(options),
      observer_(observer),
      body_stops_(stops_for(options)),
      asked_only_(options.detail == Detail::Words && options.word_letters),
      by_lines_(options.detail == Detail::Words && options.word_lines),
      line_stops_(by_lines_ ? ByteSet(BODY_STOPS).add_all(*options.word_lines) : ByteSet{}),
      line_marks_(by_lines_ ? ByteSet(*options.word_lines).add('\n') : ByteSet{}),
      find_(find_first_way()),
      lines_whole_(options.detail == Detail::Blocks || by_lines_),
      whole_stops_(ByteSet(WHOLE_LINE_STOPS).add_all(by_lines_ ? *options.word_lines : ByteSet{})),
      classify_(classify_way()),
      cursor_(in.raw_begin()) {}

// The bytes the body's text stops at: with words asked by their letters, those letters
// (either case) and '[' (a bracket may be a value of a word not asked for).
ByteSet ProgramReader::stops_for(const ReadOptions& options) {
    if (options.detail == Detail::Spans && options.tabs_in_text) return SPAN_STOPS_PAST_TABS;
    if (options.detail != Detail::Words) return BODY_STOPS;
    if (!options.word_letters) return WORD_STOPS;
    ByteSet s = BODY_STOPS;
    s.add('[');
    for (uint8_t c = 'A'; c <= 'Z'; ++c)
        if (options.word_letters->has(c)) s.add(c).add(fold_lower(c));
    return s;
}

bool ProgramReader::ended_at_ctrl_z() const { return ctrl_z_; }

// At least need unread bytes from the piece's start, reading more of the file when
// they aren't there. False at the text's end, on a read error, or when the block is
// full of unread bytes (a piece longer than a block is cut).
bool ProgramReader::fill(size_t need) {
    while (avail() < need) {
        if (in_.at_ctrl_z()) return false;
        if (observer_) observer_->before_read();
        window_at_ = nullptr;  // the unread bytes move
        if (in_.signals().pending()) in_.signals().dispatch();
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
        if (in_.signals().pending()) in_.signals().dispatch();
    }
    while (fill(avail() + 1)) {
    }
    return std::memchr(begin(), '%', avail()) == nullptr;
}

inline const Piece& ProgramReader::emit(Kind kind, size_t size) {
    piece_ = Piece{};
    piece_.kind = kind;
    piece_.region = region_;
    piece_.data = begin();
    piece_.size = size;
    piece_.line = line_;
    cursor_ = begin() + size;
    if (asked_only_ && size && !plain_line_) track_last(size);
    return piece_;
}

// Words asked by their letters look back: the last byte of the pieces, and the last
// but blanks.
void ProgramReader::track_last(size_t size) {
    last_byte_ = begin()[size - 1];
    for (size_t i = size; i > 0; --i)
        if (begin()[i - 1] != ' ') {
            last_nonblank_ = begin()[i - 1];
            break;
        }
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
    if (!p || p != begin()) {
        emit(Kind::Head, p ? size_t(p - begin()) : avail());
        line_ += uint32_t(count_byte('\n', begin(), begin() + piece_.size));
        return piece_;
    }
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
    ++line_;
    piece_.comment = in;
    hidden_ = false;
    plain_line_ = false;
    last_byte_ = last_nonblank_ = '\n';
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

// A block's text that takes its line end with it (Blocks, or a plain line); the next
// piece starts a block.
const Piece& ProgramReader::text_to_line_end(size_t k) {
    emit(Kind::Text, k + 1);
    piece_.lines = 1;
    ++line_;
    plain_line_ = false;
    last_byte_ = last_nonblank_ = '\n';
    state_ = State::BlockStart;
    return piece_;
}

const Piece& ProgramReader::in_block() {
    for (;;) {
        if (avail() == 0 && !fill(1)) return finish();
        if (colon_word_) return word();
        if (size_t n = line_end_here()) return line_end(n);
        bool spans = options_.detail == Detail::Spans;
        bool blocks = options_.detail == Detail::Blocks || plain_line_;
        Passed passed;  // Spans: the CR LF line ends and tabs passed over
        size_t k = plain_line_    ? size_t(find_(BODY_STOPS, begin(), in_.raw_end()) - begin())
                   : asked_only_ ? past_unasked_words(0)
                   : spans       ? size_t(find_past_cr_lf(body_stops_, begin(), in_.raw_end(), passed) - begin())
                                 : size_t(find_(body_stops_, begin(), in_.raw_end()) - begin());
        if (k > 0) {
            // A block's text takes its line end with it; the next piece starts a block.
            if (blocks && k < avail() && begin()[k] == '\n') return text_to_line_end(k);
            size_t text = before_line_end(k);
            if (text == 0 && fill(avail() + 1)) continue;  // a CR at the block's end: its LF may follow
            emit(Kind::Text, text ? text : k);
            if (spans) {
                piece_.lines = passed.lines;
                piece_.tabs = passed.tabs;
                line_ += passed.lines;
            }
            return piece_;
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
        default: return word();  // the first letter of a word (only words stop at one)
        }
    }
}

const Piece& ProgramReader::block_start() {
    // Most lines start with their N word, well inside the block.
    if (avail() >= LOOKAHEAD && (begin()[0] | 0x20) == 'n') return n_word();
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
        if (by_lines_) plain_line_ = plain(look_line(begin()));
        emit(Kind::Block, 0);
        piece_.first = fold_upper(c);
        piece_.program_start = piece_.first == 'O' || c == ':';
        state_ = State::InBlock;
        colon_word_ = c == ':' && options_.detail == Detail::Words && !plain_line_;
        return piece_;
    }
}

const Piece& ProgramReader::n_word() {
    if (avail() < LOOKAHEAD) fill(LOOKAHEAD);
    NWord n = read_n_word(begin(), avail());
    bool blank_after = n.size < avail() && is_blank(begin()[n.size]);
    if (by_lines_) plain_line_ = plain(look_line(begin() + n.size));
    emit(Kind::Block, n.size);
    piece_.numbered = true;
    piece_.has_digits = n.has_digits;
    piece_.number = n.number;
    piece_.blank_after = blank_after;
    piece_.first = 'N';
    last_byte_ = 0;  // a letter after it starts a word of its own
    state_ = State::InBlock;
    return piece_;
}

// The line from p on, stop by stop as its pieces would read it (a comment looked into
// only for where it ends), up to its LF, a '%' that ends the body or a byte of
// word_lines outside its comments.
ProgramReader::LineLook ProgramReader::look_line(const uint8_t* p) {
    const uint8_t* const e = in_.raw_end();
    const ByteSet* marks = by_lines_ ? options_.word_lines : nullptr;
    LineLook look;
    uint8_t closer = 0;  // inside a comment that ends at this byte (or at the line end)
    for (const uint8_t* stop = line_stop(p, e); stop != e; stop = line_stop(stop + 1, e)) {
        const uint8_t c = *stop;
        if (c == '\n') {
            look.lf = stop;
            look.runs_on = look.runs_on || closer == '}';
            return look;
        }
        if (closer == '$') continue;
        if (closer == '}' && c == '$') {  // it hides the '}': the comment runs on
            look.runs_on = true;
            closer = '$';
            continue;
        }
        if (closer) {
            if (c == closer) closer = 0;
            continue;
        }
        if (marks && marks->has(c)) {
            look.marked = true;
            return look;
        }
        switch (c) {
        case '(': closer = ')'; break;
        case '{': closer = '}'; break;
        case '$': closer = '$'; break;
        case '%': look.ends_body = true; return look;
        default: break;  // a ')' or '}' of no comment
        }
    }
    return look;  // (the line goes on past the read block)
}

namespace {

// Where a value's "[...]" that opens at b[j] ends within n bytes: after its "]" on the
// line, or, never closed, where a next word may begin (its first letter, blanks before
// it left out) or at the stop that ends the line's text.
size_t bracket_end(const uint8_t* b, size_t j, size_t n) {
    int depth = 0;
    size_t first_letter = 0;
    for (size_t m = j;; ++m) {
        if (m == n || BODY_STOPS.has(b[m]) || b[m] == '\r') {
            size_t end = first_letter ? first_letter : m;
            while (end > j + 1 && b[end - 1] == ' ') --end;
            return end;
        }
        if (is_letter(b[m]) && !first_letter) first_letter = m;
        if (b[m] == '[') ++depth;
        if (b[m] == ']' && --depth == 0) return m + 1;
    }
}

// Where the value that follows a word's letters at b[k] ends within n bytes: blanks,
// then a bracket or a run of bytes that end no value; k when there is none.
size_t value_end(FindFirst find, const uint8_t* b, size_t k, size_t n) {
    size_t j = k;
    while (j < n && b[j] == ' ') ++j;
    size_t end = j < n && b[j] == '[' ? bracket_end(b, j, n) : size_t(find(VALUE_ENDS, b + j, b + n) - b);
    return end == j ? k : end;  // no value: the blanks are not the word's
}

}  // namespace

// Where the word at b (its letters, or a ':' when colon) ends within n bytes, and its
// letters' count.
size_t ProgramReader::word_end(const uint8_t* b, size_t n, bool colon, size_t& letters) const {
    size_t k = 1;
    if (!colon)
        while (k < n && is_letter(b[k])) ++k;
    letters = k;
    return value_end(find_, b, k, n);
}

// Words asked for by their letters: the stretch from k that holds none of them, each
// word not asked for taken whole (a bracket of its value too). Stops at an asked word's
// first letter, at a stop of the body, or at the block's end.
size_t ProgramReader::past_unasked_words(size_t k) {
    for (;;) {
        k = size_t(find_(body_stops_, begin() + k, in_.raw_end()) - begin());
        if (k == avail()) return k;
        const uint8_t* b = begin();
        uint8_t c = b[k];
        size_t end;
        if (c == '[') {
            size_t m = k;
            while (m > 0 && b[m - 1] == ' ') --m;
            uint8_t lead = m > 0 ? b[m - 1] : last_nonblank_;
            if (!is_letter(lead)) {  // a bracket of no word: the words in it are words
                ++k;
                continue;
            }
            end = bracket_end(b, k, avail());
        } else if (is_letter(c) && is_letter(k > 0 ? b[k - 1] : last_byte_)) {
            size_t m = k;  // inside a word's letters: the rest of them and the value
            while (m < avail() && is_letter(b[m])) ++m;
            end = value_end(find_, b, m, avail());
        } else {
            return k;
        }
        // A word that reaches the block's end may go on past it: read on first.
        if (end >= avail() && !in_.at_ctrl_z() && fill(avail() + 1)) continue;
        k = end;
    }
}

// A word of the block: its letters (or the ':' that opens a block), then its value.
const Piece& ProgramReader::word() {
    if (avail() < LOOKAHEAD) fill(LOOKAHEAD);
    size_t letters;
    size_t end = word_end(begin(), avail(), colon_word_, letters);
    colon_word_ = false;
    emit(Kind::Word, end);
    piece_.letters = uint8_t(std::min<size_t>(letters, 255));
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
            k = size_t(find_(stops, begin() + k, in_.raw_end()) - begin());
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

bool ProgramReader::plain_lines(const uint8_t*& data, size_t& size) {
    size = 0;
    if (state_ != State::BlockStart || region_ != Region::Body || options_.detail == Detail::Spans) return false;
    in_.raw_consume(size_t(cursor_ - in_.raw_begin()));
    cursor_ = in_.raw_begin();
    for (;;) {
        // The bytes up to plain_until_ were looked at before: a run of lines taken a few
        // at a time is looked through once.
        const uint64_t at = in_.position();
        plain_until_ = std::max(plain_until_, at);
        const uint8_t* stop = find_first(PLAIN_STOPS, begin() + (plain_until_ - at), in_.raw_end());
        // A '{' whose '}' follows on its line (no '$' before it) ends there.
        while (stop != in_.raw_end() && *stop == '{') {
            const uint8_t* close = find_first(BRACE_ON_ITS_LINE, stop + 1, in_.raw_end());
            if (close == in_.raw_end() || *close != '}') break;
            stop = find_first(PLAIN_STOPS, close + 1, in_.raw_end());
        }
        plain_until_ = at + size_t(stop - begin());
        if (std::memchr(begin(), '\n', size_t(stop - begin()))) {
            data = begin();
            size = size_t(stop - begin());
            return true;
        }
        // No whole line before the stop: a line that runs on past the block reads on.
        if (stop != in_.raw_end() || in_.at_ctrl_z()) return false;
        bool more = fill(avail() + 1);
        cursor_ = in_.raw_begin();  // a read moves the unread bytes
        if (!more) return false;
    }
}

void ProgramReader::skip_lines(size_t size) {
    line_ += uint32_t(count_byte('\n', begin(), begin() + size));
    cursor_ = begin() + size;
}

bool ProgramReader::rest(const uint8_t*& data, size_t& size) {
    if (!ctrl_z_) return false;
    bool more = in_.raw_after_end(data, size);
    if (!more && in_.failed()) error_ = in_.error();
    cursor_ = in_.raw_begin();
    return more;
}

}  // namespace program
