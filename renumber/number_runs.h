// A set of block numbers kept as runs of evenly spaced numbers (N10, N20, N30 ... is
// one run), so that a program whose numbers mostly rise takes a few runs whatever its
// size; only numbers out of step take runs of their own. Each number keeps what its
// first block was: the new number it gets and its line, evenly spaced along the run as
// well (a run ends where they are not).
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>

namespace kordix {

// A number's first block: the new number it gets, the file's line it stands on.
struct NumberBlock {
    int64_t new_number = 0;
    uint32_t line = 0;
    bool operator==(const NumberBlock&) const = default;
};

class NumberRuns {
public:
    using Block = NumberBlock;

    NumberRuns() = default;
    NumberRuns(const NumberRuns&) = delete;  // it holds a place in its own runs
    NumberRuns& operator=(const NumberRuns&) = delete;

    // Adds number with its block; false when the set holds it already (then first,
    // when given, is the number's first block). Most numbers go on in step on the run
    // the last one went into, before the run after it: that takes a few comparisons.
    bool insert(int64_t number, const Block& block = {}, Block* first = nullptr) {
        return insert_in_step(number, block) || insert_apart(number, block, first);
    }
    // The same when the number goes on in step (no run is added then); false, adding
    // nothing, else.
    bool insert_in_step(int64_t number, const Block& block) {
        if (open_ && number == next_.number && block.new_number == next_.new_number &&
            int64_t(block.line) == next_.line && number < next_.bound) {
            open_->last = number;
            open_->new_last = block.new_number;
            open_->line_last = block.line;
            step_on();
            return true;
        }
        return false;
    }
    // Whether the set holds number, and its first block.
    bool find(int64_t number, Block* first = nullptr) const;
    bool contains(int64_t number) const { return find(number); }
    void clear() {
        runs_.clear();
        last_ = runs_.end();
        open_ = nullptr;
    }
    size_t runs() const { return runs_.size(); }

private:
    struct Run {
        int64_t last;
        int64_t step;  // 0 while the run holds one number
        // The first number's block, and how the blocks' values go on along the run;
        // the last number's new number and line, for the next in step.
        int64_t new_first, new_step;
        int64_t line_first, line_step;
        int64_t new_last, line_last;
        Block at(int64_t first, int64_t number) const;
    };
    using Runs = std::map<int64_t, Run>;  // by first number; no two runs' spans overlap
    bool insert_apart(int64_t number, const Block& block, Block* first);
    bool insert_slowly(int64_t number, const Block& block, Block* first);
    bool append(Runs::iterator run, int64_t number, const Block& block);
    bool prepend(Runs::iterator run, int64_t number, const Block& block);
    // The run the last number went into is open for the next in step, when it has a step.
    void open_last();
    // The open run took its next number: the one after it.
    void step_on() {
        const Run& run = *open_;
        if (__builtin_add_overflow(run.last, run.step, &next_.number) ||
            __builtin_add_overflow(run.new_last, run.new_step, &next_.new_number)) {
            open_ = nullptr;  // past what 64 bits hold: the slow way decides
            return;
        }
        next_.line = run.line_last + run.line_step;  // a line past 32 bits matches none
    }

    Runs runs_;
    Runs::iterator last_ = runs_.end();  // the run the last number went into
    Run* open_ = nullptr;                // ... open for its next number
    struct Next {
        int64_t number, new_number, line;
        int64_t bound;  // the first number of the run after it
    } next_{};
};

}  // namespace kordix
