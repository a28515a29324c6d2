// A set of block numbers kept as runs of evenly spaced numbers (N10, N20, N30 ... is
// one run), so that a program whose numbers mostly rise takes a few runs whatever its
// size; only numbers out of step take runs of their own.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>

namespace kordix {

class NumberRuns {
public:
    // Adds number; false when the set holds it already.
    bool insert(int64_t number);
    bool contains(int64_t number) const;
    void clear() { runs_.clear(); }
    size_t runs() const { return runs_.size(); }

private:
    struct Run {
        int64_t last;
        int64_t step;  // 0 while the run holds one number
    };
    std::map<int64_t, Run> runs_;  // by first number; no two runs' spans overlap
};

}  // namespace kordix
