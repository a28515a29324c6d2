// The stripping pass against a plain model of the body table, plus the properties of
// every target: no tab (and no brace or dollar unless a "( )" keeps them); a closed
// body ends in "%\r\n"; and it is never longer than the source with a CR added to
// each line end.
#include <cstddef>
#include <cstdint>
#include <string>

#include "stripper/strip.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/quiet_signals.h"

using namespace veltra;

namespace {

struct Model {
    StripEnd end;
    unsigned percents;
    std::string target;
};

// The body table, one character at a time over the text as read.
Model strip_model(const std::string& raw) {
    const std::string t = dos_text(raw);
    size_t i = t.find('%');
    if (i == std::string::npos) return {StripEnd::EofBeforeClose, 0, ""};
    ++i;
    std::string out = "%";
    // A line comment: the whole rest of its line, through its line end.
    auto drop_line = [&] {
        while (i < t.size())
            if (t[i++] == '\n') break;
    };
    for (;;) {
        if (i == t.size()) return {StripEnd::EofBeforeClose, 1, out};
        char c = t[i++];
        if (c == '%') {
            out += "%\r\n";
            break;
        }
        if (c == '{') {
            for (;;) {
                if (i == t.size()) return {StripEnd::EofInBlock, 1, out};
                char d = t[i++];
                if (d == '}') break;
                if (d == '$') drop_line();
            }
        } else if (c == '$') {
            out += "\r\n";
            drop_line();
        } else if (c == '(') {  // kept, to its ')' or line end, nothing acting inside
            out += c;
            while (i < t.size() && t[i] != '\n') {
                char d = t[i++];
                out += d == '\t' ? ' ' : d;
                if (d == ')') break;
            }
        } else if (c == '\t') {
            out += ' ';
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    unsigned n = 2;
    for (; i < t.size(); ++i) n += t[i] == '%';
    return {StripEnd::Counted, n, out};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static MemFile source, target;
    const std::string raw = fuzz_with_lead_in(data, size);
    source.set(raw);

    StripResult r;
    {
        DosReader in{quiet_signals()};
        DosWriter out{quiet_signals()};
        FUZZ_CHECK(in.open(source.path()));
        FUZZ_CHECK(out.open(target.path()));
        r = strip_program(in, &out, nullptr);
        FUZZ_CHECK(!in.failed());
        FUZZ_CHECK(out.close());
    }
    const std::string got = target.get();
    const Model want = strip_model(raw);

    FUZZ_CHECK(r.end == want.end);
    FUZZ_CHECK(got == want.target);
    if (r.end == StripEnd::Counted) FUZZ_CHECK(r.percent_count == want.percents);

    FUZZ_CHECK(got.find('\t') == std::string::npos);
    if (raw.find('(') == std::string::npos) FUZZ_CHECK(got.find_first_of("{$") == std::string::npos);
    if (r.end == StripEnd::Counted) FUZZ_CHECK(got.size() >= 4 && got.compare(got.size() - 3, 3, "%\r\n") == 0);
    size_t line_ends = 0;
    for (char c : raw) line_ends += c == '\n';
    // A closing '%' grows by two and a '$' at the very end by one, never both.
    FUZZ_CHECK(got.size() <= raw.size() + line_ends + 3);
    return 0;
}
