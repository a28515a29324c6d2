// References to blocks through the whole run of reads: collected while the backup is
// copied, learnt by a read of their own, followed by the rewrite (or only warned
// about); which words are references, what they become, what can't be followed.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "renumber/block_index.h"
#include "renumber/reference_report.h"
#include "renumber/references.h"
#include "renumber/renumber_pass.h"
#include "tests/support/temp_files.h"
#include "tests/support/quiet_signals.h"

namespace {

using kordix::PassEnd;
using kordix::PassSettings;

struct Outcome {
    std::string output;
    kordix::ReferenceReport report;
};

// What kordix's run does with the program. Following: the read that checks the backup
// collects the references and indexes the blocks, their new numbers come from the
// index, then the rewrite follows them. Without: the rewrite collects them and indexes
// the blocks, then the index tells. by_reads: the way a run takes when the index gives
// up, reads that learn the blocks instead (after the collecting read when following,
// after the rewrite else). lathe: --targets=lathe rather than --targets.
Outcome run_references(const std::string& program, bool follow, bool lathe, bool per_program = false,
                       bool by_reads = false) {
    TempDir dir;
    write_file(dir.file("source"), program);
    write_file(dir.file("backup"), program);
    kordix::Settings run;
    run.follow_references = follow;
    run.lathe_references = lathe;
    run.per_program = per_program;
    PassSettings settings = kordix::pass_settings(run);
    kordix::References refs;
    kordix::BlockIndex blocks;
    auto read_backup = [&](kordix::PassObserver* observer) {
        DosReader in{quiet_signals()};
        EXPECT_TRUE(in.open(dir.file("backup").c_str()));
        EXPECT_TRUE(kordix::check_pass(in, settings, &refs, observer));
    };
    if (follow) {
        read_backup(by_reads ? nullptr : &blocks);
        if (by_reads)
            read_backup(nullptr);
        else
            blocks.teach(refs);
    }
    DosReader in{quiet_signals()};
    DosWriter out{quiet_signals()};
    EXPECT_TRUE(in.open(dir.file("backup").c_str()));
    EXPECT_TRUE(out.open(dir.file("source").c_str()));
    EXPECT_EQ(kordix::renumber_pass(in, out, settings, &refs, follow, follow ? nullptr : &blocks).end,
              PassEnd::Complete);
    EXPECT_TRUE(out.close());
    if (!follow) {
        refs.seal();
        if (by_reads)
            read_backup(nullptr);
        else
            blocks.teach(refs);
    }
    return {read_file(dir.file("source")), kordix::reference_report(refs, kordix::following(run))};
}

// The index and the reads that learn agree.
void expect_same_by_reads(const Outcome& got, const std::string& program, bool follow, bool lathe,
                          bool per_program = false) {
    Outcome by_reads = run_references(program, follow, lathe, per_program, true);
    EXPECT_EQ(by_reads.output, got.output);
    EXPECT_EQ(by_reads.report.lines, got.report.lines);
    EXPECT_EQ(by_reads.report.status, got.report.status);
}

struct RefCase {
    const char* what;
    std::string program;
    bool lathe;
    std::string followed;                // the rewrite with --targets (default settings)
    std::vector<std::string> unfollowed; // what it reports then
};

void PrintTo(const RefCase& c, std::ostream* os) { *os << c.what; }

class ReferenceForms : public ::testing::TestWithParam<RefCase> {};

TEST_P(ReferenceForms, FollowTheirBlocks) {
    const RefCase& c = GetParam();
    Outcome got = run_references(c.program, true, c.lathe);
    EXPECT_EQ(got.output, c.followed) << c.what;
    EXPECT_EQ(got.report.lines, c.unfollowed) << c.what;
    expect_same_by_reads(got, c.program, true, c.lathe);
    expect_same_by_reads(run_references(c.program, false, c.lathe), c.program, false, c.lathe);
    // A warning alone leaves the status 0; a reference that can't be followed doesn't.
    bool left = false;
    for (const std::string& line : c.unfollowed) left |= line.rfind("Warning: ", 0) != 0;
    EXPECT_EQ(int(got.report.status), left ? 13 : 0) << c.what;
}

const std::vector<std::string> NONE;

INSTANTIATE_TEST_SUITE_P(
    Table, ReferenceForms,
    ::testing::Values(
        RefCase{"GOTO, forward", "%\nN1 GOTO 3\nN3 X\n%\n", false, "%\nN0010 GOTO 20\nN0020 X\n%\n", NONE},
        RefCase{"GOTO, backward, no blank", "%\nN5 X\nN6 GOTO5\n%\n", false, "%\nN0010 X\nN0020 GOTO10\n%\n", NONE},
        RefCase{"goto in lower case", "%\nN5 X\nN6 IF [#1 GT 0] goto 5\n%\n", false,
                "%\nN0010 X\nN0020 IF [#1 GT 0] goto 10\n%\n", NONE},
        RefCase{"M99 P, P first, lower case", "%\nN5 X\nN6 M99 P5\nN7 p5 m99\n%\n", false,
                "%\nN0010 X\nN0020 M99 P10\nN0030 p10 m99\n%\n", NONE},
        RefCase{"M97 P and M96 P", "%\nN5 M97 P7\nN6 M96 P5\nN7 X\n%\n", false,
                "%\nN0010 M97 P30\nN0020 M96 P10\nN0030 X\n%\n", NONE},
        RefCase{"digits kept at least", "%\nN3 X\nN4 X\nN5 X\nN6 X\nN7 X\nN8 X\nN9 X\nN11 X\nN12 X\nN13 X\n"
                "N14 X\nN15 X\nN16 X\nN17 M99 P0010\nN10 GOTO 10\n%\n",
                false,
                "%\nN0010 X\nN0020 X\nN0030 X\nN0040 X\nN0050 X\nN0060 X\nN0070 X\nN0080 X\nN0090 X\n"
                "N0100 X\nN0110 X\nN0120 X\nN0130 X\nN0140 M99 P0150\nN0150 GOTO 150\n%\n",
                NONE},
        RefCase{"inside comments: untouched", "%\nN5 X\nN6 (GOTO 5) {M99\nP5}\n%\n", false,
                "%\nN0010 X\nN0020 (GOTO 5) {M99\nP5}\n%\n", NONE},
        RefCase{"M98 P and G65 P are programs", "%\nN5 M98 P5\nN6 G65 P5 A1\n%\n", false,
                "%\nN0010 M98 P5\nN0020 G65 P5 A1\n%\n", NONE},
        RefCase{"mill G73: a dwell and a depth, which a lathe would read as blocks", "%\nN5 G73 P6 Q5 Z-1\nN6 X\n%\n",
                false, "%\nN0010 G73 P6 Q5 Z-1\nN0020 X\n%\n",
                {"Warning: 2 references to block numbers were not changed (line 2: G73 P6).  Use --targets=lathe."}},
        RefCase{"lathe cycles with P and Q", "%\nN5 G71 P6 Q7 U0.1\nN6 X\nN7 Z\nN8 G70 P6 Q7\n%\n", true,
                "%\nN0010 G71 P20 Q30 U0.1\nN0020 X\nN0030 Z\nN0040 G70 P20 Q30\n%\n", NONE},
        RefCase{"a lathe cycle without its Q", "%\nN5 G71 P6 U0.1\nN6 X\n%\n", true,
                "%\nN0010 G71 P6 U0.1\nN0020 X\n%\n", NONE},
        RefCase{"no lathe, G71 left alone and said", "%\nN5 G71 P6 Q6\nN6 GOTO 5\n%\n", false,
                "%\nN0010 G71 P6 Q6\nN0020 GOTO 10\n%\n",
                {"Warning: 2 references to block numbers were not changed (line 2: G71 P6).  Use --targets=lathe."}},
        RefCase{"no lathe, a lathe cycle that keeps its blocks", "%\nN10 G71 P20 Q20\nN20 X\n%\n", false,
                "%\nN0010 G71 P20 Q20\nN0020 X\n%\n", NONE},
        RefCase{"no lathe, a lathe cycle naming no block is no fault", "%\nN10 G71 P77 Q20\nN20 X\n%\n", false,
                "%\nN0010 G71 P77 Q20\nN0020 X\n%\n", NONE},
        RefCase{"dangling", "%\nN5 X\nN6 GOTO 77\n%\n", false, "%\nN0010 X\nN0020 GOTO 77\n%\n",
                {"line 3: GOTO 77: no block N77"}},
        RefCase{"a block between two that are named, and past the next", "%\nN10 GOTO 20\nN25 GOTO 30\nN30 GOTO 10\n"
                "N31 GOTO 50\nN55 X\nN50 GOTO 60\nN60 X\n%\n",
                false,
                "%\nN0010 GOTO 20\nN0020 GOTO 30\nN0030 GOTO 10\nN0040 GOTO 60\nN0050 X\nN0060 GOTO 70\nN0070 X\n%\n",
                {"line 2: GOTO 20: no block N20"}},
        RefCase{"ambiguous", "%\nN100 X\nN100 Y\nN6 M99 P100\n%\n", false,
                "%\nN0010 X\nN0100 Y\nN0110 M99 P100\n%\n", {"line 4: M99 P100: N100 occurs twice"}},
        RefCase{"not numbers", "%\nN5 GOTO #1\nN6 GOTO [#2+10]\nN7 M99 P#3\n%\n", false,
                "%\nN0010 GOTO #1\nN0020 GOTO [#2+10]\nN0030 M99 P#3\n%\n",
                {"line 2: GOTO #1: not a number", "line 3: GOTO [#2+10]: not a number",
                 "line 4: M99 P#3: not a number"}},
        RefCase{"a bracket never closed: named up to the next word", "%\nN5 GOTO [#1 + M96 P5\n%\n", false,
                "%\nN0010 GOTO [#1 + M96 P10\n%\n", {"line 2: GOTO [#1 +: not a number"}}));

// A file of several programs (O words, or ':'): block numbers belong to their program,
// jumps stay in it, M99 P returns into the one program that calls its own.
struct ScopeCase {
    const char* what;
    std::string program;
    bool per_program;
    std::string followed;
    std::vector<std::string> unfollowed;
};

void PrintTo(const ScopeCase& c, std::ostream* os) { *os << c.what; }

class ProgramScopeForms : public ::testing::TestWithParam<ScopeCase> {};

TEST_P(ProgramScopeForms, ReferencesStayInTheirPrograms) {
    const ScopeCase& c = GetParam();
    Outcome got = run_references(c.program, true, false, c.per_program);
    EXPECT_EQ(got.output, c.followed) << c.what;
    EXPECT_EQ(got.report.lines, c.unfollowed) << c.what;
    expect_same_by_reads(got, c.program, true, false, c.per_program);
    expect_same_by_reads(run_references(c.program, false, false, c.per_program), c.program, false, false,
                         c.per_program);
    EXPECT_EQ(int(got.report.status), c.unfollowed.empty() ? 0 : 13) << c.what;
}

const std::string MAIN_AND_SUB = "%\nO0100\nN10 M98 P200\nN20 GOTO 10\nN30 M30\nO0200\nN10 X1\nN20 GOTO 10\nN30 M99\n%\n";

INSTANTIATE_TEST_SUITE_P(
    Table, ProgramScopeForms,
    ::testing::Values(
        ScopeCase{"numbering runs through the file, jumps stay in their program", MAIN_AND_SUB, false,
                  "%\nO0100\nN0010 M98 P200\nN0020 GOTO 10\nN0030 M30\nO0200\nN0040 X1\nN0050 GOTO 40\nN0060 M99\n%\n",
                  NONE},
        ScopeCase{"--per-program: each program from the start value", MAIN_AND_SUB, true,
                  "%\nO0100\nN0010 M98 P200\nN0020 GOTO 10\nN0030 M30\nO0200\nN0010 X1\nN0020 GOTO 10\nN0030 M99\n%\n",
                  NONE},
        ScopeCase{"--per-program: Maintain Blocking starts afresh", "%\nN10 X\nN20 X\nO0200\nN500 X\nN510 X\n%\n", true,
                  "%\nN0010 X\nN0020 X\nO0200\nN0010 X\nN0510 X\n%\n", NONE},
        ScopeCase{"M99 P returns into its one caller",
                  "%\nO0100\nN5 M98 P200\nN6 X1\nN7 M30\nO0200\nN5 X2\nN6 M99 P6\n%\n", false,
                  "%\nO0100\nN0010 M98 P200\nN0020 X1\nN0030 M30\nO0200\nN0040 X2\nN0050 M99 P20\n%\n", NONE},
        ScopeCase{"tape form ':', a G65 call, and an M99 P of a program nothing calls",
                  "%\n:0100\nN5 G65 P200 A1\nN6 M30\n:0200\nN5 X1\nN6 M99 P5\nO0300\nN5 X1\nN6 M99 P5\n%\n", false,
                  "%\n:0100\nN0010 G65 P200 A1\nN0020 M30\n:0200\nN0030 X1\nN0040 M99 P10\nO0300\nN0050 X1\nN0060 M99 "
                  "P50\n%\n",
                  NONE},
        ScopeCase{"M99 P of a program two programs call", "%\nO0100\nN5 M98 P300\nO0200\nN5 M98 P300\nO0300\nN5 M99 P5\n%\n",
                  false, "%\nO0100\nN0010 M98 P300\nO0200\nN0020 M98 P300\nO0300\nN0030 M99 P5\n%\n",
                  {"line 7: M99 P5: O0300 is called by 2 programs"}},
        ScopeCase{"a number twice in one program is still ambiguous",
                  "%\nO0100\nN10 X1\nN10 X2\nN30 GOTO 10\nO0200\nN10 X3\n%\n", false,
                  "%\nO0100\nN0010 X1\nN0020 X2\nN0030 GOTO 10\nO0200\nN0040 X3\n%\n",
                  {"line 5: GOTO 10: N10 occurs twice"}}));

// Without --targets nothing but block numbers changes; what now points elsewhere is
// counted, the first one named.
TEST(ReferenceWarning, NamesTheFirstAndCountsAll) {
    Outcome got = run_references("%\nN5 X\nN6 GOTO 5\nN7 G71 P5 Q6\nN8 M99 P10\nN9 GOTO 77\n%\n", false, true);
    EXPECT_EQ(got.output, "%\nN0010 X\nN0020 GOTO 5\nN0030 G71 P5 Q6\nN0040 M99 P10\nN0050 GOTO 77\n%\n");
    EXPECT_EQ(got.report.lines, std::vector<std::string>{
                                    "Warning: 3 references to block numbers were not changed (line 3: GOTO 5).  "
                                    "Use --targets."});
    EXPECT_EQ(int(got.report.status), 0);
    // References whose blocks keep their numbers need no warning.
    EXPECT_TRUE(run_references("%\nN10 X\nN20 GOTO 10\n%\n", false, false).report.lines.empty());
    // The option named is the one that would follow the first reference named.
    EXPECT_EQ(run_references("%\nN5 G70 P6 Q6\nN6 GOTO 5\n%\n", false, false).report.lines,
              std::vector<std::string>{"Warning: 3 references to block numbers were not changed (line 2: G70 P6).  "
                                       "Use --targets=lathe."});
}

// Plain --targets follows the jumps and leaves the lathe cycles, which it names with
// the option that would follow them; a fault among the jumps still gives status 13.
TEST(ReferenceWarning, TargetsLeavesTheLatheCycles) {
    Outcome got = run_references("%\nN5 X\nN6 G71 P5 Q7\nN7 GOTO 5\nN8 GOTO 99\n%\n", true, false);
    EXPECT_EQ(got.output, "%\nN0010 X\nN0020 G71 P5 Q7\nN0030 GOTO 10\nN0040 GOTO 99\n%\n");
    EXPECT_EQ(got.report.lines,
              (std::vector<std::string>{"line 5: GOTO 99: no block N99",
                                        "Warning: 2 references to block numbers were not changed (line 3: G71 P5).  "
                                        "Use --targets=lathe."}));
    EXPECT_EQ(int(got.report.status), 13);
}

}  // namespace
