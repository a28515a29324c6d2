// The renumbering pass over real files: numbering, line counts, where the text ends,
// and what the rewritten source then holds.
#include <gtest/gtest.h>

#include <ostream>

#include <cstdio>
#include <string>

#include "renumber/renumber_pass.h"
#include "tests/support/temp_files.h"

namespace {

using kordix::PassEnd;
using kordix::PassSettings;

// Every line end as the pass writes it.
std::string crlf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

struct Outcome {
    PassEnd end;
    int lines;
    std::string output;
};

Outcome run_pass(const std::string& input, const PassSettings& settings) {
    TempDir dir;
    write_file(dir.file("backup"), input);
    DosReader in;
    DosWriter out;
    EXPECT_TRUE(in.open(dir.file("backup").c_str()));
    EXPECT_TRUE(out.open(dir.file("source").c_str()));
    kordix::PassResult result = kordix::renumber_pass(in, out, settings);
    in.close();
    EXPECT_TRUE(out.close());
    return {result.end, int(result.cLineVal), read_file(dir.file("source"))};
}

struct PassCase {
    const char* what;
    std::string input;
    PassSettings settings;
    PassEnd end;
    int lines;
    std::string output;  // exact bytes written
};

void PrintTo(const PassCase& c, std::ostream* os) { *os << c.what; }

const PassSettings kDefault{10, 10, true};
const PassSettings kNoBlocking{10, 10, false};
const std::string kLong(126, 'A');  // with the blank after N5: a 127-character rest

class RenumberPass : public ::testing::TestWithParam<PassCase> {};

TEST_P(RenumberPass, RewritesTheText) {
    const PassCase& c = GetParam();
    Outcome got = run_pass(c.input, c.settings);
    EXPECT_EQ(got.output, c.output) << c.what;
    EXPECT_EQ(got.end, c.end) << c.what;
    if (c.end == PassEnd::Complete) {
        EXPECT_EQ(got.lines, c.lines) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, RenumberPass,
    ::testing::Values(
        PassCase{"worked example", "%\nN5 G90\nN10 X1\nN500 G00\nN505 Y2\n%\n", kDefault, PassEnd::Complete, 4,
                 crlf("%\nN0010  G90\nN0020  X1\nN0500  G00\nN0510  Y2\n%\n")},
        PassCase{"blocking off", "%\nN5 G90\nN10 X1\nN500 G00\nN505 Y2\n%\n", kNoBlocking, PassEnd::Complete, 4,
                 crlf("%\nN0010  G90\nN0020  X1\nN0030  G00\nN0040  Y2\n%\n")},
        PassCase{"start and increment", "%\nN1\nN2\n%\n", PassSettings{2000, 50, true}, PassEnd::Complete, 2,
                 crlf("%\nN2000 \nN2050 \n%\n")},
        PassCase{"no blank after the number", "%\nN5G90\n%\n", kDefault, PassEnd::Complete, 1,
                 crlf("%\nN0010 G90\n%\n")},
        PassCase{"head, uncounted body lines, tail", "HEAD N1\n%\nX\nN5 A\nB\n%\nN7 tail\n", kDefault,
                 PassEnd::Complete, 2, crlf("HEAD N1\n%\nX\nN0010  A\nB\n%\nN7 tail\n")},
        PassCase{"$ line first, blocking on", "%\n$ c\nN5 X\n%\n", kDefault, PassEnd::Complete, 2,
                 crlf("%\n$ c\nN0005  X\n%\n")},
        PassCase{"$ line first, blocking off", "%\n$ c\nN5 X\nN6 Y\n%\n", kNoBlocking, PassEnd::Complete, 3,
                 crlf("%\n$ c\nN0000  X\nN0010  Y\n%\n")},
        PassCase{"N without a number", "%\nN G01\n%\n", kDefault, PassEnd::Complete, 1, crlf("%\nN0010 G01\n%\n")},
        PassCase{"N at a line end takes the next line", "%\nX1 N\n\nG01\n%\n", kDefault, PassEnd::Complete, 1,
                 crlf("%\nX1 N0010 G01\n%\n")},
        PassCase{"N before the closing %: it is swallowed", "%\nX N\n%\nrest\n", kDefault, PassEnd::EndInBody, 0,
                 crlf("%\nX N0010 %\nrest\n")},
        PassCase{"five-digit old number", "%\nN12345 X1\n%\n", kDefault, PassEnd::Complete, 1,
                 crlf("%\nN0010 5 X1\n%\n")},
        PassCase{"signed old numbers", "%\n$\nN+20 X\n%\n", kDefault, PassEnd::Complete, 2,
                 crlf("%\n$\nN0020  X\n%\n")},
        PassCase{"negative is never taken over", "%\n$\nN-20 X\n%\n", kDefault, PassEnd::Complete, 2,
                 crlf("%\n$\nN0000  X\n%\n")},
        PassCase{"sign without digits is dropped", "%\nN- X\n%\n", kDefault, PassEnd::Complete, 1,
                 crlf("%\nN0010  X\n%\n")},
        PassCase{"a sign counts among the 4", "%\n$\nN+1234 X\n%\n", kDefault, PassEnd::Complete, 2,
                 crlf("%\n$\nN0123 4 X\n%\n")},
        PassCase{"lower-case n", "%\nn5 X\n%\n", kDefault, PassEnd::Complete, 1, crlf("%\nn0010  X\n%\n")},
        PassCase{"N inside a word", "%\nN5 X\n(TOOL CHANGE)\n%\n", kDefault, PassEnd::Complete, 2,
                 crlf("%\nN0010  X\n(TOOL CHAN0020 GE)\n%\n")},
        PassCase{"% in a comment and after an N", "%\n$ 50%\nN5 X 5%\nY\n%\nT\n", kDefault, PassEnd::Complete, 3,
                 crlf("%\n$ 50%\nN0005  X 5%\nY\n%\nT\n")},
        PassCase{"% of a head comment opens the body", "$ 50%\nN1\n%\n", kDefault, PassEnd::Complete, 1,
                 crlf("$ 50%\nN0010 \n%\n")},
        PassCase{"long rest: cut at 127, the rest renumbered", "%\nN5 " + kLong + "BN7 X\n%\n", kDefault,
                 PassEnd::Complete, 2, crlf("%\nN0010  " + kLong + "BN0020  X\n%\n")},
        PassCase{"long rest: its line end counted again", "%\r\nN5 " + kLong + "B\r\nX\r\n%\r\n", kDefault,
                 PassEnd::Complete, 3, "%\r\nN0010  " + kLong + "B\r\nX\r\n%\r\n"},
        PassCase{"rest of 127 with its CR LF is one read", "%\r\nN5" + kLong + "\r\nX\r\n%\r\n", kDefault,
                 PassEnd::Complete, 2, "%\r\nN0010 " + kLong + "\r\nX\r\n%\r\n"},
        PassCase{"CR LF and lone CR survive", "%\r\nN5 a\rb\r\n\r\n%\r\n", kDefault, PassEnd::Complete, 2,
                 "%\r\nN0010  a\rb\r\n\r\n%\r\n"},
        PassCase{"N's number across a CR LF", "%\r\nX N\r\n\r\n7 Y\r\n%\r\n", kDefault, PassEnd::Complete, 1,
                 "%\r\nX N0010  Y\r\n%\r\n"},
        PassCase{"Ctrl-Z ends the text in the body", "%\nN5\n\x1a%\n", kDefault, PassEnd::EndInBody, 0,
                 crlf("%\nN0010 \n")},
        PassCase{"Ctrl-Z before the first %", "abc\n\x1a%\nN5\n%\n", kDefault, PassEnd::NoFirstPercent, 0,
                 crlf("abc\n")},
        PassCase{"8: no % at all, text kept", "N10 G1\nN20\n", kDefault, PassEnd::NoFirstPercent, 0,
                 crlf("N10 G1\nN20\n")},
        PassCase{"9: the text ends after an N", "%\nN5 X\nY N", kDefault, PassEnd::EndAfterN, 0,
                 crlf("%\nN0010  X\nY N0020 ")},
        PassCase{"10: one % only", "%\nN5 X\nY\n", kDefault, PassEnd::EndInBody, 0, crlf("%\nN0010  X\nY\n")},
        PassCase{"11: the text ends after a $", "%\nN5\n$", kDefault, PassEnd::EndAfterDollar, 0,
                 crlf("%\nN0010 \n$")}));

// Where two long texts first differ, instead of both in full.
size_t first_difference(const std::string& a, const std::string& b) {
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    return i == a.size() && i == b.size() ? std::string::npos : i;
}

std::string numbered_lines(int count, int first, int step, char letter = 'N') {
    std::string text;
    char line[32];
    for (int k = 0; k < count; ++k) {
        std::snprintf(line, sizeof line, "%c%04d  XYZ\r\n", letter, first + k * step);
        text += line;
    }
    return text;
}

TEST(RenumberPassLong, NumbersRiseOnPast32767) {
    std::string input = "%\n";
    for (int k = 0; k < 700; ++k) input += "N1 XYZ\n";
    input += "%\n";
    Outcome got = run_pass(input, PassSettings{2000, 50, false});
    EXPECT_EQ(got.end, PassEnd::Complete);
    EXPECT_EQ(got.lines, 700);
    EXPECT_EQ(first_difference(got.output, "%\r\n" + numbered_lines(700, 2000, 50) + "%\r\n"), std::string::npos);
    EXPECT_NE(got.output.find("N32750  XYZ\r\nN32800  XYZ\r\n"), std::string::npos);
}

// Many blocks of the reader: a CR at the very end of the first block, its LF in the
// next, and lines split at every place in later ones.
TEST(RenumberPassLong, BlockBoundariesChangeNothing) {
    const int count = 30000;
    std::string body;
    for (int k = 0; k < count; ++k) body += "N1 XYZ\r\n";  // 8 bytes: a CR ends the first 64 KiB
    std::string input = "xxxxxx%\r\n" + body + "%\r\ntail\r\n";
    ASSERT_EQ(input[65535], '\r');
    Outcome got = run_pass(input, PassSettings{0, 1, false});
    EXPECT_EQ(got.end, PassEnd::Complete);
    EXPECT_EQ(got.lines, count);
    EXPECT_EQ(first_difference(got.output, "xxxxxx%\r\n" + numbered_lines(count, 0, 1) + "%\r\ntail\r\n"),
              std::string::npos);

    std::string lf_only = "%\n";
    for (int k = 0; k < count; ++k) lf_only += "n1 XYZ\n";
    Outcome bare = run_pass(lf_only + "%\n", PassSettings{0, 1, false});
    EXPECT_EQ(first_difference(bare.output, "%\r\n" + numbered_lines(count, 0, 1, 'n') + "%\r\n"), std::string::npos);
}

}  // namespace
