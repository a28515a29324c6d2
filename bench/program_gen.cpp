// The benchmark program text: a commented head, then blocks N10, N20, ... of G01 moves
// with four-decimal coordinates and feeds, here and there a { } or $ comment and a
// tab, CR LF line ends, and the closing '%'. The same size always gives the same bytes.
#include "bench/program_gen.h"

#include <cstring>
#include <string>

namespace {

// A small fixed generator, so every run and every machine writes the same file.
struct Lcg {
    uint64_t state = 0x2545F4914F6CDD1DULL;
    uint32_t next() {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return uint32_t(state >> 33);
    }
    uint32_t below(uint32_t n) { return next() % n; }
};

}  // namespace

uint64_t program_gen_parse_size(const char* text) {
    char* end = nullptr;
    double v = std::strtod(text, &end);
    if (end == text || v <= 0) return 0;
    switch (*end) {
    case 'k': case 'K': v *= 1024; break;
    case 'm': case 'M': v *= 1024 * 1024; break;
    case 'g': case 'G': v *= 1024.0 * 1024 * 1024; break;
    default: break;
    }
    return uint64_t(v);
}

namespace {

// "-12.3456" from ten-thousandths.
void append_coord(std::string& out, char axis, int32_t tenths) {
    char text[24];
    int32_t a = tenths < 0 ? -tenths : tenths;
    int n = std::snprintf(text, sizeof text, "%c%s%d.%04d", axis, tenths < 0 ? "-" : "", int(a / 10000),
                          int(a % 10000));
    out.append(text, size_t(n));
}

class Program {
public:
    explicit Program(std::FILE* f) : f_(f) {}

    void head() {
        put("{ Part 4711-B  surface finish pass  post 3.2 }\r\n");
        put("$ generated for benchmarking: tool T12 ball 6 mm\r\n");
        put("%\r\n");
        block("G90 G17 G21 $ absolute, XY plane, mm");
        block("T12 M06");
        block("S8000 M03");
        block("G00 X0.0000 Y0.0000 Z5.0000");
    }

    // One surfacing move; now and then a comment, a tab or a feed change.
    void move() {
        // A walk that turns back at the edges of a 400 x 300 mm part.
        x_ += step(x_, 2000000, 3000);
        y_ += step(y_, 1500000, 2000);
        z_ += step(z_, 100000, 200);
        std::string line = "G01 ";
        append_coord(line, 'X', x_);
        line += rng_.below(16) == 0 ? '\t' : ' ';
        append_coord(line, 'Y', y_);
        line += ' ';
        append_coord(line, 'Z', z_);
        uint32_t r = rng_.below(100);
        if (r < 10) {
            char feed[16];
            int n = std::snprintf(feed, sizeof feed, " F%u", 400 + 50 * rng_.below(30));
            line.append(feed, size_t(n));
        }
        if (r >= 95) line += " { step over }";
        else if (r >= 92) line += "\t$ check finish";
        block(line.c_str());
    }

    // A jump to the block a hundred blocks on (in the program's first half, so that it
    // is there) or back.
    void jump(bool forward) {
        uint64_t target = forward ? n_ + 1000 : n_ > 1000 ? n_ - 1000 : 10;
        char text[48];
        std::snprintf(text, sizeof text, forward ? "IF [#1 GT 0] GOTO %llu" : "M99 P%llu",
                      static_cast<unsigned long long>(target));
        block(text);
    }

    void tail() {
        block("G00 Z50.0000");
        block("M05");
        block("M30");
        put("%\r\n");
    }

    uint64_t written() const { return written_; }
    bool ok() const { return !std::ferror(f_); }

private:
    void block(const char* text) {
        char number[24];
        int n = std::snprintf(number, sizeof number, "N%llu ", static_cast<unsigned long long>(n_));
        n_ += 10;
        std::fwrite(number, 1, size_t(n), f_);
        written_ += uint64_t(n);
        put(text);
        put("\r\n");
    }
    void put(const char* text) {
        size_t n = std::strlen(text);
        std::fwrite(text, 1, n, f_);
        written_ += n;
    }

    // A random step of at most `span` / 2, pointing inwards once past `limit`.
    int32_t step(int32_t at, int32_t limit, uint32_t span) {
        int32_t d = int32_t(rng_.below(span + 1)) - int32_t(span / 2);
        if ((at > limit && d > 0) || (at < -limit && d < 0)) d = -d;
        return d;
    }

    std::FILE* f_;
    Lcg rng_;
    uint64_t n_ = 10, written_ = 0;
    int32_t x_ = 0, y_ = 0, z_ = 50000;
};

}  // namespace

bool program_gen_write(std::FILE* f, uint64_t size, uint32_t references) {
    Program program(f);
    program.head();
    // A block is some 44 bytes: a jump every `every` blocks spreads them evenly.
    uint64_t every = references ? size / 44 / references + 1 : 0;
    for (uint64_t k = 1; program.written() + 64 < size; ++k) {
        if (every && k % every == 0)
            program.jump(program.written() < size / 2);
        else
            program.move();
    }
    program.tail();
    return program.ok();
}
