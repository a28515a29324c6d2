// The preamble of a restart: the lines that put the control in the state the program
// left it in before the restart block, each with the source lines its values came from.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "stripper/restart/modal_state.h"

namespace veltra::restart {

struct PreambleLine {
    std::string text;              // as sent: no block number, no line end
    std::vector<uint64_t> lines;   // the source lines behind it; none: from the machine's profile
};

// In this order: units, plane, distance (G90.1/G91.1 too where used), feed mode, work
// offset, tool, length compensation, the lathe's spindle limit and speed mode, spindle,
// coolant; then the retract (the profile's lines, else G00 to the highest Z reached),
// G00 to the position before the block, G01 at the last feed to its depth, and the modes
// that approach changed (the motion mode, G91). Values never set give no line.
std::vector<PreambleLine> build_preamble(const ModalState& state, const std::vector<std::string>& retract);

// "G54 (line 12)", "S1200 M03 (lines 30, 31)", "G91 G28 Z0 (profile)".
std::string annotated(const PreambleLine& line);

// A G code's usual spelling: 10 is G01, 541 is G54.1.
std::string g_text(int code);

}  // namespace veltra::restart
