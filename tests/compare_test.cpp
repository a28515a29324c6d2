/*
 * Compares pairs of small NC programs and checks how many differences are counted, which words the
 * first one names and, in some tests, on which lines. A pair goes through compare_texts, which
 * writes both texts to temporary files, opens a DosReader on each and gathers the differences
 * handed to its callback. Tables of cases cover what counts as alike, what counts as different and
 * the lines that may be skipped by their bytes. The last test leaves this path and calls
 * same_bytes on files directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stripper/compare.h"
#include "support/temp_files.h"
#include "tests/support/quiet_signals.h"

using namespace veltra;

namespace {

// The outcome carries the count, the vector the differences in the order they were reported. Tests
// assert the count before they index found[0], since an empty vector has no first element.
struct Found {
    compare::Outcome outcome;
    std::vector<compare::Difference> found;
};

// The readers and the directory end with this call, so the callback copies each difference into
// the result. Options left out mean exact numbers and references that count.
Found compare_texts(const std::string& a, const std::string& b, compare::Options options = {}) {
    TempDir dir;
    write_file(dir.file("a.nc"), a);
    write_file(dir.file("b.nc"), b);
    DosReader ra{quiet_signals()}, rb{quiet_signals()};
    EXPECT_TRUE(ra.open(dir.file("a.nc").c_str()));
    EXPECT_TRUE(rb.open(dir.file("b.nc").c_str()));
    Found run;
    run.outcome = compare::compare_programs(ra, rb, options, [&](const compare::Difference& d) { run.found.push_back(d); });
    return run;
}

// A row is a pair that must give no difference, so the table is the list of what the comparison
// overlooks. A rule added to the comparison that makes it stricter shows up here first.
TEST(Compare, ProgramsTheControlReadsAlike) {
    struct Case {
        const char* what;
        const char* a;
        const char* b;
    };
    // In the row of comments, $ runs to the line end and { } runs over one, yet Y2 still starts a
    // block of its own, as in the plain text. In the number rows Y-0.50 equals Y-.5 and X-0 equals
    // X0, but both sides agree on having a point or not.
    const Case cases[] = {
        {"block numbers", "%\nN10 G01 X1\nN20 Y2\n%\n", "%\nN0010 G01 X1\nN0020 Y2\n%\n"},
        {"blocks without numbers", "%\nN10 G01 X1\n%\n", "%\nG01 X1\n%\n"},
        {"comments of every kind", "%\nG01 X1 (a) $ b\n{c\nd} Y2\n%\n", "%\nG01 X1\nY2\n%\n"},
        {"blanks, tabs and case", "%\ng01x1 y2\n%\n", "%\nG01\tX 1 Y2\n%\n"},
        {"line-end style", "%\r\nG01 X1\r\nY2\r\n%\r\n", "%\nG01 X1\nY2\n%\n"},
        {"blank lines and comment lines", "%\n\nG01 X1\n(only a comment)\n\nY2\n%\n", "%\nG01 X1\nY2\n%\n"},
        {"number spelling with a point", "%\nX1. Y-0.50 Z+2.0\n%\n", "%\nX01.000 Y-.5 Z2.\n%\n"},
        {"number spelling without a point", "%\nG1 M03 X-0\n%\n", "%\nG01 M3 X0\n%\n"},
        {"head and tail", "before\n%\nG01\n%\nafter\n", "%\nG01\n%\n"},
        {"macro text", "%\n#1 = 2\n%\n", "%\n#1=2\n%\n"},
    };
    for (const Case& c : cases) {
        Found run = compare_texts(c.a, c.b);
        EXPECT_EQ(run.outcome.differences, 0u) << c.what;
        // A comparison that failed could also have counted nothing, so a zero count proves
        // likeness only together with this.
        EXPECT_EQ(run.outcome.failed, 0) << c.what;
    }
}

// The counterpart of the table above: a change that loosens the comparison too far makes one of
// these rows lose its difference.
TEST(Compare, ProgramsThatDifferForTheControl) {
    struct Case {
        const char* what;
        const char* a;
        const char* b;
        uint32_t line_a, line_b;
        const char* word_a;
        const char* word_b;
        uint64_t count;  // blocks are paired in order: a join leaves the next pair unequal too
    };
    const Case cases[] = {
        {"a value", "%\nG01 X1.5\n%\n", "%\nG01 X1.6\n%\n", 2, 2, "X1.5", "X1.6", 1},
        {"a point dropped", "%\nX1.\n%\n", "%\nX1\n%\n", 2, 2, "X1.", "X1", 1},
        {"a letter", "%\nG01 X1\n%\n", "%\nG01 Y1\n%\n", 2, 2, "X1", "Y1", 1},
        {"a word more", "%\nG01 X1\n%\n", "%\nG01 X1 F100\n%\n", 2, 2, "(end of block)", "F100", 1},
        {"a block less", "%\nG01\nX1\n%\n", "%\nG01\n%\n", 3, 3, "X1", "(end of program)", 1},
        {"two blocks joined", "%\nG01\nX1\n%\n", "%\nG01 X1\n%\n", 2, 2, "(end of block)", "X1", 2},
        {"a reference", "%\nN10 G01\nGOTO10\n%\n", "%\nN20 G01\nGOTO20\n%\n", 3, 3, "GOTO10", "GOTO20", 1},
        {"lines counted in each file", "%\n\n\nG01 X2\n%\n", "%\nG01 X3\n%\n", 4, 2, "X2", "X3", 1},
    };
    for (const Case& c : cases) {
        Found run = compare_texts(c.a, c.b);
        // Stops the test at a wrong count, because the checks below index found[0].
        ASSERT_EQ(run.outcome.differences, c.count) << c.what;
        EXPECT_EQ(run.found[0].line_a, c.line_a) << c.what;
        EXPECT_EQ(run.found[0].line_b, c.line_b) << c.what;
        EXPECT_EQ(run.found[0].a, c.word_a) << c.what;
        EXPECT_EQ(run.found[0].b, c.word_b) << c.what;
    }
}

// Lines whose bytes agree after their block numbers are passed over as bytes: only
// where the words would agree too, whatever comment runs on or where the reading stands.
TEST(Compare, LinesPassedOverAsBytesAreTheLinesTheWordsMatch) {
    struct Case {
        const char* what;
        const char* a;
        const char* b;
        uint64_t count;
        const char* word_a;  // the first difference's, when there is one
        const char* word_b;
    };
    // In the first row the bytes after N10 equal the whole other line, but there N5 is the block
    // number, so N5 meets X1. In the row with $ inside { }, the first } is hidden and the comment
    // swallows N20 X2: X3 meets X2, then the end of the program meets X3, which makes two. In the
    // last row the % after X1 ends the body, so X2 against X3 is not looked at.
    const Case cases[] = {
        {"an N word after the number is a word", "%\nN10 N5 X1\n%\n", "%\n N5 X1\n%\n", 1, "N5", "X1"},
        {"numbers in either case, with or without a blank", "%\nN10 X1\nn20X2\n%\n", "%\nn10X1\nN0020 X2\n%\n", 0, "",
         ""},
        {"a { } comment runs on over a line with a number", "%\nX1 {a\nN20 b} X5\n%\n", "%\nX1 {a\nN20 b} X6\n%\n", 1,
         "X5", "X6"},
        {"what a { } comment holds is no block", "%\nX1 {a\nN20 X2\n} Y1\nN30 Z1\n%\n",
         "%\nX1 {a\nN25 X9\n} Y1\nN35 Z1\n%\n", 0, "", ""},
        {"a $ in { } hides its }", "%\nN10 X1 {a $ }\nN20 X2\n}\nN30 X3\n%\n", "%\nN10 X1 {a }\nN20 X2\n}\nN30 X3\n%\n",
         2, "X3", "X2"},
        {"a { inside ( ) opens nothing", "%\n(a {b)\nN20 X2\n%\n", "%\n(a {b)\nN25 X3\n%\n", 1, "X2", "X3"},
        {"a % inside ( ) ends nothing", "%\nN1 (50% feed)\nN20 X2\n%\n", "%\nN1 (50% feed)\nN25 X3\n%\n", 1, "X2", "X3"},
        {"block delete before the number", "%\n/N10 X1\n/2 N20 X2\n%\n", "%\n/N15 X1\n/2 N25 X2\n%\n", 0, "", ""},
        {"a blank line more on one side", "%\nN10 X1\n\nN20 X2\nN30 X3\n%\n", "%\nN15 X1\nN25 X2\nN35 X4\n%\n", 1, "X3",
         "X4"},
        {"a line that ends the body", "%\nN10 X1 %\nN20 X2\n", "%\nN15 X1 %\nN25 X3\n", 0, "", ""},
    };
    for (const Case& c : cases) {
        Found run = compare_texts(c.a, c.b);
        ASSERT_EQ(run.outcome.differences, c.count) << c.what << ": " << (run.found.empty() ? "" : run.found[0].a);
        // Rows that match have no first difference to look at.
        if (c.count == 0) continue;
        EXPECT_EQ(run.found[0].a, c.word_a) << c.what;
        EXPECT_EQ(run.found[0].b, c.word_b) << c.what;
    }
}

// A long program against its renumbering, in the other line-end style, with one value
// changed deep in it: that one difference, on its own lines, across the readers' blocks.
TEST(Compare, ALongRenumberedProgramDiffersWhereAValueDoes) {
    std::string a = "%\r\n", b = "%\n";
    for (int i = 1; i <= 9000; ++i) {
        // The remainders vary the values and scatter three kinds of comment, so neighbouring lines
        // are seldom alike and a slip by a line would show.
        std::string words = " G01 X" + std::to_string(i % 97) + ".5 Y-" + std::to_string(i % 13) +
                            (i % 7 == 0 ? " (look)" : "") + (i % 11 == 0 ? "\t{ step }" : "") + (i % 17 == 0 ? " $ note" : "");
        a += "N" + std::to_string(i * 10) + words + "\r\n";
        if (i == 7777) words = " G01 X1.25";
        b += "N" + std::to_string(i * 5 + 100) + words + "\n";
    }
    a += "%\r\n";
    b += "%\n";
    Found run = compare_texts(a, b);
    ASSERT_EQ(run.outcome.differences, 1u);
    EXPECT_EQ(run.found[0].line_a, 7778u);
    EXPECT_EQ(run.found[0].line_b, 7778u);
    EXPECT_EQ(run.found[0].a, "X17.5");
    EXPECT_EQ(run.found[0].b, "X1.25");
}

TEST(Compare, ToleranceTakesNumbersThatCameBackRounded) {
    compare::Options loose;
    // X1.2345 is 0.0005 from X1.235 and passes, but 0.0025 from X1.237 and does not. Without the
    // option even 0.0005 counts.
    loose.tolerance = 0.001;
    EXPECT_EQ(compare_texts("%\nX1.2345 Y2.\n%\n", "%\nX1.235 Y2.0004\n%\n", loose).outcome.differences, 0u);
    EXPECT_EQ(compare_texts("%\nX1.2345\n%\n", "%\nX1.237\n%\n", loose).outcome.differences, 1u);
    EXPECT_EQ(compare_texts("%\nX1.2345\n%\n", "%\nX1.235\n%\n").outcome.differences, 1u);
    // With and without the point are different numbers on the control, however close.
    EXPECT_EQ(compare_texts("%\nX1.\n%\n", "%\nX1\n%\n", loose).outcome.differences, 1u);
}

TEST(Compare, IgnoringReferencesPassesOverTheBlockNumbersTheyName) {
    compare::Options refs;
    refs.ignore_references = true;
    const char* a = "%\nN10 G01\nGOTO10\nM99 P10\nG71 P10 Q20 U0.01\nM98 P1000\nG73 X1 P500 Q1.\n%\n";
    const char* b = "%\nN100 G01\nGOTO 100\nP0100 M99\nG71 P100 Q200 U0.01\nM98 P2000\nG73 X1 P600 Q1.\n%\n";
    Found run = compare_texts(a, b, refs);
    // M98 P names a program, and a drilling G73 has no whole-number Q: both still count.
    ASSERT_EQ(run.outcome.differences, 3u);
    // The return line differs by the order of its words: M99 meets P0100 at once, and ignoring
    // references does not make up for that.
    EXPECT_EQ(run.found[0].a, "M99");
    EXPECT_EQ(run.found[1].a, "P1000");
    EXPECT_EQ(run.found[2].a, "P500");
    // Without the option the GOTO and G71 lines count too, which brings three to five.
    EXPECT_EQ(compare_texts(a, b).outcome.differences, 5u);
}

TEST(Compare, SameBytesNeedTheWholeOfBothFiles) {
    TempDir dir;
    write_file(dir.file("a"), std::string(3 << 20, 'x'));
    write_file(dir.file("b"), std::string(3 << 20, 'x'));
    // The first 3 MiB agree with the other files, so only a comparison that goes on to the end of
    // the longer file sees the extra byte.
    write_file(dir.file("c"), std::string(3 << 20, 'x') + "y");
    EXPECT_TRUE(compare::same_bytes(dir.file("a").c_str(), dir.file("b").c_str()));
    EXPECT_FALSE(compare::same_bytes(dir.file("a").c_str(), dir.file("c").c_str()));
    // A file that cannot be opened gives false, the same answer as different contents.
    EXPECT_FALSE(compare::same_bytes(dir.file("a").c_str(), dir.file("missing").c_str()));
}

}  // namespace
