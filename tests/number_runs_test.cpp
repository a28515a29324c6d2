// Block numbers kept as runs: every number is found again exactly once, whatever the
// order, with its first block's new number and line, and a mostly rising program takes
// few runs.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "renumber/number_runs.h"

namespace {

struct RunsCase {
    const char* what;
    std::vector<int64_t> numbers;
    size_t runs;  // after all of them
};

TEST(NumberRuns, EveryNumberOnceInAnyOrder) {
    const RunsCase cases[] = {
        {"rising in one step", {10, 20, 30, 40, 50}, 1},
        {"a kept jump starts a run", {10, 20, 30, 500, 510, 520}, 2},
        {"falling", {100, 90, 80, 70}, 1},
        {"a duplicate in step", {10, 20, 30, 20, 40}, 1},
        {"out of step inside a run splits it", {10, 20, 30, 40, 25, 15, 35}, 7},
        {"a run of one takes any step", {10, 5000, 20, 5000, 10}, 3},
        {"signed and far apart", {-20, 0, 20, INT64_MAX, INT64_MIN, INT64_MAX - 1, 40}, 3},
        {"repeated zero (N with no number)", {0, 0, 0}, 1},
    };
    for (const RunsCase& c : cases) {
        kordix::NumberRuns runs;
        std::set<int64_t> model;
        for (int64_t n : c.numbers) {
            EXPECT_EQ(runs.insert(n), model.insert(n).second) << c.what << ": " << n;
            for (int64_t m : c.numbers) EXPECT_EQ(runs.contains(m), model.count(m) == 1) << c.what << ": " << m;
        }
        EXPECT_EQ(runs.runs(), c.runs) << c.what;
    }
}

// Random numbers against a plain map of each number's first block, as a check of the
// splitting and joining: the blocks mostly go on in step (the next line, the next new
// number), as a renumbering gives them.
TEST(NumberRuns, MatchesAMapOfFirstBlocks) {
    kordix::NumberRuns runs;
    std::map<int64_t, kordix::NumberRuns::Block> model;
    uint64_t seed = 12345;
    for (int i = 0; i < 20000; ++i) {
        seed = seed * 6364136223846793005u + 1442695040888963407u;
        int64_t n = i % 7 == 0 ? int64_t((seed >> 33) % 400) * (i % 3 == 0 ? 1 : 5) : 2000 + 10 * int64_t(i);
        kordix::NumberRuns::Block block{10 * int64_t(i) + (i % 50 == 0 ? 3 : 0), uint32_t(i + 1 + i / 100)};
        kordix::NumberRuns::Block first;
        auto [at, added] = model.emplace(n, block);
        ASSERT_EQ(runs.insert(n, block, &first), added) << i;
        if (!added) {
            ASSERT_EQ(first, at->second) << i;
        }
    }
    for (int64_t n = -5; n < 2000 + 10 * 20000 + 5; ++n) {
        kordix::NumberRuns::Block first;
        auto it = model.find(n);
        ASSERT_EQ(runs.find(n, &first), it != model.end()) << n;
        if (it != model.end()) {
            ASSERT_EQ(first, it->second) << n;
        }
    }
    EXPECT_LT(runs.runs(), model.size() / 4);
}

}  // namespace
