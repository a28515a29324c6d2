// The numbered blocks of a read, told to it as a pass observer: each program's block
// numbers kept as runs (number_runs), with their first blocks' lines and new numbers,
// so that the memory stays small for a program whose numbers mostly rise; the numbers
// met before in the same program, in reading order, with the line of the first. Once
// the read is over, the blocks the references name are looked up here instead of in a
// read of their own. With a limit, the index gives up (and forgets) past that many
// runs: the caller then reads again to learn the references' blocks.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <set>
#include <utility>
#include <vector>

#include "renumber/number_runs.h"
#include "renumber/references.h"
#include "renumber/renumber_pass.h"

namespace kordix {

class BlockIndex final : public PassObserver {
public:
    struct Duplicate {
        uint32_t line;
        int64_t number;
        uint32_t first_line;
    };

    explicit BlockIndex(size_t max_runs = SIZE_MAX) : max_runs_(max_runs) {}

    void block_number(uint32_t line, int64_t old_number, int64_t new_number) override;
    void program_start(uint32_t line) override;

    // False when the limit was passed: nothing is known then.
    bool complete() const { return complete_; }
    const std::vector<Duplicate>& duplicates() const { return duplicates_; }
    // How many blocks of the program have the number (0, 1, 2 for more), and the first
    // one's new number.
    uint32_t blocks(uint32_t program, int64_t number, int32_t& new_number) const;
    // The sealed references learn their blocks' new numbers from the index.
    void teach(References& refs) const;

private:
    void give_up();

    const size_t max_runs_;
    bool complete_ = true;
    uint32_t program_ = 0;
    size_t runs_ = 0;  // of the programs before the one being read
    std::deque<NumberRuns> programs_ = std::deque<NumberRuns>(1);  // by program, from 0
    NumberRuns* current_ = &programs_.back();                      // the program being read
    std::vector<Duplicate> duplicates_;
    std::set<std::pair<uint32_t, int64_t>> twice_;  // numbers of a program held by more than one block
};

}  // namespace kordix
