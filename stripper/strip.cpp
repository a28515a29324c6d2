// The stripping pass. The meaning of every body character lives in body_char();
// the block loop around it only skips runs of bytes that body_char() would copy
// unchanged (CR LF pairs included, which it would turn back into CR LF), copying each
// run with one write. The runs are found 16 bytes at a time where SSE2 is there.
#include "stripper/strip.h"

#include <array>
#include <climits>
#include <cstring>
#include <memory>

#include "pc/devices/serial.h"
#include "pc/dos/block_sink.h"
#include "pc/process/signals.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Bytes that body_char() acts on; every other byte is copied as it is. Ctrl-Z never
// reaches the block (the reader cuts it off) but is listed to keep the set honest.
constexpr std::array<bool, 256> strip_action_table() {
    std::array<bool, 256> t{};
    for (unsigned char c : {'%', '{', '$', '\t', '\n', '\r', '\x1a'}) t[c] = true;
    return t;
}
constexpr std::array<bool, 256> ACTION_BYTES = strip_action_table();

// Whether body_char() must see the byte at q of the unread bytes [p, e): a CR LF
// pair goes through as it is; a CR at the end may still get its LF from the next
// block; an LF at p is a bare one (a pair is never split between two steps).
bool strip_is_action(const uint8_t* q, const uint8_t* p, const uint8_t* e) {
    uint8_t c = *q;
    if (!ACTION_BYTES[c]) return false;
    if (c == '\r') return q + 1 == e || q[1] != '\n';
    if (c == '\n') return q == p || q[-1] != '\r';
    return true;
}

// The first byte of [p, e) that body_char() must see, or e.
const uint8_t* strip_next_action(const uint8_t* p, const uint8_t* e) {
    const uint8_t* q = p;
#if defined(__SSE2__)
    if (q < e && strip_is_action(q, p, e)) return q;
    if (q < e) ++q;
    // Each lane's neighbours come from the loads one byte before and after, so
    // the loop needs q - 1 >= p and q + 17 <= e.
    const __m128i pct = _mm_set1_epi8('%'), brace = _mm_set1_epi8('{'), dollar = _mm_set1_epi8('$');
    const __m128i tab = _mm_set1_epi8('\t'), cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
    while (e - q >= 17) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
        __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q - 1));
        __m128i after = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 1));
        __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, pct), _mm_cmpeq_epi8(v, brace)),
                                   _mm_or_si128(_mm_cmpeq_epi8(v, dollar), _mm_cmpeq_epi8(v, tab)));
        __m128i lone_cr = _mm_andnot_si128(_mm_cmpeq_epi8(after, lf), _mm_cmpeq_epi8(v, cr));
        __m128i bare_lf = _mm_andnot_si128(_mm_cmpeq_epi8(before, cr), _mm_cmpeq_epi8(v, lf));
        int mask = _mm_movemask_epi8(_mm_or_si128(hit, _mm_or_si128(lone_cr, bare_lf)));
        if (mask) return q + __builtin_ctz(unsigned(mask));
        q += 16;
    }
#endif
    while (q < e && !strip_is_action(q, p, e)) ++q;
    return q;
}

// Longest read one get_line(buf, 128) can make in raw bytes: 126 lone CRs, a CR LF
// pair, and one byte of look-ahead after a CR.
constexpr size_t LINE_READ_BYTES = 130;

// Where the stripped bytes go: the target file (stored as given: the pass writes
// its own CR before each LF) and, when transmitting, the auxiliary device. Target
// bytes are gathered in the pass's output block; aux bytes are collected only while
// the current input block lasts: send() runs before anything more is read.
class StripOutput {
public:
    StripOutput(DosWriter* target, bool transmit)
        : target_(target),
          stage_(target ? new BlockSink(*target) : nullptr),
          aux_(transmit ? new char[AUX_SIZE] : nullptr) {}

    void emit(const char* bytes, size_t n) {
        if (stage_) stage_->put(bytes, n);
        if (!aux_ || aux_failed_) return;
        if (n > AUX_SIZE - aux_len_) {
            send();
            if (n > AUX_SIZE) {
                aux_failed_ = !serial_write(bytes, n);
                return;
            }
        }
        std::memcpy(aux_.get() + aux_len_, bytes, n);
        aux_len_ += n;
    }

    // Sends what was collected; false when the device failed now or before.
    bool send() {
        if (aux_len_ && !aux_failed_) aux_failed_ = !serial_write(aux_.get(), aux_len_);
        aux_len_ = 0;
        return !aux_failed_;
    }

    // Before the reader may load more input: the collected bytes leave, and a
    // failed target ends the pass.
    bool before_read(const DosReader& src, size_t need) {
        if (size_t(src.raw_end() - src.raw_begin()) >= need) return true;
        if (signals_pending()) signals_dispatch();
        return send() && !target_failed();
    }

    bool aux_failed() const { return aux_failed_; }
    bool target_failed() const { return target_ && target_->failed(); }

    // The end of the output: everything out, the target flushed so that a failed
    // write shows now rather than at the caller's close.
    void finish() {
        send();
        if (!target_) return;
        stage_->flush();
        target_->flush();
    }

private:
    static constexpr size_t AUX_SIZE = 16 * 1024;
    DosWriter* target_;
    std::unique_ptr<BlockSink> stage_;
    std::unique_ptr<char[]> aux_;
    size_t aux_len_ = 0;
    bool aux_failed_ = false;
};

enum class Step { Go, Closed, EofBody, EofBlock, Failed };

// A line comment: the rest of the line, at most 127 characters, is read and dropped.
bool drop_line(DosReader& src, StripOutput& out) {
    char line[128];
    if (!out.before_read(src, LINE_READ_BYTES)) return false;
    src.get_line(line, sizeof line);
    return true;
}

// Inside { }: everything is dropped up to and including the next '}'; a '$' hides
// the rest of its line. Nothing here is written, so raw bytes are skipped as they
// are (CR LF translation can't change which bytes are dropped).
Step block_comment(DosReader& src, StripOutput& out) {
    for (;;) {
        const uint8_t* p = src.raw_begin();
        const uint8_t* e = src.raw_end();
        const uint8_t* q = p;
        while (q < e && *q != '}' && *q != '$') ++q;
        src.raw_consume(size_t(q - p));
        if (q < e) {
            src.raw_consume(1);
            if (*q == '}') return Step::Go;
            if (!drop_line(src, out)) return Step::Failed;
            continue;
        }
        if (!out.before_read(src, 1)) return Step::Failed;
        if (!src.refill()) return Step::EofBlock;
    }
}

// The body table: what one character of the body (c from DosReader::get()) gives.
Step body_char(int c, DosReader& src, StripOutput& out) {
    switch (c) {
    case DOSFILE_EOF: return Step::EofBody;
    case '%': out.emit("%\r\n", 3); return Step::Closed;
    case '{': return block_comment(src, out);
    case '$':
        out.emit("\r\n", 2);
        return drop_line(src, out) ? Step::Go : Step::Failed;
    case '\t': out.emit(" ", 1); return Step::Go;
    case '\n': out.emit("\r\n", 2); return Step::Go;
    default: {
        char b = char(c);
        out.emit(&b, 1);
        return Step::Go;
    }
    }
}

// Reads and drops everything up to and including the first '%'.
bool find_opening(DosReader& src) {
    for (;;) {
        const uint8_t* p = src.raw_begin();
        size_t n = size_t(src.raw_end() - p);
        if (auto* q = static_cast<const uint8_t*>(std::memchr(p, '%', n))) {
            src.raw_consume(size_t(q - p) + 1);
            return true;
        }
        src.raw_consume(n);
        if (signals_pending()) signals_dispatch();
        if (!src.refill()) return false;
    }
}

Step strip_body(DosReader& src, StripOutput& out) {
    for (;;) {
        const uint8_t* p = src.raw_begin();
        const uint8_t* e = src.raw_end();
        const uint8_t* q = strip_next_action(p, e);
        if (q != p) {
            out.emit(reinterpret_cast<const char*>(p), size_t(q - p));
            src.raw_consume(size_t(q - p));
        }
        // get() below may load the next block (also to see past a final CR).
        if (!out.before_read(src, 2)) return Step::Failed;
        Step s = body_char(src.get(), src, out);
        if (s != Step::Go) return s;
    }
}

// After the closing '%': every further '%' counts, comments or not.
uint64_t count_rest(DosReader& src) {
    uint64_t n = 0;
    do {
        const uint8_t* p = src.raw_begin();
        const uint8_t* e = src.raw_end();
        for (; p < e; ++p) n += *p == '%';
        src.raw_consume(size_t(e - src.raw_begin()));
        if (signals_pending()) signals_dispatch();
    } while (src.refill());
    return n;
}

}  // namespace

StripResult strip_program(DosReader& source, DosWriter* target, bool transmit) {
    StripOutput out(target, transmit);
    if (!find_opening(source)) return {StripEnd::EofBeforeClose, 0};
    out.emit("%", 1);

    Step s = strip_body(source, out);
    out.finish();
    if (out.aux_failed()) return {StripEnd::AuxFailed, s == Step::Closed ? 2u : 1u};
    if (out.target_failed()) return {StripEnd::TargetFailed, s == Step::Closed ? 2u : 1u};
    if (s == Step::EofBody) return {StripEnd::EofBeforeClose, 1};
    if (s == Step::EofBlock) return {StripEnd::EofInBlock, 1};

    // Counted wide and saturated: a count that wrapped back to 2 would pass for a
    // clean program.
    uint64_t total = 2 + count_rest(source);
    return {StripEnd::Counted, total > UINT_MAX ? UINT_MAX : unsigned(total)};
}
