// The pass works on the reader's raw blocks: runs of plain bytes are copied with one
// write each. The output of a copied run is its raw bytes, except that a bare LF
// becomes CR LF; a CR LF pair and a lone CR stay as they are. A CR LF pair is never
// split between two steps (a CR that ends a block waits for the next one), so an LF
// at the start of the unread bytes is always a bare one. The pass collects its output
// in a block of its own (a line costs a few small copies, not a few calls), and bare
// LFs are found 16 bytes at a time where SSE2 is there.
#include "renumber/renumber_pass.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>

#include "pc/dos/block_sink.h"
#include "pc/process/signals.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kordix {
namespace {

constexpr size_t TSTRING_MAX = 127;  // a rest-of-line read: tstring's 128 less the zero

struct Bytes {
    const uint8_t* begin;
    const uint8_t* end;
};

// Between blocks: a signal waiting is acted on (an interrupt may be held meanwhile).
bool refill(DosReader& in) {
    if (signals_pending()) signals_dispatch();
    return in.refill();
}

// At least `want` unread bytes, unless the text ends first.
void ensure(DosReader& in, size_t want) {
    while (size_t(in.raw_end() - in.raw_begin()) < want && !in.at_ctrl_z() && refill(in)) {
    }
}

// The unread bytes, less a CR at their end while its LF may still come. False at the
// end of the text.
bool next_bytes(DosReader& in, Bytes& bytes) {
    for (;;) {
        const uint8_t* b = in.raw_begin();
        const uint8_t* e = in.raw_end();
        if (b < e) {
            if (e[-1] != '\r' || in.at_ctrl_z()) {
                bytes = {b, e};
                return true;
            }
            if (e - b > 1) {
                bytes = {b, e - 1};
                return true;
            }
        }
        if (!refill(in) && in.raw_begin() == in.raw_end()) return false;
    }
}

void put(DosWriter& out, const uint8_t* b, const uint8_t* e) {
    if (e > b) out.write_raw(reinterpret_cast<const char*>(b), size_t(e - b));
}

using Sink = BlockSink;

void put(Sink& out, const uint8_t* b, const uint8_t* e) {
    if (e > b) out.put(b, size_t(e - b));
}
void put_crlf(DosWriter& out) { out.write_raw("\r\n", 2); }
void put_crlf(Sink& out) { out.put("\r\n", 2); }

// The first LF of [b, e) that no CR comes right before, or e; an LF at b counts as
// bare (b is the start of the unread bytes).
const uint8_t* next_bare_lf(const uint8_t* b, const uint8_t* e) {
    const uint8_t* p = b;
    if (p < e && *p == '\n') return p;
    if (p < e) ++p;
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
    while (e - p >= 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p - 1));
        __m128i bare = _mm_andnot_si128(_mm_cmpeq_epi8(before, cr), _mm_cmpeq_epi8(v, lf));
        if (int mask = _mm_movemask_epi8(bare)) return p + __builtin_ctz(unsigned(mask));
        p += 16;
    }
#endif
    for (; p < e; ++p)
        if (*p == '\n' && p[-1] != '\r') return p;
    return e;
}

// Writes text as read (line ends as LF): every LF becomes CR LF.
void put_lines(Sink& out, const char* text, size_t n) {
    const char* end = text + n;
    while (auto* lf = static_cast<const char*>(std::memchr(text, '\n', size_t(end - text)))) {
        out.put(text, size_t(lf - text));
        put_crlf(out);
        text = lf + 1;
    }
    out.put(text, size_t(end - text));
}

// Writes [b, e) of the unread bytes, b being their start: bare LFs become CR LF.
template <class Out>
void put_text(Out& out, const uint8_t* b, const uint8_t* e) {
    const uint8_t* run = b;
    for (const uint8_t* lf; (lf = next_bare_lf(run, e)) < e; run = lf + 1) {
        put(out, run, lf);
        put_crlf(out);
    }
    put(out, run, e);
}

bool is_blank(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The next raw byte, not taken, or DOSFILE_EOF at the end of the text.
int peek_raw(DosReader& in) {
    if (in.raw_begin() == in.raw_end()) ensure(in, 1);
    return in.raw_begin() < in.raw_end() ? *in.raw_begin() : DOSFILE_EOF;
}

// The old number after an N, as "%4d" reads it: blanks skipped and dropped, a sign,
// digits, at most 4 characters in all. No digit gives 0 (a sign taken is lost). Raw
// bytes serve as well as text characters here: CR and LF are both blanks, so a CR LF
// pair is skipped the same either way, and no CR can stand among sign and digits.
int32_t read_old_number(DosReader& in) {
    int c;
    while (is_blank(c = peek_raw(in))) in.raw_consume(1);
    int taken = 0;
    bool negative = false;
    if (c == '+' || c == '-') {
        negative = c == '-';
        in.raw_consume(1);
        ++taken;
        c = peek_raw(in);
    }
    int32_t value = 0;
    bool digits = false;
    while (taken < 4 && c >= '0' && c <= '9') {
        value = value * 10 + (c - '0');
        digits = true;
        in.raw_consume(1);
        ++taken;
        c = peek_raw(in);
    }
    if (!digits) return 0;
    return negative ? -value : value;
}

// The rest of a line, as fgets reads it into tstring: at most 127 characters,
// through the line end. Written unchanged; returns the count read, 0 at the end.
size_t copy_rest_of_line(DosReader& in, Sink& out) {
    if (size_t(in.raw_end() - in.raw_begin()) < TSTRING_MAX + 1) ensure(in, TSTRING_MAX + 1);
    const uint8_t* b = in.raw_begin();
    size_t avail = size_t(in.raw_end() - b);
    if (avail <= TSTRING_MAX && !in.at_ctrl_z()) {
        // A short read left the block thin: let the reader do the translation.
        char tstring[TSTRING_MAX + 1];
        size_t n = in.get_line(tstring, sizeof tstring);
        put_lines(out, tstring, n);
        return n;
    }
    size_t limit = avail < TSTRING_MAX + 1 ? avail : TSTRING_MAX + 1;
    if (auto* lf = static_cast<const uint8_t*>(std::memchr(b, '\n', limit))) {
        bool pair = lf > b && lf[-1] == '\r';
        size_t raw = size_t(lf - b) + 1;
        if (raw - pair <= TSTRING_MAX) {
            if (pair) {
                put(out, b, lf + 1);
            } else {
                put(out, b, lf);
                put_crlf(out);
            }
            in.raw_consume(raw);
            return raw - pair;
        }
    }
    // No line end among the first 127 characters: they hold no CR LF pair either.
    size_t raw = limit < TSTRING_MAX ? limit : TSTRING_MAX;
    put(out, b, b + raw);
    in.raw_consume(raw);
    return raw;
}

// The first byte of [p, e) that is no blank, or e.
const uint8_t* skip_blanks(const uint8_t* p, const uint8_t* e) {
    while (p < e && is_blank(*p)) ++p;
    return p;
}

// The first LF among the n bytes at p, or null; all n may be read.
const uint8_t* find_lf(const uint8_t* p, size_t n) {
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        if (int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(v, lf))) return p + i + __builtin_ctz(unsigned(mask));
    }
    for (; i < n; ++i)
        if (p[i] == '\n') return p + i;
    return nullptr;
#else
    return static_cast<const uint8_t*>(std::memchr(p, '\n', n));
#endif
}

// "%04d " of a block number, after its letter. Returns the length.
size_t format_block(char* text, char letter, int32_t value) {
    text[0] = letter;
    if (value < 0) return size_t(1 + std::snprintf(text + 1, 24, "%04d ", int(value)));
    uint32_t v = uint32_t(value);
    int n = 4;  // digits: at least four, zero-padded
    for (uint32_t ten = 10000; n < 10 && v >= ten; ten *= 10) ++n;
    for (int i = n; i > 0; --i, v /= 10) text[i] = char('0' + v % 10);
    text[n + 1] = ' ';
    return size_t(n + 2);
}

// 32-bit sums that wrap instead of overflowing.
int32_t add(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }

constexpr std::array<bool, 256> kBodyStops = [] {
    std::array<bool, 256> t{};
    for (unsigned char c : {'\r', '\n', '%', '$', 'N', 'n'}) t[c] = true;
    return t;
}();

class Pass {
public:
    Pass(DosReader& in, DosWriter& out, const PassSettings& s) : in_(in), out_(out), sink_(out), s_(s) {}

    PassResult run() {
        if (!copy_head()) {
            sink_.flush();
            return {PassEnd::NoFirstPercent, cLineVal_};
        }
        minskip_ = int32_t(uint32_t(s_.incrval) * 5u);
        PassEnd end = body();
        sink_.flush();
        if (end == PassEnd::Complete) copy_text(in_, out_);
        return {end, cLineVal_};
    }

private:
    // Up to and including the first '%'. False when the text ends first.
    bool copy_head() {
        Bytes bytes;
        while (next_bytes(in_, bytes)) {
            auto* pct = static_cast<const uint8_t*>(std::memchr(bytes.begin, '%', size_t(bytes.end - bytes.begin)));
            const uint8_t* stop = pct ? pct + 1 : bytes.end;
            put_text(sink_, bytes.begin, stop);
            in_.raw_consume(size_t(stop - bytes.begin));
            if (pct) return true;
        }
        return false;
    }

    enum class Step { More, Ended, Done };

    PassEnd body() {
        Bytes bytes;
        while (next_bytes(in_, bytes)) {
            PassEnd end = PassEnd::Complete;
            Step step = scan(bytes, end);
            if (step == Step::Done) return PassEnd::Complete;
            if (step == Step::Ended) return end;
        }
        return PassEnd::EndInBody;
    }

    // Scans the unread bytes up to the next word that reads on by itself (N, '$') or
    // the closing '%'; plain runs go out in one write.
    Step scan(const Bytes& bytes, PassEnd& end) {
        const uint8_t* p = bytes.begin;
        const uint8_t* run = p;
        while (p < bytes.end) {
            uint8_t c = *p;
            if (!kBodyStops[c]) {
                ++p;
                continue;
            }
            if (c == '\r') {  // a pair stays in the run, a lone CR is plain
                if (p + 1 < bytes.end && p[1] == '\n') {
                    p += 2;
                    if (cLineVal_ != 0) ++cLineVal_;
                } else {
                    ++p;
                }
                continue;
            }
            if (c == '\n') {  // a bare LF
                put(sink_, run, p);
                put_crlf(sink_);
                run = ++p;
                if (cLineVal_ != 0) ++cLineVal_;
                continue;
            }
            // The common case, a word whose whole line is in the block, is done here
            // without leaving the block: the rest of the line joins the run.
            if (c == '$' && bytes.end - p > kFastRoom) {
                p = rest_of_line_in_run(p + 1, run);
                continue;
            }
            if (c != '%' && c != '$' && bytes.end - p > kFastRoom + 4) {
                if (const uint8_t* number = skip_blanks(p + 1, bytes.end); bytes.end - number >= kFastRoom + 4) {
                    put(sink_, run, p);
                    run = n_word_number(char(c), number);
                    p = rest_of_line_in_run(run, run);
                    continue;
                }
            }
            put(sink_, run, p + (c == '%' || c == '$'));
            in_.raw_consume(size_t(p + 1 - bytes.begin));
            if (c == '%') return Step::Done;
            if (c == '$') {
                if (copy_rest_of_line(in_, sink_) == 0) {
                    end = PassEnd::EndAfterDollar;
                    return Step::Ended;
                }
                ++cLineVal_;
                return Step::More;
            }
            if (!n_word(char(c))) {
                end = PassEnd::EndAfterN;
                return Step::Ended;
            }
            return Step::More;
        }
        put(sink_, run, p);
        in_.raw_consume(size_t(p - bytes.begin));
        return Step::More;
    }

    // At least this many bytes after a word let it be done within the block: a rest
    // of line is decided by its first TSTRING_MAX + 1 bytes.
    static constexpr ptrdiff_t kFastRoom = TSTRING_MAX + 1;

    // The rest of a line that starts at b, with at least kFastRoom bytes after b:
    // the same as copy_rest_of_line, but the bytes stay in the run (only a bare LF
    // at its end is written at once, as CR LF). Returns where the body goes on.
    const uint8_t* rest_of_line_in_run(const uint8_t* b, const uint8_t*& run) {
        ++cLineVal_;
        const uint8_t* lf = find_lf(b, TSTRING_MAX + 1);
        if (!lf) return b + TSTRING_MAX;
        bool pair = lf > b && lf[-1] == '\r';
        if (size_t(lf - b) + 1 - pair > TSTRING_MAX) return b + TSTRING_MAX;
        if (!pair) {
            put(sink_, run, lf);
            put_crlf(sink_);
            run = lf + 1;
        }
        return lf + 1;
    }

    // An N word whose old number starts at p (blanks skipped), at least 4 bytes
    // before the block's end: the new number is written; returns the end of the
    // old one, where the rest of the line begins.
    const uint8_t* n_word_number(char letter, const uint8_t* p) {
        int taken = 0;
        bool negative = false;
        if (*p == '+' || *p == '-') {
            negative = *p++ == '-';
            ++taken;
        }
        int32_t value = 0;
        bool digits = false;
        for (; taken < 4 && *p >= '0' && *p <= '9'; ++p, ++taken) {
            value = value * 10 + (*p - '0');
            digits = true;
        }
        new_number(letter, !digits ? 0 : negative ? -value : value);
        return p;
    }

    // The letter is taken. False when the text ends before the rest of its line.
    bool n_word(char letter) {
        new_number(letter, read_old_number(in_));
        if (copy_rest_of_line(in_, sink_) == 0) return false;
        ++cLineVal_;
        return true;
    }

    // The letter and its new number, from the old number read after it.
    void new_number(char letter, int32_t iReadVal) {
        if (s_.fSaveBlock && iReadVal >= skipval_) iBlockVal_ = iReadVal;
        if (cLineVal_ == 0) iBlockVal_ = s_.start_val;
        sink_.commit(format_block(sink_.room(32), letter, iBlockVal_));
        iBlockVal_ = add(iBlockVal_, s_.incrval);
        if (s_.fSaveBlock) skipval_ = add(iBlockVal_, minskip_);
    }

    DosReader& in_;
    DosWriter& out_;
    Sink sink_;  // everything before the tail
    const PassSettings& s_;
    int32_t iBlockVal_ = 0, skipval_ = 0, minskip_ = 0, cLineVal_ = 0;
};

}  // namespace

PassResult renumber_pass(DosReader& fpbackup, DosWriter& fpsource, const PassSettings& settings) {
    return Pass(fpbackup, fpsource, settings).run();
}

void copy_text(DosReader& in, DosWriter& out) {
    Bytes bytes;
    while (next_bytes(in, bytes)) {
        put_text(out, bytes.begin, bytes.end);
        in.raw_consume(size_t(bytes.end - bytes.begin));
    }
}

}  // namespace kordix
