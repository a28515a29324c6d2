// The restart planner on whole programs: the preamble it writes before a restart
// block, with the lines its values came from, and the checks that refuse a restart.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/dos/dosfile.h"
#include "stripper/restart/restart_plan.h"
#include "stripper/strip.h"
#include "support/temp_files.h"
#include "tests/support/quiet_signals.h"

using namespace veltra;

namespace {

using namespace std::string_literals;
using restart::RestartPlan;
using restart::RestartRequest;

// The program as a file, read as the run reads it.
RestartPlan plan_restart(const std::string& program, const RestartRequest& request) {
    // The caller uses the plan after the reader and the directory are gone, so the plan has to own
    // its texts and may not refer back to the source.
    TempDir dir;
    std::string path = dir.file("part.nc");
    write_file(path, program);
    DosReader source{quiet_signals()};
    EXPECT_TRUE(source.open(path.c_str()));
    // The qualified name reaches the planner; without it the call would look for the helper
    // itself, which takes a string.
    return restart::plan_restart(source, request);
}

// The program stripped from the plan's block on, after '%' and its preamble, as a
// restarted send writes it.
std::string strip_restarted(const std::string& program, const RestartPlan& plan) {
    TempDir dir;
    std::string path = dir.file("part.nc"), target = dir.file("part.274");
    write_file(path, program);
    DosReader source{quiet_signals()};
    DosWriter out{quiet_signals()};
    EXPECT_TRUE(source.open(path.c_str()));
    EXPECT_TRUE(out.open(target.c_str()));
    // The head takes the place of what the strip would have written before the block. It brings
    // its own '%' line, since the strip starts reading at plan.offset, which for a later block
    // lies past the '%' of the program.
    const std::string head = "%\r\n" + restart::preamble_text(plan);
    StripStart start{head, plan.offset};
    strip_program(source, &out, nullptr, false, &start);
    // The target is read back only after a successful close, so the returned text is the finished
    // file.
    EXPECT_TRUE(out.close());
    return read_file(target);
}

// The number is given as text, without the N. Leading zeros make no difference: "010" finds block
// N10 of MILL. The line field keeps its default, so the request names its place in one way only.
RestartRequest from_block(const std::string& number) {
    RestartRequest r;
    r.block_number = number;
    return r;
}

RestartRequest from_line(uint64_t line) {
    RestartRequest r;
    r.line = line;
    return r;
}

// Joins the preamble with its sources into one string, so that a case checks order, wording and
// line numbers in a single comparison. An empty preamble gives "".
std::string shown(const RestartPlan& plan) {
    std::string s;
    for (const auto& l : plan.preamble) s += restart::annotated(l) + "\n";
    return s;
}

// Refusals that force cannot lift get the mark " [always]", so the expected text of a case also
// fixes which kind each one is.
std::string refusals(const RestartPlan& plan) {
    std::string s;
    for (const auto& r : plan.refusals) s += r.text + (r.can_force ? "" : " [always]") + "\n";
    return s;
}

// A mill program: units and modes, an offset, two tools (the second preselected), length
// compensation, spindle, coolant, a pocket at depth.
const char MILL[] =
    "O1000 (BRACKET)\n"                        // 1
    "%\n"                                      // 2
    "N10 G21 G17 G40 G49 G80 G90 G94\n"        // 3
    "N20 G54\n"                                // 4
    "N30 T1 M06 $ 10 mm end mill\n"            // 5
    "N40 T2\n"                                 // 6
    "N50 G43 H1 Z50.\n"                        // 7
    "N60 S1200 M03\n"                          // 8
    "N70 M08\n"                                // 9
    "N80 G00 X10. Y20.\n"                      // 10
    "N90 Z2.\n"                                // 11
    "N100 G01 Z-3. F150.\n"                    // 12
    "N110 X60. {first pass\n"                  // 13
    "  along the edge}\n"                      // 14
    "N120 Y45.\n"                              // 15
    "N130 G00 Z50.\n"                          // 16
    "N140 M09\n"                               // 17
    "N150 M05\n"                               // 18
    "N160 G28 G91 Z0\n"                        // 19
    "N170 M06\n"                               // 20
    "N180 G90 G55 G43 H2 Z30.\n"               // 21
    "N190 S3000 M04\n"                         // 22
    "N200 M07\n"                               // 23
    "N210 G00 X5. Y5.\n"                       // 24
    "N220 G01 Z-1. F90.\n"                     // 25
    "N230 G02 X15. Y5. R5.\n"                  // 26
    "N240 X25. Y5. R5.\n"                      // 27
    "N250 G00 Z30.\n"                          // 28
    "N260 M30\n"                               // 29
    "%\n";

// A stretch of G91 steps from a known position, and a restart inside it.
const char STEPS[] =
    "%\n"                                      // 1
    "N1 G20 G90 G54\n"                         // 2
    "N2 G00 X1.0 Y1.0 Z0.5\n"                  // 3
    "N3 G01 Z-0.1 F20.\n"                      // 4
    "N4 G91 X0.25\n"                           // 5
    "N5 Y0.25\n"                               // 6
    "N6 X-0.5 Z-0.05\n"                        // 7
    "N7 Y-0.25\n"                              // 8
    "N8 G90 G00 Z0.5\n"                        // 9
    "%\n";

// A lathe program: spindle limit, constant surface speed, feed per revolution, a turret.
const char LATHE[] =
    "%\n"                                      // 1
    "O2000\n"                                  // 2
    "N10 G21 G18 G40 G99\n"                    // 3
    "N20 T0101\n"                              // 4
    "N30 G50 S2500\n"                          // 5
    "N40 G96 S180 M03\n"                       // 6
    "N50 G95 G00 X52. Z2. M08\n"               // 7
    "N60 G01 Z-40. F0.25\n"                    // 8
    "N70 X56.\n"                               // 9
    "N80 G00 Z2.\n"                            // 10
    "N90 X48.\n"                               // 11
    "N100 G01 Z-30. F0.2\n"                    // 12
    "N110 G97 S800\n"                          // 13
    "N120 G00 X100. Z100.\n"                   // 14
    "N130 M30\n"                               // 15
    "%\n";

// The other groups: G54.1 P, G91.1, inverse time, both coolants; G92 sets the position,
// G53 and a change of units lose it.
const char MISC[] =
    "%\n"                                      // 1
    "N1 G20 G17 G90 G94 G54.1 P2 G91.1\n"      // 2
    "N2 G92 X0 Y0 Z1.\n"                       // 3
    "N3 G00 X1. Y1.\n"                         // 4
    "N4 G53 G00 Z0\n"                          // 5
    "N5 M07 M08\n"                             // 6
    "N6 G93 G01 X2. F0.5\n"                    // 7
    "N7 G21\n"                                 // 8
    "N8 G00 X10. Y10.\n"                       // 9
    "%\n";

// The name becomes part of the test's name, so it has to be unique and made of letters, digits and
// underscores. The program is a C string and ends at its first NUL, so a text with NULs in it
// needs a std::string and a test of its own.
struct PreambleCase {
    const char* name;
    const char* program;
    RestartRequest request;
    const char* expected;
};

class Preamble : public testing::TestWithParam<PreambleCase> {};

TEST_P(Preamble, PutsTheStateBeforeTheBlock) {
    const PreambleCase& c = GetParam();
    RestartPlan plan = plan_restart(c.program, c.request);
    // A block that was not found leaves nothing to compare, so the test stops here.
    ASSERT_TRUE(plan.found);
    // Checked before the text, because a preamble alone does not show that the restart would be
    // allowed.
    EXPECT_EQ(refusals(plan), "");
    EXPECT_EQ(shown(plan), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Programs, Preamble,
    testing::Values(
        PreambleCase{"first_tool_at_depth", MILL, from_block("120"),
                     "G21 (line 3)\n"
                     "G17 (line 3)\n"
                     "G90 (line 3)\n"
                     "G94 (line 3)\n"
                     "G54 (line 4)\n"
                     "T1 M06 (line 5)\n"
                     "T2 (line 6)\n"
                     "G43 H1 (line 7)\n"
                     "S1200 M03 (line 8)\n"
                     "M08 (line 9)\n"
                     "G00 Z50. (line 7)\n"
                     "G00 X60. Y20. (lines 10, 13)\n"
                     "G01 Z-3. F150. (line 12)\n"},
        // After a G91 G28 the Z before the block is not known: the approach stops
        // above the part; the arc's motion mode comes back for the block without one.
        PreambleCase{"second_tool_in_an_arc", MILL, from_block("240"),
                     "G21 (line 3)\n"
                     "G17 (line 3)\n"
                     "G90 (line 21)\n"
                     "G94 (line 3)\n"
                     "G55 (line 21)\n"
                     "T2 M06 (lines 6, 20)\n"
                     "G43 H2 (line 21)\n"
                     "S3000 M04 (line 22)\n"
                     "M07 (line 23)\n"
                     "G00 Z50. (line 7)\n"
                     "G00 X15. Y5. (line 26)\n"
                     "G01 Z-1. F90. (line 25)\n"
                     "G02 (line 26)\n"},
        PreambleCase{"before_the_tool_change", MILL, from_block("170"),
                     "G21 (line 3)\n"
                     "G17 (line 3)\n"
                     "G91 (line 19)\n"
                     "G94 (line 3)\n"
                     "G54 (line 4)\n"
                     "T1 M06 (line 5)\n"
                     "T2 (line 6)\n"
                     "G43 H1 (line 7)\n"
                     "M05 (line 18)\n"
                     "M09 (line 17)\n"
                     "G90 G00 Z50. (line 7)\n"
                     "G00 X60. Y45. (lines 13, 15)\n"
                     "F150. (line 12)\n"
                     "G91 (line 19)\n"},
        // The first block: nothing to restore.
        PreambleCase{"whole_program", MILL, from_block("010"), ""},
        PreambleCase{"line_inside_a_joined_block", MILL, from_line(14),
                     "G21 (line 3)\n"
                     "G17 (line 3)\n"
                     "G90 (line 3)\n"
                     "G94 (line 3)\n"
                     "G54 (line 4)\n"
                     "T1 M06 (line 5)\n"
                     "T2 (line 6)\n"
                     "G43 H1 (line 7)\n"
                     "S1200 M03 (line 8)\n"
                     "M08 (line 9)\n"
                     "G00 Z50. (line 7)\n"
                     "G00 X10. Y20. (line 10)\n"
                     "G01 Z-3. F150. (line 12)\n"},
        PreambleCase{"a_line_before_the_body", MILL, from_line(1), ""},
        // G91 steps summed from the last absolute position, in the program's own
        // decimals; the approach in G90, the program's G91 given back after it.
        PreambleCase{"inside_a_g91_stretch", STEPS, from_block("7"),
                     "G20 (line 2)\n"
                     "G91 (line 5)\n"
                     "G54 (line 2)\n"
                     "G90 G00 Z0.5 (line 3)\n"
                     "G00 X0.75 Y1.25 (lines 6, 7)\n"
                     "G01 Z-0.15 F20. (lines 4, 7)\n"
                     "G91 (line 5)\n"},
        PreambleCase{"g92_then_g53", MISC, from_block("6"),
                     "G20 (line 2)\n"
                     "G17 (line 2)\n"
                     "G90 (line 2)\n"
                     "G91.1 (line 2)\n"
                     "G94 (line 2)\n"
                     "G54.1 P2 (line 2)\n"
                     "M07 M08 (line 6)\n"
                     "G00 Z1. (line 3)\n"
                     "G00 X1. Y1. (line 4)\n"},
        PreambleCase{"after_a_change_of_units", MISC, from_block("8"),
                     "G21 (line 8)\n"
                     "G17 (line 2)\n"
                     "G90 (line 2)\n"
                     "G91.1 (line 2)\n"
                     "G93 (line 7)\n"
                     "G54.1 P2 (line 2)\n"
                     "M07 M08 (line 6)\n"
                     "F0.5 (line 7)\n"
                     "G01 (line 7)\n"},
        PreambleCase{"lathe_finishing_pass", LATHE, from_block("100"),
                     "G21 (line 3)\n"
                     "G18 (line 3)\n"
                     "G95 (line 7)\n"
                     "T0101 (line 4)\n"
                     "G50 S2500 (line 5)\n"
                     "G96 (line 6)\n"
                     "S180 M03 (line 6)\n"
                     "M08 (line 7)\n"
                     "G00 Z2. (line 7)\n"
                     "G00 X48. (line 11)\n"
                     "G01 Z2. F0.25 (lines 8, 10)\n"
                     "G00 (line 10)\n"},
        PreambleCase{"lathe_after_g97", LATHE, from_block("120"),
                     "G21 (line 3)\n"
                     "G18 (line 3)\n"
                     "G95 (line 7)\n"
                     "T0101 (line 4)\n"
                     "G50 S2500 (line 5)\n"
                     "G97 (line 13)\n"
                     "S800 M03 (lines 6, 13)\n"
                     "M08 (line 7)\n"
                     "G00 Z2. (line 7)\n"
                     "G00 X48. (line 11)\n"
                     "G01 Z-30. F0.2 (line 12)\n"}),
    [](const testing::TestParamInfo<PreambleCase>& p) { return std::string(p.param.name); });

// A retract from the request takes the place of the move to the highest Z. Its lines are sent as
// given, marked as coming from the profile, and stand after the coolant and before the move in X
// and Y.
TEST(Preamble, TheProfilesRetractReplacesTheHighestZ) {
    RestartRequest r = from_block("120");
    r.retract = {"G91 G28 Z0", "G90"};
    RestartPlan plan = plan_restart(MILL, r);
    std::string s = shown(plan);
    // The move after the retract says G90 itself, which it does not without a profile. The retract
    // may have changed the distance mode, as its own G91 does here, and the X and Y values are
    // absolute.
    EXPECT_NE(s.find("M08 (line 9)\n"
                     "G91 G28 Z0 (profile)\n"
                     "G90 (profile)\n"
                     "G90 G00 X60. Y20. (lines 10, 13)\n"
                     "G01 Z-3. F150. (line 12)\n"),
              std::string::npos)
        << s;
    // The Z50. approach must be gone altogether; both together would move Z a second time after
    // the retract.
    EXPECT_EQ(s.find("G00 Z50."), std::string::npos) << s;
}

TEST(Preamble, SentTextHasNoSourcesAndCrLfLineEnds) {
    RestartPlan plan = plan_restart(STEPS, from_block("3"));
    // Before N3 the highest Z and the current Z are both 0.5, so the move appears twice, once as
    // retract and once as return to depth. The second is a G00 as well, because G00 is the motion
    // mode at that point.
    EXPECT_EQ(restart::preamble_text(plan), "G20\r\nG90\r\nG54\r\nG00 Z0.5\r\nG00 X1.0 Y1.0\r\nG00 Z0.5\r\n");
    // Six blocks are left from N3 to N8, but the list stops at five. The size is an ASSERT because
    // the checks after it index up to 4.
    ASSERT_EQ(plan.first_blocks.size(), 5u);
    EXPECT_EQ(plan.first_blocks[0].text, "N3 G01 Z-0.1 F20.");
    EXPECT_EQ(plan.first_blocks[0].line, 4u);
    EXPECT_EQ(plan.first_blocks[4].text, "N7 Y-0.25");
}

// The restart begins where the block's stripped text begins: after a brace comment that
// opened on an earlier line and closes on the block's own, and after a line's blanks are
// kept (they are part of the stripped line).
TEST(Preamble, TheOffsetIsWhereTheStrippedBlockBegins) {
    const std::string program = "%\nN1 G90 {a\nb} G00 X1\n  N2 X2\nN3 X3 %\n";
    RestartPlan two = plan_restart(program, from_block("2"));
    // The two blanks before N2 belong to the restart. An offset at the N itself would send a line
    // that differs from the one in a full run.
    EXPECT_EQ(program.substr(two.offset), "  N2 X2\nN3 X3 %\n");
    RestartPlan by_line = plan_restart(program, from_line(3));
    EXPECT_EQ(by_line.offset, 2u);  // line 3 lies in the block that begins on line 2
    RestartPlan last = plan_restart(program, from_line(5));
    EXPECT_EQ(program.substr(last.offset), "N3 X3 %\n");
}

// A restart whose block begins inside a run of text that the strip reads as one piece
// (CR LF lines, a NUL of tape leader before the N) sends that run from the block on.
TEST(Preamble, TheRestartCutsARunOfTextAtTheBlock) {
    // The literal is split after the first \0, because the digit after it would otherwise be taken
    // into the octal escape. The s suffix keeps the full length; a plain C string would end at the
    // first NUL.
    const std::string program = "%\r\n\0" "0 2\r\n\r\n\0N10 2X\r\n%\r\n"s;
    RestartPlan plan = plan_restart(program, from_block("10"));
    // The offset is used to cut the program in the next step, so it must belong to a block that
    // was found.
    ASSERT_TRUE(plan.found);
    // The NUL directly before N10 counts as part of the block, as leading blanks do, so the offset
    // points at the NUL.
    EXPECT_EQ(program.substr(plan.offset, 3), "\0N1"s);
    // The line "0 2" and the empty line lie before the offset and must not appear again after the
    // preamble, although the strip reads them in one piece with the block.
    EXPECT_EQ(strip_restarted(program, plan), "%\r\n" + restart::preamble_text(plan) + "\0N10 2X\r\n%\r\n"s);
}

struct RefusalCase {
    const char* name;
    const char* program;
    RestartRequest request;
    const char* expected;
    // False for the cases whose expected text carries [always]; the two have to be changed
    // together.
    bool forced_sends;  // --force would send it
};

class Refusals : public testing::TestWithParam<RefusalCase> {};

// Tries each plan without and with force. Every case must be refused without it, and with it only
// the restarts stay refused that have no place to begin, such as a missing number.
TEST_P(Refusals, NameTheLineThatCausesThem) {
    const RefusalCase& c = GetParam();
    RestartPlan plan = plan_restart(c.program, c.request);
    EXPECT_EQ(refusals(plan), c.expected);
    EXPECT_TRUE(plan.refused(false));
    // refused(true) asks whether a refusal remains under force, hence the negation.
    EXPECT_EQ(plan.refused(true), !c.forced_sends);
}

const char DRILL[] =
    "%\n"
    "N1 G90 G54 G00 X0 Y0 Z10.\n"   // 2
    "N2 G81 X10. Y10. Z-5. R2. F100.\n"  // 3
    "N3 X20.\n"                     // 4
    "N4 G80 G00 Z10.\n"             // 5
    "N5 G41 D1 G01 X30. F200.\n"    // 6
    "N6 Y30.\n"                     // 7
    "N7 G40 X40.\n"                 // 8
    "N8 X50.\n"                     // 9
    "%\n";

// The block that ends a cycle is no hole of it.
TEST(Preamble, TheBlockThatEndsACycleRestarts) {
    RestartPlan plan = plan_restart(DRILL, from_block("4"));
    EXPECT_EQ(refusals(plan), "");
    EXPECT_EQ(shown(plan),
              "G90 (line 2)\n"
              "G54 (line 2)\n"
              "G00 Z10. (line 2)\n"
              "G00 X20. Y10. (lines 3, 4)\n"
              "G01 Z10. F100. (lines 2, 3)\n");
}

INSTANTIATE_TEST_SUITE_P(
    Programs, Refusals,
    testing::Values(
        RefusalCase{"canned_cycle", DRILL, from_block("3"), "line 3: inside the canned cycle G81\n", true},
        RefusalCase{"cutter_compensation_cancelled_by_the_block", DRILL, from_block("7"),
                    "line 6: cutter compensation G41 is on\n", true},
        RefusalCase{"cutter_compensation", DRILL, from_block("6"), "line 6: cutter compensation G41 is on\n", true},
        RefusalCase{"subprogram_call", "%\nN1 G90 X0\nN2 M98 P1001\nN3 X1\n%\n", from_block("3"),
                    "line 3: after the subprogram call M98\n", true},
        RefusalCase{"inside_a_subprogram", "%\nO1\nN1 G90 X0\nN2 M30\nO2\nN10 X1\nN20 M99\n%\n", from_block("10"),
                    "line 4: after the program's end M30\n", true},
        RefusalCase{"loop", "%\nN1 G90 X0\nWHILE [#1 LT 3] DO1\nN2 X1\nEND1\nN3 X2\n%\n", from_block("3"),
                    "line 3: after WHILE the state is unknown\n"
                    "line 3: after a macro variable the state is unknown\n",
                    true},
        RefusalCase{"goto", "%\nN1 G90 X0\nGOTO 3\nN2 X1\nN3 X2\n%\n", from_block("2"),
                    "line 3: after GOTO the state is unknown\n", true},
        RefusalCase{"variable", "%\nN1 G90\nN2 X#100\nN3 Y1\n%\n", from_block("3"),
                    "line 3: after a macro variable the state is unknown\n", true},
        // G91 from a position never known; and a restart block that itself steps from it.
        RefusalCase{"g91_from_nowhere", "%\nN1 G91 G01 X1. F100.\nN2 Y1.\nN3 X1.\n%\n", from_block("3"),
                    "line 2: the G91 position of X can't be known\n"
                    "line 3: the G91 position of Y can't be known\n",
                    true},
        RefusalCase{"g91_block_itself", "%\nN1 G90 X1.\nN2 G91 Y1.\n%\n", from_block("2"),
                    "line 3: the G91 position of Y can't be known\n", true},
        RefusalCase{"lathe_u_steps", "%\nN1 G00 X50. Z2.\nN2 G01 U-2. F0.2\nN3 Z-10.\n%\n", from_block("3"),
                    "line 3: the G91 position of X can't be known\n", true},
        RefusalCase{"m06_without_t", "%\nN1 M06\nN2 G90 X1.\n%\n", from_block("2"),
                    "line 2: tool change M06 with no T before it\n", true},
        RefusalCase{"number_twice", "%\nN10 G90 X1.\nN20 X2.\nN10 X3.\n%\n", from_block("10"),
                    "N10 occurs twice: lines 2 and 4 [always]\n", false},
        RefusalCase{"number_missing", "%\nN10 G90 X1.\nN20 X2. N30\n%\n", from_block("30"),
                    "no block N30 [always]\n", false},
        RefusalCase{"line_past_the_body", "%\nN10 G90 X1.\nN20 X2.\n%\nafter\n", from_line(5),
                    "line 5 is past the program's body (it ends at line 4) [always]\n", false}),
    [](const testing::TestParamInfo<RefusalCase>& p) { return std::string(p.param.name); });

}  // namespace
