// The control's modal state as the blocks of a program leave it: an interpreter of the
// words of each block, by the modal groups of RS-274/NGC (motion, plane, distance, feed
// mode, units, cutter and length compensation, canned cycles, work offsets), the tool,
// spindle, coolant, feed and position. The non-modal G04, G10, G28, G30, G53, G92 (and
// a lathe's G50 X/Z and one-shot cycles G70-G72, G74, G75) are set aside: they put
// nothing into the state, but what they do to the position is kept. Beside the state it
// keeps what would make a restart unsafe, each with the line that causes it.
#pragma once
#include <cstdint>
#include <string_view>

#include "stripper/restart/block_reader.h"

namespace veltra::restart {

// A value as the program wrote it (a G code as its number times ten: G54.1 is 541),
// with the source line it came from; line 0: never set.
struct Code {
    int code = -1;
    uint64_t line = 0;
    bool set() const { return line != 0; }
};

struct Text {
    static constexpr size_t MAX = 23;
    char chars[MAX + 1] = {};
    uint8_t len = 0;
    uint64_t line = 0;
    bool set() const { return line != 0; }
    std::string_view view() const { return {chars, len}; }
    void assign(std::string_view v, uint64_t at);
};

// One axis of the program's position, in the coordinates the program writes.
struct Axis {
    Text text;               // the position as written, or as the sum of G91 steps
    double value = 0;        // read from the text when needed (valued)
    bool valued = false;
    bool known = false;
    bool decimal = false;    // some value of it had a decimal point
    uint64_t lost_line = 0;  // a G91 step from an unknown position, at this line
};

// The axes followed, in the order of ModalState::axis.
enum class AxisName { X, Y, Z, A, B, C, Count };
inline constexpr AxisName ALL_AXES[] = {AxisName::X, AxisName::Y, AxisName::Z,
                                        AxisName::A, AxisName::B, AxisName::C};
// The axis's letter in a block.
constexpr char letter_of(AxisName ax) { return "XYZABC"[size_t(ax)]; }

// What makes the state before a block unknown or a restart there unsafe.
enum class Hazard {
    CutterComp,     // G41/G42 on
    CannedCycle,    // G73, G76, G81-G89 in force
    Subprogram,     // inside a subprogram, or after a call (M98, M97, G65, G66)
    ProgramFlow,    // after GOTO, WHILE, IF, DO, END
    Variable,       // after a macro variable or expression
    Incremental,    // a G91 position that can't be known
    ToolChange,     // M06 with no T before it
    LongBlock,      // a block too long to read whole
    Count
};

class ModalState {
public:
    // The state after the block.
    void take(const Block& b);

    Code motion, plane, distance, arc_distance, feed_mode, units, cutter, length, offset, spindle_mode;
    Text offset_p;       // the P of G54.1
    Text length_h;       // the H of the G43/G44 in force
    Text last_h;         // the last H word
    Text tool;           // the T of the last tool change
    uint64_t tool_change_line = 0;  // the M06 of it
    Text selected;       // a T selected since (the next tool)
    bool any_m06 = false;
    Text spindle_limit;  // G50 S
    Text speed;          // S
    Code spindle;        // M03, M04, M05 (as 30, 40, 50)
    bool mist = false, flood = false;
    uint64_t mist_line = 0, flood_line = 0, coolant_off_line = 0;
    Text feed;           // F
    Axis axis[size_t(AxisName::Count)];
    Axis& at(AxisName ax) { return axis[size_t(ax)]; }
    const Axis& at(AxisName ax) const { return axis[size_t(ax)]; }
    Text highest_z;      // the highest Z reached
    double highest_z_value = 0;
    // The line of each hazard while it holds (0: it doesn't); ProgramFlow, Variable and
    // Subprogram keep their first line for the rest of the program.
    uint64_t hazard[size_t(Hazard::Count)] = {};
    // The code behind a hazard, for its message (G41, G81, M98, GOTO...).
    char hazard_word[size_t(Hazard::Count)][8] = {};
    bool seen_block = false;    // a block with words before this one

private:
    void set_hazard(Hazard h, uint64_t line, std::string_view word);
    void move_axis(AxisName ax, const Word& w, uint64_t line, bool incremental);
    void lose_axis(AxisName ax);
    void note_z();
};

// The G code of a value as ten times its number (G1 and G01 are 10, G54.1 is 541), or
// -1 when it is no plain number.
int g_code_of(std::string_view value);

}  // namespace veltra::restart
