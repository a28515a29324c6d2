// The pass reads the reader's raw blocks byte by byte, through one cursor: a byte is
// kept (it goes out as it is, with its neighbours in one run), dropped, or has text
// put before it. The body's rules live in Pass::body() and the word routines below
// it; every read of a text (the rewrite, the reads that collect and learn references,
// the checks) runs this one code, so they all see the same blocks and words.
#include "renumber/renumber_pass.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "pc/dos/block_sink.h"
#include "pc/process/signals.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kordix {
namespace {

constexpr int REST_MAX = 127;  // a rest-of-line read: tstring's 128 less the zero
constexpr size_t WORD_TEXT_MAX = 12;  // what a message shows of one word

bool is_digit(int c) { return c >= '0' && c <= '9'; }
bool is_alpha(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_blank(int c) { return c == ' ' || c == '\t'; }
int upper(int c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

// One more digit, saturating at 32 bits.
int32_t add_digit(int32_t value, int digit) { return value > (INT32_MAX - digit) / 10 ? INT32_MAX : value * 10 + digit; }

// 32-bit sums that wrap instead of overflowing.
int32_t add(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }

// value in at least width digits, zero-padded ("%0*d"); text holds 32.
size_t format_number(char* text, int32_t value, int width) {
    if (width > 20) width = 20;
    if (value < 0) return size_t(std::snprintf(text, 32, "%0*d", width, int(value)));
    char digits[12];
    size_t n = size_t(std::to_chars(digits, digits + sizeof digits, uint32_t(value)).ptr - digits);
    size_t len = 0;
    for (size_t i = n; i < size_t(width); ++i) text[len++] = '0';
    std::memcpy(text + len, digits, n);
    len += n;
    return len;
}

// A short text that grows to a bound and then stops.
struct WordText {
    char text[WORD_TEXT_MAX + 1] = "";
    size_t len = 0;
    void add(int c) {
        if (len < WORD_TEXT_MAX) text[len++] = char(c), text[len] = '\0';
    }
    size_t size() const { return len; }
    void cut(size_t n) {
        if (n < len) len = n, text[len] = '\0';
    }
};

// The reading position in the reader's block and the output run that ends there.
class Cursor {
public:
    Cursor(DosReader& in, BlockSink* out) : in_(in), out_(out) { load(); }
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;

    // The byte ahead places ahead (ahead < 64), or DOSFILE_EOF past the text's end.
    int peek(size_t ahead = 0) {
        if (size_t(end_ - pos_) > ahead) return pos_[ahead];
        return peek_slow(ahead);
    }
    void keep() { ++pos_; }  // the byte goes out as it is
    // The byte before the cursor (-1 at the start of the text).
    int prev() const { return pos_ > begin_ ? pos_[-1] : last_; }
    // Where the cursor stands, counted in bytes from the start of the file.
    uint64_t offset() const { return base_ + uint64_t(pos_ - begin_); }
    // Keeps every byte up to the first one that Stops matches, or up to the offset
    // limit, or to the end of the text. True when it kept any.
    template <class Stops>
    bool skip(uint64_t limit = UINT64_MAX) {
        bool moved = false;
        for (;;) {
            const uint8_t* e = end_;
            bool limited = false;
            if (limit != UINT64_MAX) {
                uint64_t room = limit - std::min(limit, offset());
                limited = room <= uint64_t(end_ - pos_);
                if (limited) e = pos_ + room;
            }
            const uint8_t* p = Stops::find(pos_, e);
            moved |= p != pos_;
            pos_ = p;
            if (p < e || limited) return moved;
            if (peek_slow(0) == DOSFILE_EOF) return moved;
        }
    }
    void drop() {
        flush();
        run_ = ++pos_;
    }
    // text goes out before the byte at the cursor.
    void put(const char* text, size_t n) {
        flush();
        if (out_) out_->put(text, n);
    }
    // Everything kept goes out; the reader is told what was read.
    void finish() {
        flush();
        in_.raw_consume(size_t(pos_ - begin_));
        load();
    }

private:
    void flush() {
        if (out_ && pos_ > run_) out_->put(run_, size_t(pos_ - run_));
        run_ = pos_;
    }
    int peek_slow(size_t ahead) {
        if (pos_ > begin_) last_ = pos_[-1];
        finish();
        while (size_t(in_.raw_end() - in_.raw_begin()) <= ahead) {
            if (signals_pending()) signals_dispatch();  // between blocks
            if (!in_.refill()) break;
        }
        load();
        return size_t(end_ - pos_) > ahead ? pos_[ahead] : DOSFILE_EOF;
    }
    // The reader's block, taken as it is until finish() gives back what was read.
    void load() {
        pos_ = run_ = begin_ = in_.raw_begin(), end_ = in_.raw_end();
        base_ = in_.position();
    }

    DosReader& in_;
    BlockSink* out_;
    const uint8_t* pos_;
    const uint8_t* end_;
    const uint8_t* run_;
    const uint8_t* begin_;  // the block's start ...
    uint64_t base_;         // ... and its offset in the file
    int last_ = -1;  // the byte before the block, once read
};

// The bytes that end a run of bytes kept as they are, in each state of the body:
// find(p, e) is the first of them in [p, e), or e. The runs are scanned 16 bytes at
// a time where SSE2 is there; letters are matched in either case.
template <char... BYTES>
struct Chars {};

// Stops<Chars<bytes matched as they are...>, Chars<lower-case letters matched in either case...>>
template <class EXACT, class LETTERS>
struct Stops;
template <char... EXACT, char... LETTERS>
struct Stops<Chars<EXACT...>, Chars<LETTERS...>> {
    static constexpr std::array<bool, 256> table = [] {
        std::array<bool, 256> t{};
        ((t[uint8_t(EXACT)] = true), ...);
        ((t[uint8_t(LETTERS)] = t[uint8_t(LETTERS - 'a' + 'A')] = true), ...);
        return t;
    }();
    static const uint8_t* find(const uint8_t* p, const uint8_t* e) {
#if defined(__SSE2__)
        for (; e - p >= 16; p += 16) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            __m128i hit = _mm_setzero_si128();
            ((hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, _mm_set1_epi8(EXACT)))), ...);
            if constexpr (sizeof...(LETTERS) > 0) {
                __m128i folded = _mm_or_si128(v, _mm_set1_epi8(0x20));
                ((hit = _mm_or_si128(hit, _mm_cmpeq_epi8(folded, _mm_set1_epi8(LETTERS)))), ...);
            }
            if (int mask = _mm_movemask_epi8(hit)) return p + __builtin_ctz(unsigned(mask));
        }
#endif
        while (p < e && !table[*p]) ++p;
        return p;
    }
};

using InBlockStops = Stops<Chars<'\n', '%', '$', '{', '('>, Chars<'g', 'm', 'p', 'q'>>;
using BraceStops = Stops<Chars<'\n', '}', '$'>, Chars<>>;
using ParenStops = Stops<Chars<'\n', ')'>, Chars<>>;

struct LineEndStops {
    static const uint8_t* find(const uint8_t* p, const uint8_t* e) {
        auto* lf = static_cast<const uint8_t*>(std::memchr(p, '\n', size_t(e - p)));
        return lf ? lf : e;
    }
};

// A P or Q of the block being read that may turn out to be a reference.
struct Candidate {
    bool seen = false;
    bool whole = false;  // a plain whole number
    uint8_t digits = 0;
    uint64_t ordinal = 0;
    uint32_t line = 0;
    int32_t value = 0;
    WordText text;
};

class Pass {
public:
    Pass(DosReader& in, BlockSink* out, const PassSettings& s, References* refs, bool follow,
         PassObserver* observer)
        : in_(in),
          out_(out),
          cur_(in, out),
          s_(s),
          refs_(refs),
          collecting_(refs && !refs->sealed()),
          follow_(refs && refs->sealed() && follow),
          observer_(observer) {}

    PassResult run() {
        if (!head()) {
            cur_.finish();
            return {PassEnd::NoFirstPercent, lines_, line_};
        }
        minskip_ = int32_t(uint32_t(s_.increment) * 5u);
        block_start_ = true;
        PassEnd end = body();
        end_block();
        cur_.finish();
        if (end == PassEnd::Complete && out_) tail();
        return {end, lines_, line_};
    }

private:
    enum class Comment { None, Brace, Paren };

    // Up to and including the first '%', nothing else looked at. False when the text
    // ends first.
    bool head() {
        for (;;) {
            int c = cur_.peek();
            if (c == DOSFILE_EOF) return false;
            cur_.keep();
            if (c == '\n') ++line_;
            if (c == '%') return true;
        }
    }

    void tail() {
        do {
            out_->put(in_.raw_begin(), size_t(in_.raw_end() - in_.raw_begin()));
            in_.raw_consume(size_t(in_.raw_end() - in_.raw_begin()));
            if (signals_pending()) signals_dispatch();
        } while (in_.refill());
    }

    PassEnd body() {
        for (;;) {
            skip_plain();
            settle_rest();
            int c = cur_.peek();
            if (c == DOSFILE_EOF) return PassEnd::EndInBody;
            if (opaque_) {  // the rest of a '$' line
                keep();
                continue;
            }
            if (comment_ != Comment::None) {
                in_comment(c);
                continue;
            }
            switch (c) {
            case '%':
                if (rest_) break;  // copied with the rest of an N line
                keep();
                return PassEnd::Complete;
            case '$':
                if (rest_) break;
                keep();
                if (cur_.peek() == DOSFILE_EOF) return PassEnd::EndAfterDollar;
                start_rest(true);
                continue;
            case '{':
            case '(':
                comment_ = c == '{' ? Comment::Brace : Comment::Paren;
                prev_alpha_ = false;
                keep();
                continue;
            case ' ':
            case '\t':
                prev_alpha_ = false;
                keep();
                continue;
            case '/':  // block delete: '/' or '/1' .. '/9' before the first word
                prev_alpha_ = false;
                keep();
                if (block_start_ && cur_.peek() >= '1' && cur_.peek() <= '9') keep();
                continue;
            case 'N':
            case 'n':
                if (!block_start_) break;
                if (!n_word()) return PassEnd::EndAfterN;
                continue;
            default:
                break;
            }
            if (is_alpha(c)) {
                word(c);
                continue;
            }
            block_start_ = prev_alpha_ = false;
            keep();  // a line end makes the next byte a block start again
        }
    }

    // Runs of bytes that change nothing go out at once: inside a block, a comment or a
    // '$' line, all but the bytes that the loop acts on.
    void skip_plain() {
        if (comment_ == Comment::Brace) {
            brace_hidden_ ? cur_.skip<LineEndStops>() : cur_.skip<BraceStops>();
        } else if (comment_ == Comment::Paren) {
            cur_.skip<ParenStops>();
        } else if (opaque_) {
            cur_.skip<LineEndStops>(rest_end_);
        } else if (!block_start_) {
            if (cur_.skip<InBlockStops>()) prev_alpha_ = is_alpha(cur_.prev());
        }
    }

    // A rest-of-line read is over once the cursor stands past its 127 characters (a
    // line end there is left to new_line(), which knows whether it was read with it).
    void settle_rest() {
        if (!rest_ || cur_.offset() < rest_end_ || cur_.peek() == '\n') return;
        cut_rest();
    }
    void cut_rest() {
        rest_ = opaque_ = false;
        if (observer_) observer_->cut_line(line_);
    }

    // Nothing inside a comment counts but the byte that ends it; line ends are
    // counted as anywhere.
    void in_comment(int c) {
        if (comment_ == Comment::Brace) {
            if (c == '$')
                brace_hidden_ = true;  // hides a '}' on the rest of its line
            else if (c == '}' && !brace_hidden_)
                comment_ = Comment::None;
        } else if (c == ')') {
            comment_ = Comment::None;
        }
        keep();
    }

    // The byte at the cursor is kept or dropped; lines and the rest of a line are
    // counted. A CR LF pair is one character, as a text-mode read sees it.
    void advance(bool kept) {
        int c = cur_.peek();
        if (c != '\n') {
            kept ? cur_.keep() : cur_.drop();
            return;
        }
        // The line end is read with the rest of its line when it stands among its 127
        // characters (the CR of a CR LF pair is no character of a text-mode read).
        uint64_t at = cur_.offset();
        bool in_rest = rest_ && (at < rest_end_ || (at == rest_end_ && cur_.prev() == '\r'));
        kept ? cur_.keep() : cur_.drop();
        if (rest_ && !in_rest) cut_rest();
        new_line();
    }
    void keep() { advance(true); }

    void new_line() {
        if (rest_)
            rest_ = false;  // the read of the rest of the line took its end
        else if (lines_ != 0)
            ++lines_;
        opaque_ = false;
        end_block();
        ++line_;
        block_start_ = true;
        prev_alpha_ = brace_hidden_ = false;
        if (comment_ == Comment::Paren) comment_ = Comment::None;
    }

    // The rest of an N or '$' line is read as one line.
    void start_rest(bool opaque) {
        ++lines_;
        rest_ = true;
        rest_end_ = cur_.offset() + REST_MAX;
        opaque_ = opaque;
        block_start_ = prev_alpha_ = false;
    }

    // The block number at the cursor: the letter stays, blanks and tabs after it are
    // dropped, the old number (sign and digits) is replaced. False when the text
    // ends before the rest of its line.
    bool n_word() {
        cur_.keep();
        int c;
        while (is_blank(c = cur_.peek())) cur_.drop();
        bool negative = false;
        if (c == '+' || c == '-') {
            negative = c == '-';
            cur_.drop();
            c = cur_.peek();
        }
        int32_t value = 0;
        bool digits = false;
        for (; is_digit(c); c = cur_.peek()) {
            value = add_digit(value, c - '0');
            digits = true;
            cur_.drop();
        }
        int32_t old_number = !digits ? 0 : negative ? -value : value;
        int32_t number = new_number(old_number);
        if (observer_) observer_->block_number(line_, old_number);
        if (refs_ && refs_->sealed() && !follow_) refs_->learn(old_number, number);
        if (out_) {
            char text[34];
            size_t n = format_number(text, number, 4);
            if (!is_blank(c)) text[n++] = ' ';  // one blank between the number and the rest
            cur_.put(text, n);
        }
        if (c == DOSFILE_EOF) return false;
        start_rest(false);
        return true;
    }

    int32_t new_number(int32_t old_number) {
        if (s_.keep_blocking && old_number >= skipval_) block_ = old_number;
        if (lines_ == 0) block_ = s_.start_value;
        int32_t number = block_;
        block_ = add(block_, s_.increment);
        if (s_.keep_blocking) skipval_ = add(block_, minskip_);
        return number;
    }

    // A letter that is no block number: GOTO, or the first letter of a word.
    void word(int c) {
        bool word_start = !prev_alpha_;
        block_start_ = false;
        if (word_start && upper(c) == 'G' && upper(cur_.peek(1)) == 'O' && upper(cur_.peek(2)) == 'T' &&
            upper(cur_.peek(3)) == 'O') {
            goto_word();
            return;
        }
        keep();
        prev_alpha_ = true;
        if (!word_start) return;
        switch (upper(c)) {
        case 'G':
        case 'M':
            code_word(c);
            break;
        case 'P':
            number_word(c, p_);
            break;
        case 'Q':
            number_word(c, q_);
            break;
        default:
            break;
        }
    }

    // A G or M word, its letter taken: G70 to G73 and M96, M97, M99 make the block's
    // P (and Q) references.
    void code_word(int letter) {
        WordText text;
        text.add(letter);
        int32_t value = 0;
        bool digits = false;
        for (int c; is_digit(c = cur_.peek());) {
            value = add_digit(value, c - '0');
            text.add(c);
            digits = true;
            cur_.keep();  // a digit: no line end to count
        }
        if (!digits) return;
        prev_alpha_ = false;
        if (upper(letter) == 'G' && value >= 70 && value <= 73) {
            g_cycle_ = true;
            g_text_ = text;
        } else if (upper(letter) == 'M' && (value == 96 || value == 97 || value == 99)) {
            m_call_ = true;
            m_return_ = value == 99;
            m_text_ = text;
        }
    }

    // A P or Q word, its letter taken.
    void number_word(int letter, Candidate& candidate) {
        int c = cur_.peek();
        if (!is_digit(c) && c != '#' && c != '[') return;
        Candidate found;
        found.seen = true;
        found.line = line_;
        found.text.add(letter);
        target(found);
        if (!candidate.seen) candidate = found;
    }

    // GOTO and the target after it.
    void goto_word() {
        WordText text;
        for (int i = 0; i < 4; ++i) {
            text.add(cur_.peek());
            keep();
        }
        prev_alpha_ = true;
        int c;
        while (is_blank(c = cur_.peek())) keep();
        prev_alpha_ = false;
        if (!is_digit(c) && c != '#' && c != '[') return;
        Candidate found;
        found.line = line_;
        target(found);
        if (collecting_) add_reference(found, text, RefKind::Jump);
    }

    // The number a reference word names, at the cursor: a plain number, rewritten when
    // it is a reference to follow, or a target that is no number (only its text).
    void target(Candidate& found) {
        found.ordinal = ++ordinal_;
        int c = cur_.peek();
        if (!is_digit(c)) {
            if (collecting_) {  // "#1" or "[#2+10]", as far as a message shows it
                bool bracket = c == '[', closed = false;
                found.text.add(c);
                size_t first_letter = 0;  // in the bracket, where a next word may begin
                for (size_t i = 1; i < WORD_TEXT_MAX; ++i) {
                    c = cur_.peek(i);
                    if (c == DOSFILE_EOF || c == '\n' || c == '\r') break;
                    if (!bracket && !is_alpha(c) && !is_digit(c)) break;
                    if (bracket && is_alpha(c) && !first_letter) first_letter = found.text.size();
                    found.text.add(c);
                    if (c == ']') {
                        closed = true;
                        break;
                    }
                }
                // A bracket never closed shows up to the words after it, which the
                // rewrite may change.
                if (bracket && !closed && first_letter) {
                    while (first_letter > 1 && is_blank(found.text.text[first_letter - 1])) --first_letter;
                    found.text.cut(first_letter);
                }
            }
            return;
        }
        const Reference* reference = follow_ ? refs_->at(found.ordinal) : nullptr;
        RefState state = reference ? refs_->state(*reference) : RefState::NotNumber;
        // A block number below 0 (only settings outside the program's range give one)
        // is never written into a word.
        bool rewrite = (state == RefState::Kept || state == RefState::Moved) && refs_->new_number(*reference) >= 0 &&
                       (reference->kind != RefKind::Lathe || s_.follow_lathe);
        int32_t value = 0;
        int digits = 0;
        for (; is_digit(c = cur_.peek()); ++digits) {
            value = add_digit(value, c - '0');
            found.text.add(c);
            rewrite ? cur_.drop() : cur_.keep();  // a digit: no line end to count
        }
        found.value = value;
        found.digits = uint8_t(digits > 255 ? 255 : digits);
        found.whole = c != '.';
        if (rewrite) {
            char text[34];
            cur_.put(text, format_number(text, refs_->new_number(*reference), digits));
        }
    }

    void add_reference(const Candidate& found, const WordText& word, RefKind kind) {
        Reference r{};
        r.kind = kind;
        r.ordinal = found.ordinal;
        r.line = found.line;
        r.target = found.value;
        r.numeric = found.digits > 0 && found.whole;
        r.digits = found.digits;
        std::snprintf(r.text, sizeof r.text, "%s %s", word.text, found.text.text);
        refs_->add(r);
    }

    // The block ends at its line end: its P and Q are references or nothing.
    void end_block() {
        if (collecting_) {
            if (m_call_ && p_.seen) add_reference(p_, m_text_, m_return_ ? RefKind::Return : RefKind::Jump);
            if (s_.lathe && g_cycle_ && p_.seen && q_.seen && p_.digits && p_.whole && q_.digits && q_.whole) {
                if (!m_call_) add_reference(p_, g_text_, RefKind::Lathe);
                add_reference(q_, g_text_, RefKind::Lathe);
            }
        }
        g_cycle_ = m_call_ = false;
        p_.seen = q_.seen = false;
    }

    DosReader& in_;
    BlockSink* out_;
    Cursor cur_;
    const PassSettings& s_;
    References* refs_;
    const bool collecting_, follow_;
    PassObserver* observer_;

    int32_t block_ = 0, skipval_ = 0, minskip_ = 0, lines_ = 0;
    uint32_t line_ = 1;   // the file's line at the cursor
    bool rest_ = false;   // a rest-of-line read is going on
    uint64_t rest_end_ = 0;  // ... and would end at this offset without its line end
    bool opaque_ = false; // that rest is a '$' comment's
    bool block_start_ = false, prev_alpha_ = false;
    Comment comment_ = Comment::None;
    bool brace_hidden_ = false;
    uint64_t ordinal_ = 0;  // number-taking words so far
    bool g_cycle_ = false, m_call_ = false, m_return_ = false;
    WordText g_text_, m_text_;
    Candidate p_, q_;
};

}  // namespace

PassResult renumber_pass(DosReader& backup, DosWriter& source, const PassSettings& settings, References* refs,
                         bool follow) {
    BlockSink sink(source);
    return Pass(backup, &sink, settings, refs, follow, nullptr).run();
}

PassResult read_pass(DosReader& in, const PassSettings& settings, References* refs, PassObserver* observer) {
    return Pass(in, nullptr, settings, refs, false, observer).run();
}

bool backup_pass(DosReader& in, DosWriter& copy, const PassSettings& settings, References* refs) {
    in.copy_to(&copy);
    if (refs) {
        read_pass(in, settings, refs);
        refs->seal();
    }
    do {
        in.raw_consume(size_t(in.raw_end() - in.raw_begin()));
        if (signals_pending()) signals_dispatch();
    } while (in.refill());
    bool ok = in.copy_rest() && !in.failed();
    in.copy_to(nullptr);
    return ok;
}

}  // namespace kordix
