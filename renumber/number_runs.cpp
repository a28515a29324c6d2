#include "renumber/number_runs.h"

#include <iterator>

namespace kordix {
namespace {
// Differences of 64-bit numbers, which may not fit 64 bits.
__extension__ typedef __int128 Wide;
Wide gap(int64_t a, int64_t b) { return Wide(a) - Wide(b); }
}  // namespace

bool NumberRuns::contains(int64_t number) const {
    auto next = runs_.upper_bound(number);
    if (next == runs_.begin()) return false;
    auto run = std::prev(next);
    if (number > run->second.last) return false;
    return run->second.step == 0 ? number == run->first : gap(number, run->first) % run->second.step == 0;
}

bool NumberRuns::insert(int64_t number) {
    auto next = runs_.upper_bound(number);
    auto prev = next == runs_.begin() ? runs_.end() : std::prev(next);
    if (prev != runs_.end() && number <= prev->second.last) {
        int64_t first = prev->first;
        Run& run = prev->second;
        if (run.step == 0 || gap(number, first) % run.step == 0) return false;
        // Inside a run but out of its step: the run splits around the number.
        int64_t step = run.step, last = run.last;
        int64_t below = int64_t(first + gap(number, first) / step * step);
        int64_t above = below + step;  // at most last
        run.last = below;
        if (below == first) run.step = 0;
        runs_.emplace(above, Run{last, above == last ? 0 : step});
        runs_.emplace(number, Run{number, 0});
        return true;
    }
    // Past the runs around it: the run before takes it when it is its next number in step
    // (a run of one takes any), else the run after when it is the number before in step.
    // A step must fit 64 bits.
    if (prev != runs_.end() && gap(number, prev->first) <= INT64_MAX &&
        (prev->second.step == 0 || gap(number, prev->second.last) == prev->second.step)) {
        Run& run = prev->second;
        if (run.step == 0) run.step = number - prev->first;
        run.last = number;
        return true;
    }
    if (next != runs_.end() && gap(next->first, number) <= INT64_MAX &&
        (next->second.step == 0 || gap(next->first, number) == next->second.step)) {
        Run run = next->second;
        if (run.step == 0) run.step = next->first - number;
        runs_.erase(next);
        runs_.emplace(number, run);
        return true;
    }
    runs_.emplace(number, Run{number, 0});
    return true;
}

}  // namespace kordix
