// The renumbering pass over real files: which N words are block numbers, numbering,
// line counts, where the text ends, and what the rewritten source then holds (every
// other byte as it was, line ends included).
#include <gtest/gtest.h>

#include <ostream>

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "renumber/renumber_pass.h"
#include "tests/support/temp_files.h"
#include "tests/support/quiet_signals.h"

namespace {

using kordix::PassEnd;
using kordix::PassSettings;

struct Outcome {
    PassEnd end;
    int lines;
    std::string output;
};

// Writes the input to disk, lets the pass read it through a DosReader and write through a
// DosWriter, then reads the target back. Real files keep line ends and Ctrl-Z as bytes on the
// whole path. The checks are EXPECT and not ASSERT, since a failing ASSERT returns without a value
// and does not compile in a function that has to return one.
Outcome run_pass(const std::string& input, const PassSettings& settings) {
    TempDir dir;
    write_file(dir.file("backup"), input);
    DosReader in{quiet_signals()};
    DosWriter out{quiet_signals()};
    EXPECT_TRUE(in.open(dir.file("backup").c_str()));
    EXPECT_TRUE(out.open(dir.file("source").c_str()));
    kordix::PassResult result = kordix::renumber_pass(in, out, settings);
    in.close();
    // The writer is closed, and its result checked, before the target is read, so that the
    // comparison sees a finished file.
    EXPECT_TRUE(out.close());
    // The return value is built before the locals are destroyed, so the file is read while dir
    // still exists. The explicit int matters inside braces, which refuse a narrowing conversion.
    return {result.end, int(result.lines), read_file(dir.file("source"))};
}

struct PassCase {
    const char* what;
    std::string input;
    PassSettings settings;
    PassEnd end;
    // Counting starts at the first numbered N line or $ line of the body: in "%\nX\nN5 A\nB\n%\n"
    // the X line is left out, and N5 and B make 2. The value is compared just for runs that end
    // Complete.
    int lines;
    std::string output;  // exact bytes written
};

// googletest finds this function by the type of its argument, so it must stay in the namespace of
// PassCase. A failure then shows the name of the case instead of a dump of its fields.
void PrintTo(const PassCase& c, std::ostream* os) { *os << c.what; }

// Start, increment and blocking. With blocking on, an old number greater than the next new one is
// taken over: after N0020 the next would be 30, so an old N500 stays 500, and the N505 after it
// becomes 510.
const PassSettings kDefault{10, 10, true};
// With blocking off the old numbers have no say: the same N500 becomes N0030 and the N505 after it
// N0040.
const PassSettings kNoBlocking{10, 10, false};
const std::string kLong(126, 'A');  // with the blank after N5: a 127-character rest

class RenumberPass : public ::testing::TestWithParam<PassCase> {};

TEST_P(RenumberPass, RewritesTheText) {
    const PassCase& c = GetParam();
    Outcome got = run_pass(c.input, c.settings);
    // The output is compared for runs that stop early too, because what was written up to that
    // point is part of the expected result. A text that ends right after an N, for example, has
    // already had "N0020 " written.
    EXPECT_EQ(got.output, c.output) << c.what;
    EXPECT_EQ(got.end, c.end) << c.what;
    // A pass that did not complete has its output and its end checked, but not its line count.
    if (c.end == PassEnd::Complete) {
        EXPECT_EQ(got.lines, c.lines) << c.what;
    }
}

// When a $ line comes before the first N, the start value is not used and numbering begins at 0:
// N5 is greater, so blocking keeps it as N0005, and without blocking it becomes N0000. When N
// comes first its old number is ignored: N12345 turns into N0010, while the N12350 after it is
// above 20 and stays. Numbers have at least four digits and grow as needed. In the width case the
// step is 2147483647 / 8 = 268435455, so the eighth number, 7 + 7 * 268435455 = 1879048192, still
// fits a signed 32-bit int.
INSTANTIATE_TEST_SUITE_P(
    Numbering, RenumberPass,
    ::testing::Values(
        PassCase{"worked example", "%\nN5 G90\nN10 X1\nN500 G00\nN505 Y2\n%\n", kDefault, PassEnd::Complete, 4,
                 "%\nN0010 G90\nN0020 X1\nN0500 G00\nN0510 Y2\n%\n"},
        PassCase{"blocking off", "%\nN5 G90\nN10 X1\nN500 G00\nN505 Y2\n%\n", kNoBlocking, PassEnd::Complete, 4,
                 "%\nN0010 G90\nN0020 X1\nN0030 G00\nN0040 Y2\n%\n"},
        PassCase{"start and increment", "%\nN1\nN2\n%\n", PassSettings{2000, 50, true}, PassEnd::Complete, 2,
                 "%\nN2000 \nN2050 \n%\n"},
        PassCase{"no blank after the number", "%\nN5G90\n%\n", kDefault, PassEnd::Complete, 1, "%\nN0010 G90\n%\n"},
        PassCase{"a tab after the number stays alone", "%\nN5\tG90\n%\n", kDefault, PassEnd::Complete, 1,
                 "%\nN0010\tG90\n%\n"},
        PassCase{"blanks before the number dropped", "%\nN \t 5 G90\n%\n", kDefault, PassEnd::Complete, 1,
                 "%\nN0010 G90\n%\n"},
        PassCase{"head, uncounted body lines, tail", "HEAD N1\n%\nX\nN5 A\nB\n%\nN7 tail\n", kDefault,
                 PassEnd::Complete, 2, "HEAD N1\n%\nX\nN0010 A\nB\n%\nN7 tail\n"},
        PassCase{"$ line first, blocking on", "%\n$ c\nN5 X\n%\n", kDefault, PassEnd::Complete, 2,
                 "%\n$ c\nN0005 X\n%\n"},
        PassCase{"$ line first, blocking off", "%\n$ c\nN5 X\nN6 Y\n%\n", kNoBlocking, PassEnd::Complete, 3,
                 "%\n$ c\nN0000 X\nN0010 Y\n%\n"},
        PassCase{"N without a number", "%\nN G01\n%\n", kDefault, PassEnd::Complete, 1, "%\nN0010 G01\n%\n"},
        PassCase{"a lone N keeps its line end", "%\nN\nG01\n%\n", kDefault, PassEnd::Complete, 2,
                 "%\nN0010 \nG01\n%\n"},
        PassCase{"the whole old number is read", "%\nN12345 X1\nN12350 X2\n%\n", kDefault, PassEnd::Complete, 2,
                 "%\nN0010 X1\nN12350 X2\n%\n"},
        PassCase{"five digits written back stay one number", "%\n$\nN10000 G01\n%\n", kDefault, PassEnd::Complete,
                 2, "%\n$\nN10000 G01\n%\n"},
        PassCase{"a number past 32 bits is not written", "%\n$\nN99999999999 X\n%\n", kDefault,
                 PassEnd::NumberTooLarge, 0, "%\n$\n"},
        PassCase{"old numbers past 32 bits are read whole", "%\nN99999999999 X\nN99999999998 Y\n%\n", kNoBlocking,
                 PassEnd::Complete, 2, "%\nN0010 X\nN0020 Y\n%\n"},
        PassCase{"new numbers may pass 99999", "%\nN1\nN99990\nN2\n%\n", kDefault, PassEnd::Complete, 3,
                 "%\nN0010 \nN99990 \nN100000 \n%\n"},
        PassCase{"every width of new number", "%\nN1\nN2\nN3\nN4\nN5\nN6\nN7\nN8\n%\n", PassSettings{7, 2147483647 / 8, false},
                 PassEnd::Complete, 8,
                 "%\nN0007 \nN268435462 \nN536870917 \nN805306372 \nN1073741827 \nN1342177282 \nN1610612737 "
                 "\nN1879048192 \n%\n"},
        PassCase{"four digits and on", "%\nN1\nN2\nN3\nN4\nN5\nN6\nN7\n%\n", PassSettings{9999, 90001, false},
                 PassEnd::Complete, 7,
                 "%\nN9999 \nN100000 \nN190001 \nN280002 \nN370003 \nN460004 \nN550005 \n%\n"},
        PassCase{"over four digits, and over seven", "%\nN1\nN2\nN3\nN4\n%\n", PassSettings{9999, 990000, false},
                 PassEnd::Complete, 4, "%\nN9999 \nN999999 \nN1989999 \nN2979999 \n%\n"},
        PassCase{"five digits", "%\nN1\nN2\n%\n", PassSettings{9999, 1, false}, PassEnd::Complete, 2,
                 "%\nN9999 \nN10000 \n%\n"},
        PassCase{"from one digit to eight", "%\nN1\nN2\nN3\nN4\nN5\nN6\n%\n", PassSettings{0, 19999999, false},
                 PassEnd::Complete, 6,
                 "%\nN0000 \nN19999999 \nN39999998 \nN59999997 \nN79999996 \nN99999995 \n%\n"},
        PassCase{"signed old numbers", "%\n$\nN+20 X\n%\n", kDefault, PassEnd::Complete, 2, "%\n$\nN0020 X\n%\n"},
        PassCase{"negative is never taken over", "%\n$\nN-20 X\n%\n", kDefault, PassEnd::Complete, 2,
                 "%\n$\nN0000 X\n%\n"},
        PassCase{"sign without digits is dropped", "%\nN- X\n%\n", kDefault, PassEnd::Complete, 1, "%\nN0010 X\n%\n"},
        PassCase{"lower-case n", "%\nn5 X\n%\n", kDefault, PassEnd::Complete, 1, "%\nn0010 X\n%\n"},
        PassCase{"% of a head comment opens the body", "$ 50%\nN1\n%\n", kDefault, PassEnd::Complete, 1,
                 "$ 50%\nN0010 \n%\n"},
        PassCase{"a % after an N ends the body", "%\nN5 X 5%\nN6 Y\n%\nT\n", kDefault, PassEnd::Complete, 1,
                 "%\nN0010 X 5%\nN6 Y\n%\nT\n"},
        PassCase{"% of a $ line is copied with it", "%\n$ 50%\nN5 X\n%\n", kDefault, PassEnd::Complete, 2,
                 "%\n$ 50%\nN0005 X\n%\n"}));

// Only the first word of a block is its number; everything else is copied.
INSTANTIATE_TEST_SUITE_P(
    BlockStart, RenumberPass,
    ::testing::Values(
        PassCase{"N inside a comment word", "%\nN5 X\n(TOOL CHANGE)\n%\n", kDefault, PassEnd::Complete, 2,
                 "%\nN0010 X\n(TOOL CHANGE)\n%\n"},
        PassCase{"N inside a word", "%\nN5 X\nG97 spindle\n%\n", kDefault, PassEnd::Complete, 2,
                 "%\nN0010 X\nG97 spindle\n%\n"},
        PassCase{"N of a macro condition", "%\nN5 IF [#1 NE 0] GOTO 10\n%\n", kDefault, PassEnd::Complete, 1,
                 "%\nN0010 IF [#1 NE 0] GOTO 10\n%\n"},
        PassCase{"N in the middle of a block", "%\nX1 N5\n%\n", kDefault, PassEnd::Complete, 0, "%\nX1 N5\n%\n"},
        PassCase{"N after blanks, tabs and comments", "%\n \t(a) {b} N5 X\n%\n", kDefault, PassEnd::Complete, 1,
                 "%\n \t(a) {b} N0010 X\n%\n"},
        PassCase{"N after a block delete", "%\n/N5 X\n/2 N6 Y\n%\n", kDefault, PassEnd::Complete, 2,
                 "%\n/N0010 X\n/2 N0020 Y\n%\n"},
        PassCase{"N right after the first %", "%N5 X\n%\n", kDefault, PassEnd::Complete, 1, "%N0010 X\n%\n"},
        PassCase{"a lone CR is no line start", "%\nX\rN5 Y\n%\n", kDefault, PassEnd::Complete, 0,
                 "%\nX\rN5 Y\n%\n"},
        PassCase{"a form feed is no blank", "%\n\fN5\n%\n", kDefault, PassEnd::Complete, 0, "%\n\fN5\n%\n"},
        PassCase{"a { comment across lines hides its N", "%\n{ drilling\ncycle N5 }\nN7 X\n%\n", kDefault,
                 PassEnd::Complete, 1, "%\n{ drilling\ncycle N5 }\nN0010 X\n%\n"},
        PassCase{"after a comment's line end a block starts", "%\nN1 X\n{ a\n} N7 X\n%\n", kDefault,
                 PassEnd::Complete, 3, "%\nN0010 X\n{ a\n} N0020 X\n%\n"},
        PassCase{"$ in a { comment hides a } on its line", "%\n{ a $ } b\nN5 } N6 X\n%\n", kDefault,
                 PassEnd::Complete, 1, "%\n{ a $ } b\nN5 } N0010 X\n%\n"},
        PassCase{"a ( comment ends at its line end", "%\n(open\nN5 X\n%\n", kDefault, PassEnd::Complete, 1,
                 "%\n(open\nN0010 X\n%\n"},
        PassCase{"% and $ inside comments", "%\n(50% $)\n{ 5% }\nN5 X\n%\n", kDefault, PassEnd::Complete, 1,
                 "%\n(50% $)\n{ 5% }\nN0010 X\n%\n"},
        PassCase{"the text ends inside a { comment", "%\nN5 X\n{ open\n%\n", kDefault, PassEnd::EndInBody, 0,
                 "%\nN0010 X\n{ open\n%\n"},
        PassCase{"a long line is one line: no block start in it", "%\nN5 " + kLong + "BN7 X\n%\n", kDefault,
                 PassEnd::Complete, 1, "%\nN0010 " + kLong + "BN7 X\n%\n"},
        PassCase{"a long $ line hides all of it", "%\n$" + std::string(127, 'c') + "N5 {x\n}N6\nN7\n%\n", kDefault,
                 PassEnd::Complete, 3, "%\n$" + std::string(127, 'c') + "N5 {x\n}N6\nN0007 \n%\n"},
        PassCase{"$ hides { and % on an N line", "%\nN7 X1 $ clamp {left 50%\nN9 X2\nN11 X3\n%\n", kDefault,
                 PassEnd::Complete, 3, "%\nN0010 X1 $ clamp {left 50%\nN0020 X2\nN0030 X3\n%\n"},
        PassCase{"% inside ( ) is no end", "%\nO0010 (FEED OVERRIDE 50% ON FIRST PASS)\nN5 X\n%\n", kDefault,
                 PassEnd::Complete, 1, "%\nO0010 (FEED OVERRIDE 50% ON FIRST PASS)\nN0010 X\n%\n"}));

// Line ends as they were; a Ctrl-Z ends the text.
INSTANTIATE_TEST_SUITE_P(
    LineEnds, RenumberPass,
    ::testing::Values(
        PassCase{"a long line counts once", "%\r\nN5 " + kLong + "B\r\nX\r\n%\r\n", kDefault,
                 PassEnd::Complete, 2, "%\r\nN0010 " + kLong + "B\r\nX\r\n%\r\n"},
        PassCase{"rest of 127 with its CR LF is one read", "%\r\nN5" + kLong + "\r\nX\r\n%\r\n", kDefault,
                 PassEnd::Complete, 2, "%\r\nN0010 " + kLong + "\r\nX\r\n%\r\n"},
        PassCase{"CR LF and lone CR survive", "%\r\nN5 a\rb\r\n\r\n%\r\n", kDefault, PassEnd::Complete, 2,
                 "%\r\nN0010 a\rb\r\n\r\n%\r\n"},
        PassCase{"LF and CR LF mixed stay mixed", "H\r\n%\nN5 X\r\nN6 Y\n%\r\nT\n", kDefault, PassEnd::Complete,
                 2, "H\r\n%\nN0010 X\r\nN0020 Y\n%\r\nT\n"},
        PassCase{"a lone N before CR LF", "%\r\nN\r\nX\r\n%\r\n", kDefault, PassEnd::Complete, 2,
                 "%\r\nN0010 \r\nX\r\n%\r\n"},
        PassCase{"Ctrl-Z ends the text in the body, the rest copied", "%\nN5\n\x1a%\nN6\n", kDefault,
                 PassEnd::EndInBody, 0, "%\nN0010 \n\x1a%\nN6\n"},
        PassCase{"Ctrl-Z ends the tail, the rest copied", "%\nN5\n%\nT\x1aZZ", kDefault, PassEnd::Complete, 1,
                 "%\nN0010 \n%\nT\x1aZZ"},
        PassCase{"Ctrl-Z before the first %", "abc\n\x1a%\nN5\n%\n", kDefault, PassEnd::NoFirstPercent, 0,
                 "abc\n\x1a%\nN5\n%\n"},
        PassCase{"8: no % at all, text kept", "N10 G1\nN20\n", kDefault, PassEnd::NoFirstPercent, 0,
                 "N10 G1\nN20\n"},
        PassCase{"9: the text ends after an N", "%\nN5 X\nN", kDefault, PassEnd::EndAfterN, 0,
                 "%\nN0010 X\nN0020 "},
        PassCase{"10: one % only", "%\nN5 X\nY\n", kDefault, PassEnd::EndInBody, 0, "%\nN0010 X\nY\n"},
        PassCase{"11: the text ends after a $", "%\nN5\n$", kDefault, PassEnd::EndAfterDollar, 0, "%\nN0010 \n$"}));

// The pass's own output is where a second pass with the same settings stops.
TEST(RenumberPassAgain, SecondRunChangesNothing) {
    // The texts cover what a first run changes: a number with no blank after it, a lone N, an N
    // after a comment or a slash, and a body that opens with a $ line.
    const std::string inputs[] = {
        "%\nN5 G90\nN10 X1\nN500 G00\nN505 Y2\n%\n",
        "%\r\nN5G90\r\nN\r\n(TOOL CHANGE) N7\tX\r\n/N12345 Y\r\n%\r\n",
        "%\n$ c\nN5 X\n{ N6\n}N9 Y\n%\n",
    };
    // With the default settings the first text becomes 10, 20, 500, 510. In the second run 500 is
    // above 30 and is taken over again, and 510 equals the next number, so nothing moves. A rule
    // that took over equal numbers differently, or added a second blank, would show up here.
    for (const PassSettings& settings : {kDefault, kNoBlocking, PassSettings{2000, 50, true}}) {
        for (const std::string& input : inputs) {
            Outcome once = run_pass(input, settings);
            Outcome twice = run_pass(once.output, settings);
            // The second output is held against the first one, not against the input, which the
            // first run does change.
            EXPECT_EQ(twice.output, once.output) << input;
            EXPECT_EQ(twice.lines, once.lines) << input;
        }
    }
}

// Where two long texts first differ, instead of both in full.
size_t first_difference(const std::string& a, const std::string& b) {
    // Kept outside the loop because the place where it stops is the result.
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    // npos means equal in content and length. If one text is just the beginning of the other, the
    // result is the shorter length: "ab" and "abc" differ at 2.
    return i == a.size() && i == b.size() ? std::string::npos : i;
}

// Builds the expected text without the pass: line k carries first + k * step, padded to four
// digits and wider when needed, so 0 gives "N0000 XYZ" and 32800 gives "N32800 XYZ". The caller
// has to choose the letter and the line end that its input used.
std::string numbered_lines(int count, int first, int step, char letter = 'N', const char* end = "\r\n") {
    std::string text;
    // Enough for the longest line: a letter, up to 11 characters of int, " XYZ", a two-byte line
    // end and the closing NUL make 19.
    char line[32];
    for (int k = 0; k < count; ++k) {
        std::snprintf(line, sizeof line, "%c%04d XYZ%s", letter, first + k * step, end);
        text += line;
    }
    return text;
}

TEST(RenumberPassLong, NumbersRiseOnPast32767) {
    std::string input = "%\n";
    // The old numbers are all 1 and blocking is off in the run, so the new numbers come from start
    // and increment alone.
    for (int k = 0; k < 700; ++k) input += "N1 XYZ\n";
    input += "%\n";
    Outcome got = run_pass(input, PassSettings{2000, 50, false});
    EXPECT_EQ(got.end, PassEnd::Complete);
    EXPECT_EQ(got.lines, 700);
    // The last number is 2000 + 699 * 50 = 36950, well past the largest signed 16-bit value.
    EXPECT_EQ(first_difference(got.output, "%\n" + numbered_lines(700, 2000, 50, 'N', "\n") + "%\n"),
              std::string::npos);
    EXPECT_NE(got.output.find("N32750 XYZ\nN32800 XYZ\n"), std::string::npos);
}

// Many blocks of the reader: a CR at the very end of the first block, its LF in the
// next, and lines split at every place in later ones.
TEST(RenumberPassLong, BlockBoundariesChangeNothing) {
    // At eight bytes a line, this many lines fill about three blocks of the reader.
    const int count = 3 * int(DosReader::BLOCK) / 8;
    std::string body;
    for (int k = 0; k < count; ++k) body += "N1 XYZ\r\n";  // 8 bytes: a CR ends the first block
    // The head is 9 bytes and the CR is the seventh byte of a line, so CRs stand at offsets 15,
    // 23, 31 and so on. The last byte of a block whose size is a multiple of 8 is therefore a CR.
    std::string input = "xxxxxx%\r\n" + body + "%\r\ntail\r\n";
    // Guards that arithmetic: with another block size or head the test would still pass, but
    // without a CR LF split between two blocks.
    ASSERT_EQ(input[DosReader::BLOCK - 1], '\r');
    // Starting at 0 with step 1 makes each new number the index of its line, so a line lost or
    // read twice at a block boundary shifts all numbers after it.
    Outcome got = run_pass(input, PassSettings{0, 1, false});
    EXPECT_EQ(got.end, PassEnd::Complete);
    EXPECT_EQ(got.lines, count);
    EXPECT_EQ(first_difference(got.output, "xxxxxx%\r\n" + numbered_lines(count, 0, 1) + "%\r\ntail\r\n"),
              std::string::npos);

    // With a bare LF a line has seven bytes and no CR, so the block boundaries meet the lines at
    // other places than in the first run. The lower-case n must also come through as it was.
    std::string lf_only = "%\n";
    for (int k = 0; k < count; ++k) lf_only += "n1 XYZ\n";
    Outcome bare = run_pass(lf_only + "%\n", PassSettings{0, 1, false});
    EXPECT_EQ(first_difference(bare.output, "%\n" + numbered_lines(count, 0, 1, 'n', "\n") + "%\n"),
              std::string::npos);
}

}  // namespace

namespace {

// The read that checks the backup takes the file's every byte into its digest: line
// ends of every kind, a Ctrl-Z and what follows it, across the reader's blocks, with
// and without reading for references; one byte changed gives another digest.
TEST(CheckPass, DigestOfEveryByte) {
    std::string long_text(70000, 'x');
    // In the third text the Ctrl-Z stands at offset 140007, with 70001 more bytes behind it that
    // must still reach the digest. The empty text checks that a file without a single byte is read
    // without an error.
    const std::string files[] = {
        "%\nN5 GOTO 7\r\nN7 M99 P5\r\r\n%\n",
        "%\nN5\n\x1a%\nafter the end\r\n",
        long_text + "\r\n%\nN5\n" + long_text + "\x1a" + long_text + "\n",
        "",
    };
    for (const std::string& file : files) {
        TempDir dir;
        // Runs the check on the given content with a new reader each time. A null pointer turns
        // the collecting of references off, and the local refs must then remain unsealed; with
        // collecting on, the pass has to seal them.
        auto digest_read = [&](const std::string& content, bool collect) {
            write_file(dir.file("backup"), content);
            DosReader in{quiet_signals()};
            EXPECT_TRUE(in.open(dir.file("backup").c_str()));
            kordix::References refs;
            Result<FileDigest> digest = kordix::check_pass(in, kDefault, collect ? &refs : nullptr);
            EXPECT_TRUE(digest);
            EXPECT_EQ(refs.sealed(), collect);
            // A failed read has already been reported by the EXPECT, so an empty digest is enough
            // to let the test go on.
            return digest.value_or({});
        };
        write_file(dir.file("file"), file);
        int fd = open(dir.file("file").c_str(), O_RDONLY);
        // The reference value comes from the plain descriptor, not from the pass under test. It is
        // read from a file of its own, which the later writes to "backup" do not touch.
        Result<FileDigest> read = file_digest(quiet_signals(), fd);
        close(fd);
        // Placed after the close, because a failing ASSERT leaves the test at once and would leave
        // the descriptor open.
        ASSERT_TRUE(read);
        const FileDigest whole = *read;
        for (bool collect : {false, true}) {
            EXPECT_EQ(digest_read(file, collect), whole) << file.size() << " bytes";
            // An empty text has no last byte to change, and size() - 1 would wrap round to a huge
            // index.
            if (file.empty()) continue;
            std::string changed = file;
            // Flips the lowest bit of the last byte, so the final LF, 10, becomes 11. In two of
            // the texts that byte lies after a Ctrl-Z, where a digest that stopped at the end of
            // the text would miss the change.
            changed[changed.size() - 1] ^= 1;
            EXPECT_NE(digest_read(changed, collect), whole);
        }
    }
}

}  // namespace
