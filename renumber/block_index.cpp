/*
 * Gathers block numbers while a file is read, then answers which new number an old one got. Calls
 * must come in reading order, since a program start switches recording to fresh runs. Past the
 * limit everything is dropped and lookups find nothing.
 */
#include "renumber/block_index.h"

namespace kordix {

void BlockIndex::block_number(uint32_t line, int64_t old_number, int64_t new_number) {
    if (!complete_) return;
    NumberRuns& numbers = *current_;
    if (numbers.insert_in_step(old_number, {new_number, line})) return;  // most blocks: no run more
    NumberBlock first;
    if (!numbers.insert(old_number, {new_number, line}, &first)) {
        duplicates_.push_back({line, old_number, first.line});
        twice_.insert({program_, old_number});
    }
    if (runs_ + numbers.runs() + duplicates_.size() > max_runs_) give_up();
}

void BlockIndex::program_start(uint32_t) {
    if (!complete_) return;
    // The extra 1 makes a program without numbers count towards the limit too.
    runs_ += current_->runs() + 1;
    current_ = &programs_.emplace_back();
    ++program_;
    if (runs_ > max_runs_) give_up();
}

// Leaves current_ dangling, so complete_ must be tested before current_ is used.
void BlockIndex::give_up() {
    complete_ = false;
    programs_.clear();
    duplicates_ = {};
    twice_.clear();
}

uint32_t BlockIndex::blocks(uint32_t program, int64_t number, int32_t& new_number) const {
    NumberBlock first;
    if (program >= programs_.size() || !programs_[program].find(number, &first)) return 0;
    new_number = int32_t(first.new_number);
    return twice_.count({program, number}) ? 2 : 1;
}

void BlockIndex::teach(References& refs) const {
    refs.learn_targets(
        [this](uint32_t program, int64_t number, int32_t& new_number) { return blocks(program, number, new_number); });
}

}  // namespace kordix
