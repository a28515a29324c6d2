// The pass works on the reader's raw blocks: runs of plain bytes are copied with one
// write each. The output of a copied run is its raw bytes, except that a bare LF
// becomes CR LF; a CR LF pair and a lone CR stay as they are. A CR LF pair is never
// split between two steps (a CR that ends a block waits for the next one), so an LF
// at the start of the unread bytes is always a bare one.
#include "renumber/renumber_pass.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "pc/signals.h"

namespace kordix {
namespace {

constexpr size_t LINE_MAX = 127;  // a rest-of-line read: tstring's 128 less the zero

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

// Writes [b, e) of the unread bytes, b being their start: bare LFs become CR LF.
void put_text(DosWriter& out, const uint8_t* b, const uint8_t* e) {
    const uint8_t* run = b;
    for (const uint8_t* p = b; p < e;) {
        auto* lf = static_cast<const uint8_t*>(std::memchr(p, '\n', size_t(e - p)));
        if (!lf) break;
        if (lf == b || lf[-1] != '\r') {
            put(out, run, lf);
            out.write_raw("\r\n", 2);
            run = lf + 1;
        }
        p = lf + 1;
    }
    put(out, run, e);
}

// The next character as the text reads (CR LF gives LF), not taken; `width` is its
// count of raw bytes.
int peek(DosReader& in, size_t& width) {
    ensure(in, 2);
    const uint8_t* b = in.raw_begin();
    size_t avail = size_t(in.raw_end() - b);
    if (avail == 0) return DOSFILE_EOF;
    width = (b[0] == '\r' && avail > 1 && b[1] == '\n') ? 2 : 1;
    return width == 2 ? '\n' : b[0];
}

bool is_blank(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The old number after an N, as "%4d" reads it: blanks skipped and dropped, a sign,
// digits, at most 4 characters in all. No digit gives 0 (a sign taken is lost).
int32_t read_old_number(DosReader& in) {
    size_t width = 1;
    int c;
    while (is_blank(c = peek(in, width))) in.raw_consume(width);
    int taken = 0;
    bool negative = false;
    if (c == '+' || c == '-') {
        negative = c == '-';
        in.raw_consume(width);
        ++taken;
        c = peek(in, width);
    }
    int32_t value = 0;
    bool digits = false;
    while (taken < 4 && c >= '0' && c <= '9') {
        value = value * 10 + (c - '0');
        digits = true;
        in.raw_consume(width);
        ++taken;
        c = peek(in, width);
    }
    if (!digits) return 0;
    return negative ? -value : value;
}

// The rest of a line, as fgets reads it into tstring: at most 127 characters,
// through the line end. Written unchanged; returns the count read, 0 at the end.
size_t copy_rest_of_line(DosReader& in, DosWriter& out) {
    ensure(in, LINE_MAX + 1);
    const uint8_t* b = in.raw_begin();
    size_t avail = size_t(in.raw_end() - b);
    if (avail <= LINE_MAX && !in.at_ctrl_z()) {
        // A short read left the block thin: let the reader do the translation.
        char tstring[LINE_MAX + 1];
        size_t n = in.get_line(tstring, sizeof tstring);
        out.write(tstring, n);
        return n;
    }
    size_t limit = avail < LINE_MAX + 1 ? avail : LINE_MAX + 1;
    if (auto* lf = static_cast<const uint8_t*>(std::memchr(b, '\n', limit))) {
        bool pair = lf > b && lf[-1] == '\r';
        size_t raw = size_t(lf - b) + 1;
        if (raw - pair <= LINE_MAX) {
            if (pair) {
                put(out, b, lf + 1);
            } else {
                put(out, b, lf);
                out.write_raw("\r\n", 2);
            }
            in.raw_consume(raw);
            return raw - pair;
        }
    }
    // No line end among the first 127 characters: they hold no CR LF pair either.
    size_t raw = limit < LINE_MAX ? limit : LINE_MAX;
    put(out, b, b + raw);
    in.raw_consume(raw);
    return raw;
}

// "%04d " of a block number, after its letter. Returns the length.
size_t format_block(char* text, char letter, int32_t value) {
    text[0] = letter;
    if (value < 0) return size_t(1 + std::snprintf(text + 1, 24, "%04d ", int(value)));
    char digits[12];
    int n = 0;
    uint32_t v = uint32_t(value);
    do digits[n++] = char('0' + v % 10);
    while ((v /= 10) != 0);
    size_t len = 1;
    for (int pad = n; pad < 4; ++pad) text[len++] = '0';
    while (n > 0) text[len++] = digits[--n];
    text[len++] = ' ';
    return len;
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
    Pass(DosReader& in, DosWriter& out, const PassSettings& s) : in_(in), out_(out), s_(s) {}

    PassResult run() {
        if (!copy_head()) return {PassEnd::NoFirstPercent, cLineVal_};
        minskip_ = int32_t(uint32_t(s_.incrval) * 5u);
        PassEnd end = body();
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
            put_text(out_, bytes.begin, stop);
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
                put(out_, run, p);
                out_.write_raw("\r\n", 2);
                run = ++p;
                if (cLineVal_ != 0) ++cLineVal_;
                continue;
            }
            put(out_, run, p + (c == '%' || c == '$'));
            in_.raw_consume(size_t(p + 1 - bytes.begin));
            if (c == '%') return Step::Done;
            if (c == '$') {
                if (copy_rest_of_line(in_, out_) == 0) {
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
        put(out_, run, p);
        in_.raw_consume(size_t(p - bytes.begin));
        return Step::More;
    }

    // The letter is taken. False when the text ends before the rest of its line.
    bool n_word(char letter) {
        int32_t iReadVal = read_old_number(in_);
        if (s_.fSaveBlock && iReadVal >= skipval_) iBlockVal_ = iReadVal;
        if (cLineVal_ == 0) iBlockVal_ = s_.start_val;
        char text[32];
        out_.write_raw(text, format_block(text, letter, iBlockVal_));
        iBlockVal_ = add(iBlockVal_, s_.incrval);
        if (s_.fSaveBlock) skipval_ = add(iBlockVal_, minskip_);
        if (copy_rest_of_line(in_, out_) == 0) return false;
        ++cLineVal_;
        return true;
    }

    DosReader& in_;
    DosWriter& out_;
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
