#include "stripper/compare.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <cstdlib>
#include <vector>

#include "pc/dos/fold.h"
#include "pc/process/result.h"
#include "program/program_reader.h"

namespace veltra::compare {

namespace {

// A block longer than this is compared in parts of this many words, so memory stays
// bounded whatever a line holds.
constexpr size_t MAX_BLOCK_WORDS = 512;

void without_blanks(const char* text, size_t size, std::string& out) {
    out.resize(size);
    size_t k = 0;
    for (size_t i = 0; i < size; ++i)
        if (text[i] != ' ' && text[i] != '\t') out[k++] = fold_upper(text[i]);
    out.resize(k);
}

// value (blanks gone) as a number: a sign, digits and at most one point, with at
// least one digit; w.value becomes its shortest spelling. False: not a number.
bool number_spelling(const char* value, size_t n, Word& w) {
    size_t i = 0;
    bool negative = false;
    if (i < n && (value[i] == '+' || value[i] == '-')) negative = value[i++] == '-';
    size_t whole_from = i, point_at = std::string::npos;
    for (; i < n; ++i) {
        char c = value[i];
        if (c == '.' && point_at == std::string::npos) point_at = i;
        else if (c < '0' || c > '9') return false;
    }
    size_t whole_end = point_at == std::string::npos ? n : point_at;
    size_t frac_from = point_at == std::string::npos ? n : point_at + 1;
    if (whole_end == whole_from && frac_from == n) return false;
    while (whole_from < whole_end && value[whole_from] == '0') ++whole_from;
    size_t frac_end = n;
    while (frac_end > frac_from && value[frac_end - 1] == '0') --frac_end;
    bool zero = whole_from == whole_end && frac_from == frac_end;
    w.value.clear();
    if (negative && !zero) w.value += '-';
    if (whole_from == whole_end) w.value += '0';
    else w.value.append(value + whole_from, whole_end - whole_from);
    if (point_at != std::string::npos) {
        w.value += '.';
        w.value.append(value + frac_from, frac_end - frac_from);
    }
    w.number = true;
    w.point = point_at != std::string::npos;
    return true;
}

// words[0, count) are the block's; the rest keep their strings' room for the next.
struct Block {
    std::vector<Word> words;
    size_t count = 0;
    uint32_t line = 0;
    bool last = false;  // the program is over: no block
    Word& add() {
        if (count == words.size()) words.emplace_back();
        return words[count++];
    }
    bool empty() const { return count == 0; }
};

// The blocks of one file, one at a time.
class Blocks {
public:
    explicit Blocks(DosReader& in) : reader_(in, {program::Detail::Words, true}) {}

    // False on a read error.
    bool next(Block& block) {
        block.count = 0;
        block.last = false;
        for (;;) {
            const program::Piece& p = reader_.next();
            switch (p.kind) {
            case program::Kind::Word:
                if (p.region == program::Region::Body) add(block, p, p.letters);
                break;
            case program::Kind::Text:
                // Text with more than blanks (a macro's "#1=2"): a word without letters.
                if (p.region == program::Region::Body && !blank(p)) add(block, p, 0);
                break;
            case program::Kind::LineEnd:
                // A { } comment across lines keeps its block together.
                if (p.comment != program::Comment::Brace && !block.empty()) return true;
                break;
            case program::Kind::Close:
            case program::Kind::Tail:
            case program::Kind::End:
                if (block.empty()) {
                    block.last = true;
                    block.line = p.line;
                }
                return true;
            case program::Kind::Failed:
                return false;
            default:
                break;
            }
            if (block.count == MAX_BLOCK_WORDS) return true;
        }
    }
    int error() const { return reader_.error(); }
    program::ProgramReader& reader() { return reader_; }

private:
    static bool blank(const program::Piece& p) {
        for (size_t i = 0; i < p.size; ++i)
            if (p.data[i] != ' ' && p.data[i] != '\t') return false;
        return true;
    }
    static void add(Block& block, const program::Piece& p, size_t letters) {
        if (block.empty()) block.line = p.line;
        word_of(p.text(), p.size, letters, p.line, block.add());
    }
    program::ProgramReader reader_;
};

// Where a whole line's words begin once its block number is passed over (the line
// itself when it has none).
const uint8_t* past_number(const uint8_t* line, const uint8_t* end) {
    return line < end && (*line | 0x20) == 'n' ? line + program::n_word_size(line, size_t(end - line)) : line;
}

// Passes over the lines that are the same bytes in both files, block numbers aside, at
// the speed of memcmp: two lines read from a block's start that agree byte for byte
// after their numbers hold the same words. Stops at the first pair that differs, or
// where the plain lines of either file stop, and leaves that pair to the words.
void pass_same_lines(program::ProgramReader& a, program::ProgramReader& b) {
    const uint8_t *da, *db;
    size_t na, nb;
    if (!a.plain_lines(da, na) || !b.plain_lines(db, nb)) return;
    const uint8_t *p = da, *q = db, *ea = da + na, *eb = db + nb;
    for (;;) {
        const uint8_t *rp = past_number(p, ea), *rq = past_number(q, eb);
        // Words after a number are read within the block, the others from its start.
        if ((rp == p) != (rq == q)) break;
        size_t n = program::same_line(rp, size_t(ea - rp), rq, size_t(eb - rq));
        if (n == 0) break;
        p = rp + n;
        q = rq + n;
    }
    if (p == da) return;
    a.skip_lines(size_t(p - da));
    b.skip_lines(size_t(q - db));
}

bool is(const Word& w, const char* letters, const char* value) {
    return w.letters == letters && w.number && !w.point && w.value == value;
}

// Which words of the block name a block: their values are passed over.
void references(const Block& block, std::vector<bool>& ref) {
    ref.assign(block.count, false);
    bool subprogram_return = false, lathe_cycle = false, p = false, q = false;
    for (size_t i = 0; i < block.count; ++i) {
        const Word& w = block.words[i];
        if (is(w, "M", "99") || is(w, "M", "97") || is(w, "M", "96")) subprogram_return = true;
        if (is(w, "G", "70") || is(w, "G", "71") || is(w, "G", "72") || is(w, "G", "73")) lathe_cycle = true;
        p = p || (w.letters == "P" && w.number && !w.point);
        q = q || (w.letters == "Q" && w.number && !w.point);
    }
    for (size_t i = 0; i < block.count; ++i) {
        const Word& w = block.words[i];
        ref[i] = w.letters == "GOTO" || (w.letters == "P" && (subprogram_return || (lathe_cycle && p && q))) ||
                 (w.letters == "Q" && lathe_cycle && p && q);
    }
}

}  // namespace

void word_of(const char* text, size_t size, size_t letters, uint32_t line, Word& w) {
    w.line = line;
    without_blanks(text, size, w.shown);
    // A letter run holds no blank: the letters open the blank-free spelling, the
    // value is the rest of it.
    w.letters.assign(w.shown, 0, letters);
    const char* value = w.shown.data() + letters;
    size_t n = w.shown.size() - letters;
    w.number = w.point = false;
    if (!number_spelling(value, n, w)) w.value.assign(value, n);
}

bool same_word(const Word& a, const Word& b, const Options& options, bool reference) {
    if (a.letters != b.letters) return false;
    if (reference) return true;
    if (a.number && b.number && a.point == b.point && options.tolerance > 0 && a.value != b.value)
        return std::fabs(std::strtod(a.value.c_str(), nullptr) - std::strtod(b.value.c_str(), nullptr)) <=
               options.tolerance;
    return a.number == b.number && a.value == b.value;
}

namespace {

// Fills up to size bytes; fewer only at the end. The count.
Result<size_t> read_full(int fd, char* buffer, size_t size) {
    size_t got = 0;
    while (got < size) {
        ssize_t n = ::read(fd, buffer + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Errno::last();
        if (n == 0) break;
        got += size_t(n);
    }
    return got;
}

}  // namespace

bool same_bytes(const char* a, const char* b) {
    constexpr size_t BLOCK = 1 << 20;
    int fa = ::open(a, O_RDONLY | O_CLOEXEC), fb = ::open(b, O_RDONLY | O_CLOEXEC);
    bool same = fa >= 0 && fb >= 0;
    std::unique_ptr<char[]> x(new char[BLOCK]), y(new char[BLOCK]);
    while (same) {
        Result<size_t> n = read_full(fa, x.get(), BLOCK), m = read_full(fb, y.get(), BLOCK);
        same = n && m && *n == *m && std::memcmp(x.get(), y.get(), *n) == 0;
        if (!same || *n < BLOCK) break;
    }
    if (fa >= 0) ::close(fa);
    if (fb >= 0) ::close(fb);
    return same;
}

Outcome compare_programs(DosReader& a, DosReader& b, const Options& options,
                         const std::function<void(const Difference&)>& report) {
    Outcome outcome;
    Blocks blocks_a(a), blocks_b(b);
    Block x, y;
    std::vector<bool> ref_a, ref_b;
    for (;;) {
        pass_same_lines(blocks_a.reader(), blocks_b.reader());
        if (!blocks_a.next(x)) {
            outcome.failed = 1;
            outcome.error = blocks_a.error();
            return outcome;
        }
        if (!blocks_b.next(y)) {
            outcome.failed = 2;
            outcome.error = blocks_b.error();
            return outcome;
        }
        if (x.last && y.last) return outcome;
        Difference d;
        if (x.last || y.last) {
            d.line_a = x.last ? x.line : x.words[0].line;
            d.line_b = y.last ? y.line : y.words[0].line;
            d.a = x.last ? "(end of program)" : x.words[0].shown;
            d.b = y.last ? "(end of program)" : y.words[0].shown;
            ++outcome.differences;
            report(d);
            // The longer one's remaining blocks are one difference: nothing to pair.
            return outcome;
        }
        if (options.ignore_references) {
            references(x, ref_a);
            references(y, ref_b);
        }
        size_t n = x.count < y.count ? x.count : y.count;
        size_t i = 0;
        while (i < n && same_word(x.words[i], y.words[i], options,
                                  options.ignore_references && ref_a[i] && ref_b[i]))
            ++i;
        if (i == n && x.count == y.count) continue;
        d.line_a = x.words[i < x.count ? i : x.count - 1].line;
        d.line_b = y.words[i < y.count ? i : y.count - 1].line;
        d.a = i < x.count ? x.words[i].shown : "(end of block)";
        d.b = i < y.count ? y.words[i].shown : "(end of block)";
        ++outcome.differences;
        report(d);
    }
}

}  // namespace veltra::compare
