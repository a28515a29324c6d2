// The planner: a block sink that keeps the modal state up to the restart block and
// then looks only at block numbers (a second block with the same number refuses).
#include "stripper/restart/restart_plan.h"

#include <cstdio>

#include "stripper/restart/block_reader.h"

namespace veltra::restart {

namespace {

constexpr size_t FIRST_BLOCKS = 5;

// The digits of a block number without its leading zeros ("048210" is "48210").
std::string_view number_key(std::string_view v) {
    // One leading plus goes, then zeros down to the last character, so "+048210" gives "48210" and
    // "000" gives "0". An empty number stays empty.
    if (!v.empty() && v.front() == '+') v.remove_prefix(1);
    while (v.size() > 1 && v.front() == '0') v.remove_prefix(1);
    return v;
}

std::string line_text(uint64_t line) { return "line " + std::to_string(line) + ": "; }

// Blocks before the restart block go into state_; found() then turns that state into checks and a
// preamble, and end() adds the refusals that only the finished reading can prove. Request and plan
// are held by reference and must outlive the planner.
class Planner final : public BlockSink {
public:
    Planner(const RestartRequest& request, RestartPlan& plan) : request_(request), plan_(plan) {
        key_ = std::string(number_key(request.block_number));
        plan_.where = by_number() ? "N" + request.block_number : "line " + std::to_string(request.line);
    }

    bool by_number() const { return !request_.block_number.empty(); }

    // Returns whether the reading goes on. The restart block is not taken into state_, which
    // therefore stays the state before it.
    bool block(const Block& b) override {
        if (!plan_.found) {
            if (!is_target(b)) {
                state_.take(b);
                return true;
            }
            // No return here: the restart block falls through and becomes the first candidate for
            // first_blocks.
            found(b);
        } else if (by_number() && has_number(b) && !second_line_) {
            second_line_ = b.line;
        }
        if (plan_.first_blocks.size() < FIRST_BLOCKS && !b.text.empty() && !b.closes_body)
            plan_.first_blocks.push_back({std::string(b.text), b.line});
        // By line, nothing after the first blocks matters; by number, a second one does.
        return by_number() ? !second_line_ : plan_.first_blocks.size() < FIRST_BLOCKS;
    }

    // To be called once the reading is over. These refusals can't be forced, because with no match
    // or with two there is no single place to start.
    void end(const BlocksRead& read) {
        if (!plan_.found) {
            if (by_number()) refuse("no block N" + request_.block_number, false);
            else if (read.closing_line == 0 && read.opening_line == 0)
                refuse(plan_.where + " is past the program's body (the source holds no body)", false);
            else
                refuse(plan_.where + " is past the program's body (it ends at line " +
                           std::to_string(read.closing_line ? read.closing_line : read.last_line) + ")",
                       false);
            return;
        }
        if (second_line_)
            refuse("N" + request_.block_number + " occurs twice: lines " + std::to_string(plan_.line) + " and " +
                       std::to_string(second_line_),
                   false);
    }

private:
    bool has_number(const Block& b) const {
        return b.count > 0 && b.words[0].letter == 'N' && number_key(b.words[0].value) == key_;
    }

    bool is_target(const Block& b) const {
        if (by_number()) return has_number(b);
        // The block that holds the line; lines before the body start it.
        if (b.closes_body && b.count == 0) return false;
        return b.end_line >= request_.line;
    }

    void refuse(std::string text, bool can_force) { plan_.refusals.push_back({std::move(text), can_force}); }

    void hazard(Hazard h, const ModalState& s, std::string text) {
        uint64_t at = s.hazard[size_t(h)];
        if (at) refuse(line_text(at) + text, true);
    }

    void found(const Block& b) {
        plan_.found = true;
        plan_.offset = b.offset;
        plan_.line = b.line;
        const ModalState& s = state_;
        // A copy that takes the restart block too, to tell what the block itself changes from what
        // it inherits.
        ModalState after = s;
        after.take(b);
        auto word = [&](Hazard h) { return std::string(s.hazard_word[size_t(h)]); };
        hazard(Hazard::CutterComp, s, "cutter compensation " + word(Hazard::CutterComp) + " is on");
        // A block that sets the motion itself (G80, G00, a new cycle) is no hole of the cycle.
        if (after.motion.line != b.line)
            hazard(Hazard::CannedCycle, s, "inside the canned cycle " + word(Hazard::CannedCycle));
        {
            // When the hazard does not hold, w is empty and w[0] is its terminating NUL; the last
            // branch then runs, and hazard() drops the text because the line is 0.
            std::string w = word(Hazard::Subprogram);
            if (w[0] == 'O') hazard(Hazard::Subprogram, s, "inside the subprogram " + w);
            else if (w == "M99") hazard(Hazard::Subprogram, s, "after M99 (a subprogram's end or a loop)");
            else if (w == "M30" || w == "M02" || w == "M2") hazard(Hazard::Subprogram, s, "after the program's end " + w);
            else hazard(Hazard::Subprogram, s, "after the subprogram call " + w);
        }
        hazard(Hazard::ProgramFlow, s, "after " + word(Hazard::ProgramFlow) + " the state is unknown");
        hazard(Hazard::Variable, s, "after a macro variable the state is unknown");
        hazard(Hazard::ToolChange, s, "tool change M06 with no T before it");
        hazard(Hazard::LongBlock, s, "a block too long to read");
        // The G91 position: lost before the block, or lost by the block's own steps.
        for (AxisName ax : ALL_AXES) {
            // An earlier loss is reported with its own line; otherwise only a loss that the
            // restart block itself causes counts.
            uint64_t at = s.at(ax).lost_line ? s.at(ax).lost_line
                          : after.at(ax).lost_line == b.line ? b.line : 0;
            if (at) refuse(line_text(at) + "the G91 position of " + letter_of(ax) + " can't be known", true);
        }
        ModalState shown = s;
        if (request_.force) {
            for (Axis& a : shown.axis) a.lost_line = 0;
        }
        // Built whatever the checks found, so a caller has to ask refused() before using it.
        plan_.preamble = build_preamble(shown, request_.retract);
    }

    const RestartRequest& request_;
    RestartPlan& plan_;
    std::string key_;
    ModalState state_;
    uint64_t second_line_ = 0;
};

}  // namespace

bool RestartPlan::refused(bool force) const {
    for (const Refusal& r : refusals)
        if (!force || !r.can_force) return true;
    return false;
}

RestartPlan plan_restart(DosReader& source, const RestartRequest& request, bool whole_file) {
    RestartPlan plan;
    Planner planner(request, plan);
    // The inner call runs first and feeds the planner its blocks; end() then works from the
    // summary. Without end(), a block number that doesn't occur would leave a plan with no
    // refusal.
    planner.end(read_blocks(source, planner, whole_file));
    return plan;
}

std::string preamble_text(const RestartPlan& plan) {
    std::string s;
    for (const PreambleLine& l : plan.preamble) s += l.text + "\r\n";
    return s;
}

}  // namespace veltra::restart
