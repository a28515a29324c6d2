/*
 * Adds block numbers to a sorted map of runs keyed by their first number, and looks them up with
 * the values of their first block. A number that the inline fast path turns down comes to
 * insert_apart, which joins it to a neighbouring run, splits the run it falls into or gives it a
 * run of its own. The run that took it is then opened for the fast path. Spans must not overlap,
 * since a lookup examines just the run starting at or before the number.
 */
#include "renumber/number_runs.h"

#include <iterator>

namespace kordix {
namespace {
// Differences of 64-bit numbers, which may not fit 64 bits.
__extension__ typedef __int128 Wide;
Wide gap(int64_t a, int64_t b) { return Wide(a) - Wide(b); }
}  // namespace

NumberRuns::Block NumberRuns::Run::at(int64_t first, int64_t number) const {
    // The distance from the first number, counted in steps, gives both values: with first 10, step
    // 10, new_first 100 and new_step 5, number 30 has k = 2 and the new number 110.
    Wide k = step == 0 ? 0 : gap(number, first) / step;
    return {int64_t(new_first + k * new_step), uint32_t(line_first + k * line_step)};
}

// The run takes number as its next in step, when its blocks go on in step too (a run
// of one takes any step).
bool NumberRuns::append(Runs::iterator it, int64_t number, const Block& block) {
    Run& run = it->second;
    // The whole span has to fit 64 bits, as the step taken from it is stored in an int64_t.
    if (gap(number, it->first) > INT64_MAX) return false;
    if (run.step == 0) {
        run.step = number - it->first;
        run.new_step = int64_t(gap(block.new_number, run.new_first));
        run.line_step = int64_t(block.line) - run.line_first;
    } else if (gap(number, run.last) != run.step || Wide(block.new_number) != Wide(run.new_last) + run.new_step ||
               Wide(block.line) != Wide(run.line_last) + run.line_step) {
        return false;
    }
    run.last = number;
    run.new_last = block.new_number;
    run.line_last = block.line;
    last_ = it;
    return true;
}

// The run takes number as the one before its first in step, its block likewise.
bool NumberRuns::prepend(Runs::iterator it, int64_t number, const Block& block) {
    Run run = it->second;
    if (gap(it->first, number) > INT64_MAX) return false;
    if (run.step == 0) {
        run.step = it->first - number;
        run.new_step = int64_t(gap(run.new_first, block.new_number));
        run.line_step = run.line_first - int64_t(block.line);
    } else if (gap(it->first, number) != run.step || Wide(block.new_number) != Wide(run.new_first) - run.new_step ||
               Wide(block.line) != Wide(run.line_first) - run.line_step) {
        return false;
    }
    run.new_first = block.new_number;
    run.line_first = block.line;
    // The map's key is the run's first number, so a new first number needs a new entry.
    runs_.erase(it);
    last_ = runs_.emplace(number, run).first;
    return true;
}

bool NumberRuns::find(int64_t number, Block* first) const {
    auto next = runs_.upper_bound(number);
    if (next == runs_.begin()) return false;
    auto run = std::prev(next);
    if (number > run->second.last) return false;
    // A run of one has step 0, which must not reach the modulo.
    bool found = run->second.step == 0 ? number == run->first : gap(number, run->first) % run->second.step == 0;
    if (found && first) *first = run->second.at(run->first, number);
    return found;
}

void NumberRuns::open_last() {
    open_ = nullptr;
    if (last_ == runs_.end() || last_->second.step == 0) return;
    auto after = std::next(last_);
    // Numbers from the next run's start on are kept off the fast path, or two spans would overlap.
    next_.bound = after == runs_.end() ? INT64_MAX : after->first;
    open_ = &last_->second;
    step_on();
}

bool NumberRuns::insert_apart(int64_t number, const Block& block, Block* first) {
    bool added = insert_slowly(number, block, first);
    open_last();
    return added;
}

bool NumberRuns::insert_slowly(int64_t number, const Block& block, Block* first) {
    auto next = runs_.upper_bound(number);
    auto prev = next == runs_.begin() ? runs_.end() : std::prev(next);
    if (prev != runs_.end() && number <= prev->second.last) {
        int64_t first_number = prev->first;
        Run& run = prev->second;
        if (run.step == 0 || gap(number, first_number) % run.step == 0) {
            if (first) *first = run.at(first_number, number);
            return false;
        }
        // Inside a run but out of its step: the run splits around the number.
        int64_t step = run.step, last = run.last;
        // With 10, 20, 30, 40 in the run and 25 to add, below is 20 and above is 30: the old entry
        // keeps 10 to 20, a new one takes 30 to 40.
        int64_t below = int64_t(first_number + gap(number, first_number) / step * step);
        int64_t above = below + step;  // at most last
        // Both blocks are worked out before the run is cut, while its step is still set.
        Block above_block = run.at(first_number, above), below_block = run.at(first_number, below);
        Run upper = run;
        upper.last = last;
        upper.step = above == last ? 0 : step;
        upper.new_first = above_block.new_number;
        upper.line_first = above_block.line;
        run.last = below;
        run.new_last = below_block.new_number;
        run.line_last = below_block.line;
        if (below == first_number) run.step = 0;
        runs_.emplace(above, upper);
    } else if (prev != runs_.end() && append(prev, number, block)) {
        return true;
    } else if (next != runs_.end() && prepend(next, number, block)) {
        return true;
    }
    last_ = runs_.emplace(number, Run{number, 0, block.new_number, 0, int64_t(block.line), 0, block.new_number,
                                      int64_t(block.line)})
                .first;
    return true;
}

}  // namespace kordix
