// Where a restarted send begins and what goes before it: one reading of the program
// from its start, in constant memory, finds the restart block (by its block number or
// by a line of the source), the modal state before it, the preamble, the checks that
// refuse the restart, and the first blocks that follow.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "stripper/restart/modal_state.h"
#include "stripper/restart/preamble.h"

class DosReader;

namespace veltra::restart {

struct RestartRequest {
    std::string block_number;            // the digits of --from N48210; empty: by line
    uint64_t line = 0;                   // --from-line
    bool force = false;                  // --force: the checks that can be skipped are
    std::vector<std::string> retract;    // the machine profile's restart_retract lines
};

struct Refusal {
    std::string text;     // "line 2890: cutter compensation G41 is on"
    bool can_force;       // --force skips it
};

struct SentBlock {
    std::string text;     // stripped, as sent
    uint64_t line;
};

struct RestartPlan {
    bool found = false;
    uint64_t offset = 0;               // raw offset of the restart block's stripped text
    uint64_t line = 0;                 // the restart block's source line
    std::vector<PreambleLine> preamble;
    std::vector<Refusal> refusals;     // every check that failed, skipped ones too
    std::vector<SentBlock> first_blocks;  // the first blocks from the restart on (up to 5)
    // A check failed that --force did not skip.
    bool refused(bool force) const;
    // What the restart is called: "N48210" or "line 2917".
    std::string where;
};

// Reads the source from its current position to the end of its body (with whole_file
// as the program reader reads it).
RestartPlan plan_restart(DosReader& source, const RestartRequest& request, bool whole_file = false);

// The text of the preamble as it is sent: each line, then CR LF.
std::string preamble_text(const RestartPlan& plan);

}  // namespace veltra::restart
